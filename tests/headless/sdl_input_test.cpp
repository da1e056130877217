// The keys and game controllers of the window and the page, as SDL reports
// them: what each does to the focus and the back key, and a pad plugged in,
// used and pulled out again while the game runs (SDL's virtual joystick).
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "hosts/SdlInput.h"
#include "tests/support/EngineTest.h"

using namespace engine;

// Gives the input code something to steer: one layer with two focusable nodes side by side, and a
// log of what reaches the game. A press on the focused node arrives as an ordinary touch, so the
// log names the node it landed on.
class SdlInputTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        layer = Node::create();
        layer->setContentSize({1136, 640});
        scene->addChild(layer);
        TouchListener* touches = TouchListener::create();
        // Every child under the point is logged, so a touch that hit two nodes would show as two
        // entries and a miss as none.
        touches->onTouchBegan = [this](Touch& t) {
            for (const auto& c : layer->getChildren()) {
                if (c->hitTest(t.getLocation())) log.push_back("tap " + c->focusName());
            }
            return true;
        };
        events().addListenerWithSceneGraphPriority(touches, layer);
        KeyListener* keys = KeyListener::create();
        // Keys other than Back are logged too, so one that slips through to the game shows up as
        // "other down" instead of passing unnoticed.
        keys->onKeyPressed = [this](KeyCode k) { log.push_back(k == KeyCode::Back ? "back down" : "other down"); };
        keys->onKeyReleased = [this](KeyCode k) { log.push_back(k == KeyCode::Back ? "back up" : "other up"); };
        events().addListenerWithSceneGraphPriority(keys, layer);
        // The nodes share y = 300, so left and right are the only arrow moves between them.
        // Centred and 100 wide, they span 250 to 350 and 750 to 850 and cannot both be hit. The
        // last item holds the shortcut keys: A or 1 for Left, B or 2 for Right.
        for (const auto& [name, x, keysFor] : {std::tuple{"Left", 300.0f, "a1"}, std::tuple{"Right", 800.0f, "b2"}}) {
            Node* b = Node::create();
            b->setContentSize({100, 50});
            b->setAnchorPoint({0.5f, 0.5f});
            b->setPosition(x, 300);
            b->setFocusName(name);
            b->setFocusShortcuts(keysFor);
            layer->addChild(b);
        }
    }

    // A non-zero repeat marks the events the system sends while a key is held down, as opposed to
    // the first press.
    static SDL_Event keyEvent(Uint32 type, SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0)
    {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        e.key.repeat = repeat;
        return e;
    }

    // Gives "-" when nothing has the focus, so a comparison fails with a readable name and not on
    // a null.
    std::string focused()
    {
        auto f = Director::instance().focus().focused();
        return f ? f->name : "-";
    }

    Node* layer = nullptr;
    std::vector<std::string> log;
};

TEST_F(SdlInputTest, KeysMoveAndPressTheFocusAndEscapeStaysTheBackKey)
{
    SdlInput input;
    struct Step {
        const char* what;
        SDL_Event event;
        bool consumed;
        const char* focus;   // afterwards
        const char* logged;  // what the game got, "" for nothing
    };
    // The steps share one SdlInput and build on each other, so their order matters. With two nodes
    // Tab wraps: from Right it goes on to Left. A back release reaches the game only if the same
    // key's press did: while Escape is held, the Android back key going up is consumed but logs
    // nothing, and Escape going up still gives "back up".
    const Step steps[] = {
        {"Tab shows", keyEvent(SDL_KEYDOWN, SDLK_TAB), true, "Left", ""},
        {"Tab moves", keyEvent(SDL_KEYDOWN, SDLK_TAB), true, "Right", ""},
        {"held Tab repeats", keyEvent(SDL_KEYDOWN, SDLK_TAB, KMOD_NONE, 1), true, "Left", ""},
        {"Shift+Tab", keyEvent(SDL_KEYDOWN, SDLK_TAB, KMOD_LSHIFT), true, "Right", ""},
        {"Left arrow", keyEvent(SDL_KEYDOWN, SDLK_LEFT), true, "Left", ""},
        {"Ctrl+Tab is the desktop's", keyEvent(SDL_KEYDOWN, SDLK_TAB, KMOD_LCTRL), false, "Left", ""},
        {"Enter", keyEvent(SDL_KEYDOWN, SDLK_RETURN), true, "Left", "tap Left"},
        {"held Enter does not repeat", keyEvent(SDL_KEYDOWN, SDLK_RETURN, KMOD_NONE, 1), true, "Left", ""},
        {"Right arrow", keyEvent(SDL_KEYDOWN, SDLK_RIGHT), true, "Right", ""},
        {"Space", keyEvent(SDL_KEYDOWN, SDLK_SPACE), true, "Right", "tap Right"},
        {"keypad Enter", keyEvent(SDL_KEYDOWN, SDLK_KP_ENTER), true, "Right", "tap Right"},
        {"1 picks A", keyEvent(SDL_KEYDOWN, SDLK_1), true, "Left", "tap Left"},
        {"B picks B", keyEvent(SDL_KEYDOWN, SDLK_b), true, "Right", "tap Right"},
        {"keypad 1", keyEvent(SDL_KEYDOWN, SDLK_KP_1), true, "Left", "tap Left"},
        {"E is nothing", keyEvent(SDL_KEYDOWN, SDLK_e), false, "Left", ""},
        {"Escape up never pressed here", keyEvent(SDL_KEYUP, SDLK_ESCAPE), true, "Left", ""},
        {"Escape down", keyEvent(SDL_KEYDOWN, SDLK_ESCAPE), true, "Left", "back down"},
        {"held Escape repeats nothing", keyEvent(SDL_KEYDOWN, SDLK_ESCAPE, KMOD_NONE, 1), true, "Left", ""},
        {"Android back up, its own press unseen", keyEvent(SDL_KEYUP, SDLK_AC_BACK), true, "Left", ""},
        {"Escape up", keyEvent(SDL_KEYUP, SDLK_ESCAPE), true, "Left", "back up"},
        {"Escape up again", keyEvent(SDL_KEYUP, SDLK_ESCAPE), true, "Left", ""},
        {"Android back down", keyEvent(SDL_KEYDOWN, SDLK_AC_BACK), true, "Left", "back down"},
        {"Android back up", keyEvent(SDL_KEYUP, SDLK_AC_BACK), true, "Left", "back up"},
    };
    for (const Step& s : steps) {
        log.clear();
        EXPECT_EQ(input.handle(s.event), s.consumed) << s.what;
        EXPECT_EQ(focused(), s.focus) << s.what;
        EXPECT_EQ(log.empty() ? std::string() : log.front(), s.logged) << s.what;
        // Only the front entry is compared above, so this check catches a step that sent the game
        // a second event.
        EXPECT_LE(log.size(), 1u) << s.what;
    }

    // The mouse moving hides the focus, and is still the host's to handle.
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    // Motion that SDL makes from a touch carries SDL_TOUCH_MOUSEID here; 0 stands for a real
    // mouse.
    motion.motion.which = 0;
    EXPECT_FALSE(input.handle(motion));
    EXPECT_FALSE(Director::instance().focus().shown());
    // Mouse events SDL makes from a touch hide it as well, through the finger.
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    // The mouse motion has just hidden the focus, so Tab brings it back to give the finger
    // something to hide.
    input.handle(keyEvent(SDL_KEYDOWN, SDLK_TAB));
    EXPECT_FALSE(input.handle(finger));
    EXPECT_FALSE(Director::instance().focus().shown());
}

TEST_F(SdlInputTest, APadPluggedInMovesAndPressesAndGoesAwayWhenPulledOut)
{
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) GTEST_SKIP() << SDL_GetError();
    SdlInput input;
    input.start();
    // Hands every queued event to the input code, as a host's loop would, and returns once the
    // queue is empty.
    const auto pump = [&] {
        SDL_Event e;
        while (SDL_PollEvent(&e)) input.handle(e);
    };
    pump();
    // Pads really attached to the machine are counted here, so the later checks compare with this
    // number and not with zero.
    const std::size_t before = input.padCount();

    // The return value is a device index for SDL_JoystickOpen, or negative on failure. The d-pad
    // is driven through buttons, hence 0 hats.
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                 SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    pump();
    EXPECT_EQ(input.padCount(), before + 1) << "plugged in while running";
    SDL_Joystick* stick = SDL_JoystickOpen(device);
    ASSERT_NE(stick, nullptr) << SDL_GetError();

    // Setting a virtual button only stores its state; SDL_JoystickUpdate turns the change into an
    // event. Press and release each need their own update, since a button set and cleared between
    // two updates would show no change at all.
    const auto press = [&](SDL_GameControllerButton b) {
        SDL_JoystickSetVirtualButton(stick, b, 1);
        SDL_JoystickUpdate();
        pump();
        SDL_JoystickSetVirtualButton(stick, b, 0);
        SDL_JoystickUpdate();
        pump();
    };
    press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    EXPECT_EQ(focused(), "Left") << "the first press shows the focus";
    press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    EXPECT_EQ(focused(), "Right");
    log.clear();
    press(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(log, (std::vector<std::string>{"tap Right"}));
    log.clear();
    press(SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(log, (std::vector<std::string>{"back down", "back up"}));

    // The left stick: one push is one move, however long it is held; back
    // at rest, the next push moves again.
    Node* far = Node::create();
    // A third node to the right of Right: without it, a push wrongly counted twice would have
    // nowhere further to go and could go unseen.
    far->setContentSize({100, 50});
    far->setAnchorPoint({0.5f, 0.5f});
    far->setPosition(1000, 300);
    far->setFocusName("Far");
    layer->addChild(far);
    const auto stickTo = [&](Sint16 x) {
        SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, x);
        SDL_JoystickUpdate();
        pump();
        return focused();
    };
    // The focus starts on Right. Easing off to 15000 does not end a push, so going back to 30000
    // moves nothing; 2000 counts as rest, and the next 30000 moves on to Far. A held stick that
    // wavers therefore cannot run the focus along.
    EXPECT_EQ(stickTo(-30000), "Left");
    EXPECT_EQ(stickTo(0), "Left");
    EXPECT_EQ(stickTo(30000), "Right");
    EXPECT_EQ(stickTo(32000), "Right") << "held, not pushed again";
    EXPECT_EQ(stickTo(15000), "Right") << "not yet back at rest";
    EXPECT_EQ(stickTo(30000), "Right");
    EXPECT_EQ(stickTo(2000), "Right");
    EXPECT_EQ(stickTo(30000), "Far");

    // A pad plugged in with B already held: its release has no press the
    // game saw. And a pad pulled out with B held releases nothing either
    // (SDL lets go of its buttons as it goes).
    const int second = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                 SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(second, 0) << SDL_GetError();
    SDL_Joystick* other = SDL_JoystickOpen(second);
    ASSERT_NE(other, nullptr) << SDL_GetError();
    // B goes down before the pump that lets the input code see the new pad, so the pad arrives
    // with the button already held.
    SDL_JoystickSetVirtualButton(other, SDL_CONTROLLER_BUTTON_B, 1);
    SDL_JoystickUpdate();
    pump();
    EXPECT_EQ(input.padCount(), before + 2);
    // Cleared after the pad has arrived, so the check below judges the release alone.
    log.clear();
    SDL_JoystickSetVirtualButton(other, SDL_CONTROLLER_BUTTON_B, 0);
    SDL_JoystickUpdate();
    pump();
    EXPECT_TRUE(log.empty()) << "a release of B pressed before the pad came";
    SDL_JoystickClose(other);
    SDL_JoystickDetachVirtual(second);
    pump();
    EXPECT_EQ(input.padCount(), before + 1);

    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_B, 1);
    SDL_JoystickUpdate();
    pump();
    EXPECT_EQ(log, (std::vector<std::string>{"back down"}));
    // With the press taken out of the log, any entry after the detach must be a release caused by
    // pulling the pad out.
    log.clear();
    SDL_JoystickClose(stick);
    SDL_JoystickDetachVirtual(device);
    pump();
    EXPECT_EQ(input.padCount(), before) << "pulled out";
    EXPECT_TRUE(log.empty()) << "the pad pulled out with B held released it";
    // The pads are closed while the subsystem they belong to is still running.
    input.closePads();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
}
