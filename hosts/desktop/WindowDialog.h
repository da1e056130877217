#pragma once
// The app's native dialogs as the desktop window shows them: drawn inside
// the window over the dimmed game (WindowDialogView), in the game's fonts, so
// that they need nothing from the desktop and show any script.
//
// This part holds the dialogs, where their parts go and what the player's
// input does to them; it needs no window, so that its rules can be tested.
// The rules are the web page's: while a dialog is open the game gets no
// input at all (its frames go on); the focus starts on button1, the safe
// answer; Tab, Shift+Tab, left and right move it, Enter or Space presses the
// focused button, a click or a touch presses the button it lands on, and
// Escape (the back key, a pad's B) closes the dialog without a button. A key
// held since before the dialog opened presses nothing, and the release of a
// key the dialog took is the dialog's too, also once it has closed.
// Dialogs stack: the newest is on top and answered first.

#include <SDL_events.h>

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "hosts/StandInJava.h"

namespace desktop {

// The font file a text is drawn in: the Hindi face when it holds any
// Devanagari letter (U+0900 to U+097F), else the game's common face.
[[nodiscard]] std::string_view dialogFont(std::string_view utf8);

class WindowDialog {
public:
    // A button of the dialog on top, left to right: button1, button2 and
    // button3, those with a label.
    struct Button {
        int slot = 0;  // 1, 2 or 3: which of the Java part's buttons
        std::string label;
    };
    // How a dialog was closed: the button's slot, or 0 for none (Escape).
    struct Answer {
        std::string id;
        int slot = 0;
    };
    // Where the parts of the dialog on top go, in design units (y up).
    struct Layout {
        engine::Rect panel;
        engine::Rect title;    // the title's text box
        float titleSize = 0;   // font sizes
        engine::Rect message;  // the message's text box (wrapped, shrunk when long)
        float messageSize = 0;
        std::vector<engine::Rect> buttons;  // as buttons()
        float labelSize = 0;
    };

    // The game's design size (the dialog is centred in it).
    explicit WindowDialog(engine::Size design = {1136, 640}) : design_(design) {}

    // Opens a dialog on top of the others; its focus is on its safe button.
    void open(const OpenDialog& dialog);
    [[nodiscard]] bool isOpen() const { return !stack_.empty(); }
    [[nodiscard]] std::size_t depth() const { return stack_.size(); }
    // The dialog on top (open only).
    [[nodiscard]] const OpenDialog& top() const { return stack_.back().dialog; }
    [[nodiscard]] const std::vector<Button>& buttons() const { return stack_.back().buttons; }
    // The focused button of the dialog on top, an index into buttons() (-1: it has none).
    [[nodiscard]] int focus() const { return stack_.back().focus; }
    // The button a press (mouse or finger) is down on, or -1.
    [[nodiscard]] int pressed() const { return isOpen() ? pressedButton_ : -1; }
    [[nodiscard]] const Layout& layout() const { return stack_.back().layout; }
    void setDesignSize(engine::Size design);

    // One input event. `point` is where a mouse or finger event is, in
    // design units; other events ignore it. True when the game must not see
    // the event. When it closes the dialog on top, `answer` says how.
    bool handle(const SDL_Event& e, engine::Vec2 point, std::optional<Answer>& answer);
    // The window lost the keyboard: keys down now come up elsewhere.
    void forgetKeys() { takenKeys_.clear(); }

private:
    struct Entry {
        OpenDialog dialog;
        std::vector<Button> buttons;
        int focus = -1;
        Layout layout;
    };
    bool key(const SDL_KeyboardEvent& k, std::optional<Answer>& answer);
    bool padButton(const SDL_ControllerButtonEvent& b, std::optional<Answer>& answer);
    bool pointer(bool down, engine::Vec2 point, std::optional<Answer>& answer);
    void moveFocus(int by, bool wrap);
    void pressFocused(std::optional<Answer>& answer);
    void close(int slot, std::optional<Answer>& answer);
    [[nodiscard]] int buttonAt(engine::Vec2 point) const;
    [[nodiscard]] Layout measure(const OpenDialog& dialog, const std::vector<Button>& buttons) const;

    engine::Size design_;
    std::vector<Entry> stack_;
    // Keys (scancodes) and pad buttons the dialog took, until their release.
    std::set<int> takenKeys_;
    std::set<std::pair<SDL_JoystickID, int>> takenPadButtons_;
    // The first finger on the dialog (SDL's id), and the button a press is down on.
    std::optional<SDL_FingerID> finger_;
    bool mouseDown_ = false;
    int pressedButton_ = -1;
};

}  // namespace desktop
