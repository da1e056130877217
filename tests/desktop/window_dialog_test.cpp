// The window's own dialog: its keys, its buttons under a click or a touch,
// what the game is told and what input the game still sees, without a window.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <tuple>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/platform/JavaBridge.h"
#include "hosts/desktop/DesktopJava.h"
#include "hosts/desktop/WindowDialog.h"

namespace {

using desktop::WindowDialog;

// The JNI form of the called method: five strings in, one string out. The argument arrays below
// hold the title, the message and the three button labels, in that order, and the string that
// comes back is the dialog's id.
constexpr const char* kSignature =
    "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;";

// The Java part on the desktop, with the game's side of the dialogs
// recorded: each dismissal as "id:which".
class Dialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::Assets::instance().setSearchPaths({QUIZZARO_SOURCE_ASSETS});
        // The handler sits in state shared by the whole process and captures this fixture, so it
        // must not outlive the test. Tests that loop over cases put their own handler here, which
        // captures a local vector; TearDown clears whichever one was set last.
        engine::nativeMethods().alertDidDismiss = [this](const std::string& id, int which) {
            told.push_back(id + ":" + std::to_string(which));
        };
    }
    void TearDown() override { engine::nativeMethods().alertDidDismiss = nullptr; }

    // Opens a dialog through the same call the game makes and returns its id. The place of a label
    // decides its answer: the first is told as -2, the second as -1, the third as 0. An empty
    // label makes no button.
    std::string open(std::array<std::string, 3> labels, const std::string& title = "Alert",
                     const std::string& message = "Are you sure you want exit?")
    {
        const std::array<engine::JavaArg, 5> args{title, message, labels[0], labels[1], labels[2]};
        return java.callStaticString("com/quizzaro/game/NativeAlert", "showNativeAlert", kSignature, args).value();
    }
    // Feeds one event; 'd' when the dialog took it, 'g' when the game gets it.
    char feed(const SDL_Event& e, engine::Vec2 point = {}) { return java.dialogInput(e, point) ? 'd' : 'g'; }

    // False means that no script answers the dialogs, so the window shows them itself. A new
    // object counts its ids from "1", which the expected answers below rely on.
    DesktopJava java{false};
    std::vector<std::string> told;
};

// SDL_Event is a union, so it is zeroed first and then filled through its key member. A repeat is
// not a type of its own: it is another SDL_KEYDOWN with the repeat field set.
SDL_Event keyEvent(SDL_Keycode sym, SDL_Scancode code, bool down, bool repeat, Uint16 mod)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.type = e.type;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = code;
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event padEvent(SDL_GameControllerButton button, bool down)
{
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.type = e.type;
    // Each pad event carries the same controller id, so a press and its release come from one
    // controller.
    e.cbutton.which = 7;
    e.cbutton.button = static_cast<Uint8>(button);
    return e;
}

// A step of a case: "+Tab" a key goes down, "-Tab" comes up, "*Enter" a
// repeat of a key held down, "S+Tab" with Shift, "C+Enter" with Ctrl;
// "pad+A" / "pad-A" a controller button.
SDL_Event step(const std::string& s)
{
    // The pad steps are split off first, as their sign is the fourth character: "pad+Right" has
    // '+' at index 3 and the button's name from index 4 on.
    if (s.rfind("pad", 0) == 0) {
        const bool down = s[3] == '+';
        const std::string b = s.substr(4);
        // A button new to the cases needs its own branch here, since a name other than these four
        // becomes the pad's up.
        const SDL_GameControllerButton button = b == "A"       ? SDL_CONTROLLER_BUTTON_A
                                                : b == "B"     ? SDL_CONTROLLER_BUTTON_B
                                                : b == "Left"  ? SDL_CONTROLLER_BUTTON_DPAD_LEFT
                                                : b == "Right" ? SDL_CONTROLLER_BUTTON_DPAD_RIGHT
                                                               : SDL_CONTROLLER_BUTTON_DPAD_UP;
        return padEvent(button, down);
    }
    Uint16 mod = KMOD_NONE;
    std::string k = s;
    // A modifier counts only when a '+' or '-' follows it directly, and it is then cut off:
    // "S+Tab" gives KMOD_LSHIFT and leaves "+Tab". A step holds one modifier at most, and a repeat
    // cannot have one, because "S*Tab" would keep its S and end up as an unknown key.
    if (k.rfind("S", 0) == 0 && k.size() > 1 && (k[1] == '+' || k[1] == '-')) mod = KMOD_LSHIFT, k = k.substr(1);
    if (k.rfind("C", 0) == 0 && k.size() > 1 && (k[1] == '+' || k[1] == '-')) mod = KMOD_LCTRL, k = k.substr(1);
    const char kind = k[0];
    const std::string name = k.substr(1);
    // Each name gives both the key code and the scan code, so that an event is complete whichever
    // of the two the dialog looks at.
    static const std::vector<std::tuple<std::string, SDL_Keycode, SDL_Scancode>> keys = {
        {"Tab", SDLK_TAB, SDL_SCANCODE_TAB},          {"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN},
        {"KPEnter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER}, {"Space", SDLK_SPACE, SDL_SCANCODE_SPACE},
        {"Esc", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE},    {"Back", SDLK_AC_BACK, SDL_SCANCODE_AC_BACK},
        {"Left", SDLK_LEFT, SDL_SCANCODE_LEFT},       {"Right", SDLK_RIGHT, SDL_SCANCODE_RIGHT},
        {"Up", SDLK_UP, SDL_SCANCODE_UP},             {"Down", SDLK_DOWN, SDL_SCANCODE_DOWN},
        {"a", SDLK_a, SDL_SCANCODE_A},
    };
    for (const auto& [n, sym, code] : keys) {
        // Only '-' makes a release. "*Enter" therefore becomes a key going down with its repeat
        // field set, just as SDL reports a key that is held.
        if (n == name) return keyEvent(sym, code, kind != '-', kind == '*', mod);
    }
    // The fatal assertions of GoogleTest return without a value and cannot be used in a function
    // that returns one. So a misspelt key marks the test as failed and a zeroed event lets it run
    // on.
    ADD_FAILURE() << "no key " << name;
    return SDL_Event{};
}

// One script of input with what must come of it. The string seen has one letter for each step, so
// its length has to match the number of steps. An empty told also means that the dialog must still
// be open after the last step.
struct KeyCase {
    const char* name;
    std::array<std::string, 3> labels;
    std::vector<std::string> steps;
    std::string seen;   // per step: 'd' the dialog's, 'g' the game's
    std::string told;   // what the game heard, "" for nothing yet
};

// Runs each case against a dialog of its own and compares three things: who got each event, what
// the game was told, and whether the dialog is gone. Keys act when they go down, so "+KPEnter"
// alone answers, and closing without a button is told as 0, the same as the third button.
TEST_F(Dialogs, KeysFollowThePagesRules)
{
    const std::array<std::string, 3> noYes{"NO", "YES", ""};
    // The dialog owns a key from the press it took until that key's release, even when it has
    // closed in between. In the long case +Tab moves to YES and +Enter answers "1:-1"; the repeats
    // and releases of both keys still give 'd', and only the next +Tab is a 'g'. A fresh press
    // ends that ownership too, which is why "+Esc", "+Esc", "-Esc" reads "dgg".
    const std::vector<KeyCase> cases = {
        {"focus starts on NO: Enter", noYes, {"+Enter", "-Enter"}, "dd", "1:-2"},
        {"Space presses too", noYes, {"+Space", "-Space"}, "dd", "1:-2"},
        {"keypad Enter presses too", noYes, {"+KPEnter"}, "d", "1:-2"},
        {"Tab to YES", noYes, {"+Tab", "-Tab", "+Enter"}, "ddd", "1:-1"},
        {"Tab cycles back to NO", noYes, {"+Tab", "+Tab", "+Enter"}, "ddd", "1:-2"},
        {"Shift+Tab cycles backwards to YES", noYes, {"S+Tab", "+Enter"}, "dd", "1:-1"},
        {"right to YES", noYes, {"+Right", "+Space"}, "dd", "1:-1"},
        {"right stops at the last button", noYes, {"+Right", "+Right", "+Enter"}, "ddd", "1:-1"},
        {"left stops at the first button", noYes, {"+Left", "+Enter"}, "dd", "1:-2"},
        {"up and down do not move", noYes, {"+Up", "+Down", "+Enter"}, "ddd", "1:-2"},
        {"Escape closes without a button", noYes, {"+Esc"}, "d", "1:0"},
        {"the back key closes without a button", noYes, {"+Back"}, "d", "1:0"},
        {"Escape's release is the dialog's, the next press the game's", noYes,
         {"+Esc", "-Esc", "+Esc", "-Esc"}, "ddgg", "1:0"},
        {"a new press after a release that never came is the game's, and so is its release", noYes,
         {"+Esc", "+Esc", "-Esc"}, "dgg", "1:0"},
        {"a key held from before presses nothing", noYes, {"*Enter", "*Space", "-Enter"}, "ddd", ""},
        {"a repeat of a key the dialog took after it closed stays the dialog's", noYes,
         {"+Tab", "+Enter", "*Enter", "*Tab", "-Tab", "-Enter", "+Tab"}, "ddddddg", "1:-1"},
        {"Ctrl+Enter presses nothing", noYes, {"C+Enter", "-Enter"}, "dd", ""},
        {"other keys are the dialog's while it is open", noYes, {"+a", "-a"}, "dd", ""},
        {"three buttons: the third answers 0", {"NO", "YES", "LATER"}, {"+Tab", "+Tab", "+Enter"}, "ddd", "1:0"},
        {"three buttons: Shift+Tab from the first reaches the third", {"NO", "YES", "LATER"}, {"S+Tab", "+Enter"},
         "dd", "1:0"},
        {"only a third button: it has the focus", {"", "", "OK"}, {"+Enter"}, "d", "1:0"},
        {"no button at all: Enter does nothing, Escape closes", {"", "", ""}, {"+Enter", "+Esc"}, "dd", "1:0"},
        {"pad: A presses NO", noYes, {"pad+A", "pad-A"}, "dd", "1:-2"},
        {"pad: right then A presses YES", noYes, {"pad+Right", "pad+A"}, "dd", "1:-1"},
        {"pad: B closes, its release is the dialog's, the next press the game's", noYes,
         {"pad+B", "pad-B", "pad+B", "pad-B"}, "ddgg", "1:0"},
        {"pad: a button held from before comes up to nobody", noYes, {"pad-A"}, "d", ""},
    };
    for (const KeyCase& c : cases) {
        // A new object for each case starts the ids at "1" again and carries over no key that an
        // earlier case left down, such as the Enter that "+KPEnter" never releases.
        DesktopJava fresh(false);
        std::vector<std::string> heard;
        // Takes the place of the fixture's handler, so that only this case's answers are counted.
        // It refers to a vector that ends with the loop's body, and the next round sets a new
        // handler before it opens a dialog.
        engine::nativeMethods().alertDidDismiss = [&](const std::string& id, int which) {
            heard.push_back(id + ":" + std::to_string(which));
        };
        const std::array<engine::JavaArg, 5> args{std::string("Alert"), std::string("Are you sure you want exit?"),
                                                  c.labels[0], c.labels[1], c.labels[2]};
        ASSERT_EQ(fresh.callStaticString("com/quizzaro/game/NativeAlert", "showNativeAlert", kSignature, args), "1");
        std::string seen;
        for (const std::string& s : c.steps) seen += fresh.dialogInput(step(s), {}) ? 'd' : 'g';
        std::string toldGame;
        // The comma keeps answers apart, so a dialog that answers twice gives "1:-2,1:-2" and
        // fails the comparison.
        for (const auto& h : heard) toldGame += (toldGame.empty() ? "" : ",") + h;
        EXPECT_EQ(seen, c.seen) << c.name;
        EXPECT_EQ(toldGame, c.told) << c.name;
        EXPECT_EQ(fresh.dialog().isOpen(), c.told.empty()) << c.name;
        // The list of open dialogs is kept beside the window's own dialog, and an answer has to
        // clear both. Checking only isOpen() would miss an entry left in the list.
        EXPECT_EQ(fresh.openDialogs().size(), c.told.empty() ? 1u : 0u) << c.name << ": answered dialogs are closed";
    }
}

// Dialogs stack: a new one covers the older, takes the input first and has its own focus. The ids
// follow the order of opening, so the answers arrive as "2:-2" and then "1:0".
TEST_F(Dialogs, NewestIsOnTopAndAnsweredFirstEachWithItsFocusOnItsSafeButton)
{
    open({"NO", "YES", ""}, "first");
    // Moves the first dialog's focus to YES before it is covered. Without this step both focuses
    // would be 0, and the check after the second closes could not tell a kept focus from a reset
    // one.
    EXPECT_EQ(feed(step("+Tab")), 'd');
    open({"NO", "YES", ""}, "second");
    ASSERT_EQ(java.dialog().depth(), 2u);
    EXPECT_EQ(java.dialog().top().title, "second");
    EXPECT_EQ(java.dialog().focus(), 0) << "a new dialog starts on NO";
    feed(step("+Enter"));
    EXPECT_EQ(told, std::vector<std::string>{"2:-2"});
    EXPECT_EQ(java.dialog().top().title, "first");
    EXPECT_EQ(java.dialog().focus(), 1) << "the one below kept its focus";
    // Tab went down under the first dialog and Enter under the second. Both are let go before
    // Escape, so the first dialog is closed by a press that stands alone.
    feed(step("-Tab"));
    feed(step("-Enter"));
    feed(step("+Esc"));
    EXPECT_EQ(told, (std::vector<std::string>{"2:-2", "1:0"}));
    EXPECT_FALSE(java.dialog().isOpen());
}

// The event's own coordinates stay zero, because the dialog is given the pointer's place as a
// separate argument. Motion and buttons are different members of the union, so each fills its own,
// and the button argument means nothing for a motion.
SDL_Event mouseEvent(Uint32 type, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0)
{
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.type = type;
        e.motion.which = which;
    } else {
        e.button.type = type;
        e.button.which = which;
        e.button.button = button;
    }
    return e;
}

// The finger's id ties the down, the motion and the up of one touch together. Its place is passed
// beside the event, as for the mouse.
SDL_Event fingerEvent(Uint32 type, SDL_FingerID finger)
{
    SDL_Event e{};
    e.type = type;
    e.tfinger.type = type;
    e.tfinger.fingerId = finger;
    return e;
}

// Presses: where the pointer goes down and where it comes up.
TEST_F(Dialogs, AClickOrATouchPressesTheButtonItWentDownAndCameUpOn)
{
    // Places are named here and turned into points later, because the buttons' rectangles are
    // known only once the dialog is open.
    enum class Where { No, Yes, NoEdge, JustOutsideYes, Panel, Backdrop };
    struct PressCase {
        const char* name;
        bool finger;
        Where down, up;
        std::string told;
    };
    const std::vector<PressCase> cases = {
        {"click on NO", false, Where::No, Where::No, "1:-2"},
        {"click on YES", false, Where::Yes, Where::Yes, "1:-1"},
        {"click on NO's very edge", false, Where::NoEdge, Where::NoEdge, "1:-2"},
        {"click just beside YES", false, Where::JustOutsideYes, Where::JustOutsideYes, ""},
        {"click on the panel", false, Where::Panel, Where::Panel, ""},
        {"click on the dimmed game", false, Where::Backdrop, Where::Backdrop, ""},
        {"down on NO, up on YES", false, Where::No, Where::Yes, ""},
        {"down on NO, dragged off", false, Where::No, Where::Backdrop, ""},
        {"down beside, up on YES", false, Where::Backdrop, Where::Yes, ""},
        {"touch on YES", true, Where::Yes, Where::Yes, "1:-1"},
        {"touch on NO", true, Where::No, Where::No, "1:-2"},
        {"touch down on YES, up on NO", true, Where::Yes, Where::No, ""},
    };
    for (const PressCase& c : cases) {
        DesktopJava fresh(false);
        std::vector<std::string> heard;
        engine::nativeMethods().alertDidDismiss = [&](const std::string& id, int which) {
            heard.push_back(id + ":" + std::to_string(which));
        };
        const std::array<engine::JavaArg, 5> args{std::string("Alert"), std::string("Are you sure you want exit?"),
                                                  std::string("NO"), std::string("YES"), std::string()};
        ASSERT_TRUE(fresh.callStaticString("com/quizzaro/game/NativeAlert", "showNativeAlert", kSignature, args));
        // Kept as a copy, so the points worked out below do not depend on what the dialog does to
        // its layout when it closes.
        const WindowDialog::Layout l = fresh.dialog().layout();
        // The lambda below indexes buttons 0 and 1, so a wrong count has to end the test here. The
        // third label is empty and adds no button.
        ASSERT_EQ(l.buttons.size(), 2u);
        const auto centre = [](const engine::Rect& r) {
            return engine::Vec2(r.minX() + r.size.width / 2, r.minY() + r.size.height / 2);
        };
        const auto at = [&](Where w) {
            switch (w) {
            case Where::No: return centre(l.buttons[0]);
            case Where::Yes: return centre(l.buttons[1]);
            // A corner lies on two edges at once and still counts as the button, while the next
            // place, a single unit past the right edge, does not.
            case Where::NoEdge: return engine::Vec2(l.buttons[0].minX(), l.buttons[0].maxY());
            case Where::JustOutsideYes: return engine::Vec2(l.buttons[1].maxX() + 1, centre(l.buttons[1]).y);
            // The y axis points up, so this is 10 units below the panel's top edge. The buttons
            // are in a row under the message, far from there.
            case Where::Panel: return engine::Vec2(centre(l.panel).x, l.panel.maxY() - 10);
            case Where::Backdrop: return engine::Vec2(20, 20);
            }
            return engine::Vec2();
        };
        const SDL_Event down = c.finger ? fingerEvent(SDL_FINGERDOWN, 5) : mouseEvent(SDL_MOUSEBUTTONDOWN);
        const SDL_Event move = c.finger ? fingerEvent(SDL_FINGERMOTION, 5) : mouseEvent(SDL_MOUSEMOTION);
        const SDL_Event up = c.finger ? fingerEvent(SDL_FINGERUP, 5) : mouseEvent(SDL_MOUSEBUTTONUP);
        std::string seen;
        seen += fresh.dialogInput(down, at(c.down)) ? 'd' : 'g';
        // The pointer travels to the place of release before it comes up, as in a real drag. When
        // that up answers and closes the dialog, it is still the dialog's own event, hence "ddd"
        // in each case.
        seen += fresh.dialogInput(move, at(c.up)) ? 'd' : 'g';
        seen += fresh.dialogInput(up, at(c.up)) ? 'd' : 'g';
        std::string toldGame;
        for (const auto& h : heard) toldGame += h;
        EXPECT_EQ(seen, "ddd") << c.name << ": the game gets none of it";
        EXPECT_EQ(toldGame, c.told) << c.name;
    }
}

TEST_F(Dialogs, WhileOpenTheGameGetsNoPointerOrPadInputAndAfterwardsAllOfIt)
{
    open({"NO", "YES", ""});
    const engine::Vec2 backdrop{20, 20};
    SDL_Event axis{};
    axis.type = SDL_CONTROLLERAXISMOTION;
    const std::vector<SDL_Event> events = {
        mouseEvent(SDL_MOUSEMOTION),
        mouseEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT),
        mouseEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT),
        // The mouse SDL makes of a touch presses nothing, even on a button.
        mouseEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
        mouseEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
        // A release of a press the game had (it was called off for it).
        mouseEvent(SDL_MOUSEBUTTONUP),
        fingerEvent(SDL_FINGERUP, 3),
        axis,
        padEvent(SDL_CONTROLLER_BUTTON_DPAD_UP, true),
    };
    for (const SDL_Event& e : events) EXPECT_EQ(feed(e, backdrop), 'd') << "event type " << e.type;
    // The events above were fed over the backdrop, where a click presses nothing anyway. The mouse
    // made from a touch is therefore tried again over NO, where a real left click would have
    // answered "1:-2".
    const engine::Rect no = java.dialog().layout().buttons[0];
    const engine::Vec2 onNo{no.minX() + 5, no.minY() + 5};
    feed(mouseEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), onNo);
    feed(mouseEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), onNo);
    EXPECT_TRUE(told.empty());

    feed(step("+Esc"));
    ASSERT_EQ(told, std::vector<std::string>{"1:0"});
    // The press comes before the motion and the release, so all three belong to a click that began
    // after the dialog closed.
    for (const SDL_Event& e : {mouseEvent(SDL_MOUSEBUTTONDOWN), mouseEvent(SDL_MOUSEMOTION),
                               mouseEvent(SDL_MOUSEBUTTONUP), fingerEvent(SDL_FINGERDOWN, 3), axis}) {
        EXPECT_EQ(feed(e, backdrop), 'g') << "event type " << e.type;
    }
}

// Closing by key while the mouse button is down must neither answer YES nor leave the game half a
// click. The release over YES comes after the close, so "1:0" stays the only answer.
TEST_F(Dialogs, APressOnTheDialogEndsWithItWhenAKeyClosesIt)
{
    open({"NO", "YES", ""});
    const engine::Rect yes = java.dialog().layout().buttons[1];
    const engine::Vec2 onYes{yes.minX() + 5, yes.minY() + 5};
    EXPECT_EQ(feed(mouseEvent(SDL_MOUSEBUTTONDOWN), onYes), 'd');
    EXPECT_EQ(java.dialog().focus(), 1) << "the pressed button takes the focus";
    feed(step("+Esc"));
    // The rest of that press is the dialog's, not a touch for the game.
    EXPECT_EQ(feed(mouseEvent(SDL_MOUSEMOTION), onYes), 'd');
    EXPECT_EQ(feed(mouseEvent(SDL_MOUSEBUTTONUP), onYes), 'd');
    EXPECT_EQ(told, std::vector<std::string>{"1:0"});
}

TEST_F(Dialogs, AKeyTakenWhenTheWindowLostTheKeyboardIsForgotten)
{
    open({"NO", "YES", ""});
    feed(step("+Esc"));
    // Escape was pressed but not released, so its repeat would otherwise still be the dialog's, as
    // the key cases show for Enter and Tab. Once forgotten, it goes to the game.
    java.dialog().forgetKeys();
    EXPECT_EQ(feed(step("*Esc")), 'g') << "a repeat of a key pressed elsewhere";
}

// With a script the dialog is listed as open, yet the window neither shows it nor takes input for
// it. Escape must then reach the game and leave the dialog unanswered.
TEST_F(Dialogs, WithAScriptTheWindowShowsNone)
{
    DesktopJava scripted(true);
    const std::array<engine::JavaArg, 5> args{std::string("Alert"), std::string("m"), std::string("NO"),
                                              std::string("YES"), std::string()};
    ASSERT_TRUE(scripted.callStaticString("com/quizzaro/game/NativeAlert", "showNativeAlert", kSignature, args));
    EXPECT_FALSE(scripted.dialog().isOpen());
    EXPECT_EQ(scripted.openDialogs().size(), 1u) << "left for the script's dialog line";
    SDL_Event esc = step("+Esc");
    EXPECT_FALSE(scripted.dialogInput(esc, {}));
}

TEST(DialogFont, DevanagariTakesTheHindiFace)
{
    // One Devanagari character anywhere is enough for the Hindi face. The block runs from U+0900
    // to U+097F, in UTF-8 from E0 A4 80 to E0 A5 BF, so its neighbours share the lead byte E0 and
    // differ only in the second. Sequences that are incomplete or malformed count as no character
    // of the block.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Are you sure you want exit?", "commonfont.ttf"},
        {"\u0915\u094d\u092f\u093e \u0906\u092a", "hindifont.ttf"},  // Devanagari
        {"NO / \u0928\u0939\u0940\u0902", "hindifont.ttf"},             // mixed
        {"\u20b91,000", "commonfont.ttf"},                               // the rupee sign
        {"\u0900", "hindifont.ttf"},                                     // the block's first
        {"\u097f", "hindifont.ttf"},                                     // and last code point
        {"\u08ff", "commonfont.ttf"},                                    // just before it
        {"\u0980", "commonfont.ttf"},                                    // Bengali, just after
        {"\xe0\xa4", "commonfont.ttf"},                                  // cut short
        {"\xe0\x41\x90", "commonfont.ttf"},                              // broken
        {"", "commonfont.ttf"},
    };
    for (const auto& [text, font] : cases) EXPECT_EQ(desktop::dialogFont(text), font) << text;
}

TEST_F(Dialogs, EveryPartStaysOnTheScreenAndTheButtonsInTheirRow)
{
    // Far more text than fits on one line, to push the message's box to its limits; with the three
    // sets of labels this makes six layouts.
    const std::string longMessage(600, 'W');
    const std::vector<std::array<std::string, 3>> labelSets = {
        {"NO", "YES", ""}, {"NO", "YES", "A VERY LONG THIRD BUTTON LABEL"}, {"", "", "OK"}};
    for (const auto& labels : labelSets) {
        for (const std::string& message : {std::string("Are you sure you want exit?"), longMessage}) {
            // The dialog is used directly, without the Java part, since only its layout matters
            // here.
            WindowDialog d;
            OpenDialog od;
            od.id = "1";
            od.title = "Alert";
            od.message = message;
            od.labels = labels;
            d.open(od);
            const WindowDialog::Layout& l = d.layout();
            const engine::Rect screen(0, 0, 1136, 640);
            const auto inside = [](const engine::Rect& in, const engine::Rect& out) {
                return in.minX() >= out.minX() && in.maxX() <= out.maxX() && in.minY() >= out.minY() &&
                       in.maxY() <= out.maxY();
            };
            EXPECT_TRUE(inside(l.panel, screen)) << labels[2] << " / " << message.size();
            EXPECT_TRUE(inside(l.title, l.panel));
            EXPECT_TRUE(inside(l.message, l.panel));
            EXPECT_LE(l.message.minY(), l.title.minY());
            for (std::size_t i = 0; i < l.buttons.size(); ++i) {
                EXPECT_TRUE(inside(l.buttons[i], l.panel)) << i;
                // Strictly less, so there has to be a gap between the message and the buttons,
                // while the containment checks above let edges coincide.
                EXPECT_LT(l.buttons[i].maxY(), l.message.minY()) << "below the message";
                if (i > 0) {
                    EXPECT_LT(l.buttons[i - 1].maxX(), l.buttons[i].minX()) << "apart, left to right";
                }
            }
        }
    }
}

}  // namespace
