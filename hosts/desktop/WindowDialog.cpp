/*
 * Keeps a stack of open dialogs, lays each one out in design units and turns SDL events into focus
 * moves and answers. open and setDesignSize measure a dialog and store its layout, which hit
 * testing then reads. Events enter through handle, which passes them to key, padButton or pointer;
 * whatever ends a dialog goes through close, which fills in the answer and pops the stack. What is
 * held down is remembered outside the stack entries, so a release can still be claimed after its
 * dialog has gone.
 */
#include "hosts/desktop/WindowDialog.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Label.h"
#include "engine/text/TextLayout.h"

namespace desktop {

namespace {

// Design units. The panel's width, its inner margin and the gaps between its parts.
constexpr float kPanelWidth = 640;
// Taken off both sides: text and buttons share 640 - 2 * 40 = 560 units.
constexpr float kSideMargin = 40;
constexpr float kTopMargin = 30, kBottomMargin = 32;
constexpr float kTitleGap = 34;   // below the title, a gold rule in its middle
constexpr float kMessageGap = 32;  // above the buttons
constexpr float kButtonHeight = 62, kButtonGap = 36, kButtonMinWidth = 170, kButtonPadding = 56;
constexpr int kTitleSize = 34, kMessageSize = 28, kLabelSize = 28;
// A longer message shrinks into this many lines.
constexpr int kMaxMessageLines = 4;

// The next code point of UTF-8 text at `i` (advanced past it); a broken
// sequence gives its first byte alone.
char32_t nextCodePoint(std::string_view s, std::size_t& i)
{
    // Needs i to be inside the text.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    // The lead byte tells how many continuation bytes follow. ASCII and a stray continuation byte
    // both count as none.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    // A sequence cut off by the end of the text is read as one byte, which keeps the loop below
    // within bounds.
    if (i + static_cast<std::size_t>(extra) >= s.size()) extra = 0;
    char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k <= extra; ++k) {
        const unsigned char next = byte(i + static_cast<std::size_t>(k));
        if ((next & 0xC0) != 0x80) {
            extra = 0;
            cp = c;
            break;
        }
        // Each continuation byte adds six bits: E0 A4 85 starts at 0, becomes 0x24, then 0x24 << 6
        // | 0x05 = 0x905.
        cp = (cp << 6) | (next & 0x3F);
    }
    // A broken sequence advances by one byte only, so the byte that broke it is read next as a
    // possible start. The step is at least 1, so a scan always ends.
    i += 1 + static_cast<std::size_t>(extra);
    return cp;
}

}  // namespace

// One Devanagari letter anywhere decides the face for the whole text. Title, message and each
// label are asked separately and may get different faces.
std::string_view dialogFont(std::string_view utf8)
{
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t cp = nextCodePoint(utf8, i);
        if (cp >= 0x0900 && cp <= 0x097F) return "hindifont.ttf";
    }
    return "commonfont.ttf";
}

void WindowDialog::open(const OpenDialog& dialog)
{
    Entry e;
    e.dialog = dialog;
    // Slots count from 1 and labels from 0. With labels "NO", "" and "OK" the buttons at indexes 0
    // and 1 have slots 1 and 3, which is why answers carry the slot and not the index.
    for (int slot = 1; slot <= 3; ++slot) {
        const std::string& label = dialog.labels[static_cast<std::size_t>(slot - 1)];
        if (!label.empty()) e.buttons.push_back(Button{slot, label});
    }
    // The safe answer: button1 ("NO"), else the first there is.
    e.focus = e.buttons.empty() ? -1 : 0;
    e.layout = measure(e.dialog, e.buttons);
    stack_.push_back(std::move(e));
    // A press on the dialog below ends with it.
    mouseDown_ = false;
    // With the press forgotten, its later release is swallowed while a dialog is open but answers
    // nothing. Taken keys and pad buttons are kept, since their releases are still owed to the
    // dialogs.
    finger_.reset();
    pressedButton_ = -1;
}

void WindowDialog::setDesignSize(engine::Size design)
{
    if (design.width == design_.width && design.height == design_.height) return;
    design_ = design;
    // Covered dialogs are measured again too, as they show with their stored layout once the ones
    // above close.
    for (Entry& e : stack_) e.layout = measure(e.dialog, e.buttons);
}

WindowDialog::Layout WindowDialog::measure(const OpenDialog& dialog, const std::vector<Button>& buttons) const
{
    Layout l;
    l.titleSize = kTitleSize;
    l.messageSize = kMessageSize;
    l.labelSize = kLabelSize;
    const float inner = kPanelWidth - 2 * kSideMargin;

    const float titleHeight =
        dialog.title.empty() ? 0 : engine::fontMetrics(dialogFont(dialog.title)).lineHeight(kTitleSize);
    float messageHeight = 0;
    if (!dialog.message.empty()) {
        const engine::TextMetrics metrics = engine::fontMetrics(dialogFont(dialog.message));
        const engine::TextLayout text =
            engine::layoutText(dialog.message, kMessageSize, engine::Size(inner, 0), engine::Overflow::None, metrics);
        // Caps the height the message may claim. Text that wraps to 7 lines gets a box 4 lines
        // high, and the view's label shrinks to fit it.
        const int lines = std::clamp(static_cast<int>(text.lines.size()), 1, kMaxMessageLines);
        messageHeight = static_cast<float>(lines) * metrics.lineHeight(kMessageSize);
    }
    // A gap counts only when the part it belongs to is there. With title, message and buttons the
    // fixed share is 30 + 34 + 32 + 62 + 32 = 190, plus the two text heights.
    const float height = kTopMargin + titleHeight + (titleHeight > 0 ? kTitleGap : 0) + messageHeight +
                         (messageHeight > 0 ? kMessageGap : 0) + (buttons.empty() ? 0 : kButtonHeight) +
                         kBottomMargin;

    // Rounded to whole design units; a design 1136 wide puts the left edge at 248.
    const float left = std::round((design_.width - kPanelWidth) / 2);
    const float bottom = std::round((design_.height - height) / 2);
    l.panel = engine::Rect(left, bottom, kPanelWidth, std::round(height));
    // y points up, so the parts are placed by walking down from the panel's top edge.
    float y = l.panel.maxY() - kTopMargin;
    l.title = engine::Rect(left + kSideMargin, y - titleHeight, inner, titleHeight);
    y -= titleHeight + (titleHeight > 0 ? kTitleGap : 0);
    // Without a message this is a box of no height that still marks where the title's gap ends;
    // the view uses its top edge to place the rule.
    l.message = engine::Rect(left + kSideMargin, y - messageHeight, inner, messageHeight);

    // Buttons as wide as their labels need (at least kButtonMinWidth), in
    // one row centred under the message.
    if (!buttons.empty()) {
        const float n = static_cast<float>(buttons.size());
        const float widest = (inner - (n - 1) * kButtonGap) / n;
        std::vector<float> widths;
        float row = 0;
        for (const Button& b : buttons) {
            const float text = engine::fontMetrics(dialogFont(b.label)).width(kLabelSize, b.label);
            widths.push_back(std::round(std::clamp(text + kButtonPadding, kButtonMinWidth, widest)));
            row += widths.back();
        }
        row += (n - 1) * kButtonGap;
        // Two buttons of 170 make a row of 170 + 36 + 170 = 376, which starts (640 - 376) / 2 =
        // 132 units in from the panel's left edge.
        float x = std::round(left + (kPanelWidth - row) / 2);
        const float buttonBottom = l.panel.minY() + kBottomMargin;
        for (float w : widths) {
            // The order must stay that of the button list: hit testing, focus and drawing use one
            // index for both.
            l.buttons.emplace_back(x, buttonBottom, w, kButtonHeight);
            x += w + kButtonGap;
        }
    }
    return l;
}

// Gives an index into buttons(), not a slot, or -1 when the point hits no button or no dialog is
// open.
int WindowDialog::buttonAt(engine::Vec2 point) const
{
    if (!isOpen()) return -1;
    const auto& rects = layout().buttons;
    for (std::size_t i = 0; i < rects.size(); ++i) {
        if (rects[i].contains(point)) return static_cast<int>(i);
    }
    return -1;
}

// Needs an open dialog. In C++ -1 % 2 is -1, hence the added n: from button 0 of 2, a step back
// wraps to 1, while without wrapping it stays at 0.
void WindowDialog::moveFocus(int by, bool wrap)
{
    Entry& e = stack_.back();
    const int n = static_cast<int>(e.buttons.size());
    if (n == 0) return;
    const int to = e.focus + by;
    e.focus = wrap ? (to % n + n) % n : std::clamp(to, 0, n - 1);
}

void WindowDialog::pressFocused(std::optional<Answer>& answer)
{
    const Entry& e = stack_.back();
    // A dialog without buttons has focus -1 and ignores the press; only Escape, the back key or
    // the pad's B closes it. The slot is passed by value because close destroys the entry that e
    // refers to.
    if (e.focus >= 0) close(e.buttons[static_cast<std::size_t>(e.focus)].slot, answer);
}

void WindowDialog::close(int slot, std::optional<Answer>& answer)
{
    // The id lives in the entry, so the answer is built before the pop.
    answer = Answer{stack_.back().dialog.id, slot};
    stack_.pop_back();
    pressedButton_ = -1;
}

bool WindowDialog::key(const SDL_KeyboardEvent& k, std::optional<Answer>& answer)
{
    const int code = static_cast<int>(k.keysym.scancode);
    const bool taken = takenKeys_.count(code) != 0;
    if (k.type == SDL_KEYUP) {
        if (taken) takenKeys_.erase(code);
        // While a dialog is open it also swallows the release of a key pressed before it opened.
        return taken || isOpen();
    }
    if (!isOpen()) {
        // A key that closed the last dialog and is still held keeps repeating; those repeats stay
        // hidden from the game.
        if (k.repeat != 0) return taken;
        // A new press the game sees: its release is the game's.
        takenKeys_.erase(code);
        return false;
    }
    // A repeat: of a key the dialog took, or of one held since before it opened.
    if (k.repeat != 0) return true;
    // Noted before the key acts, so that its release is claimed even when this very press closes
    // the dialog.
    takenKeys_.insert(code);
    const SDL_Keycode sym = k.keysym.sym;
    // Tested ahead of the modifiers, so Escape closes the dialog with Ctrl, Alt or the system key
    // held as well.
    if (sym == SDLK_ESCAPE || sym == SDLK_AC_BACK) {
        close(0, answer);
        return true;
    }
    // With Ctrl, Alt or the system key a key belongs to the desktop.
    if ((k.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0) return true;
    switch (sym) {
    // Tab goes round the row, while the arrows stop at its ends.
    case SDLK_TAB: moveFocus((k.keysym.mod & KMOD_SHIFT) != 0 ? -1 : 1, true); break;
    case SDLK_LEFT: moveFocus(-1, false); break;
    case SDLK_RIGHT: moveFocus(1, false); break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_SPACE: pressFocused(answer); break;
    default: break;
    }
    return true;
}

bool WindowDialog::padButton(const SDL_ControllerButtonEvent& b, std::optional<Answer>& answer)
{
    // Button numbers repeat from one controller to the next, so a held button is known by
    // controller and number together.
    const std::pair<SDL_JoystickID, int> id{b.which, b.button};
    const bool taken = takenPadButtons_.count(id) != 0;
    if (b.type == SDL_CONTROLLERBUTTONUP) {
        if (taken) takenPadButtons_.erase(id);
        return taken || isOpen();
    }
    if (!isOpen()) {
        // Drops an entry whose release did not arrive; otherwise the release of this new press
        // would be kept from the game.
        takenPadButtons_.erase(id);
        return false;
    }
    takenPadButtons_.insert(id);
    switch (b.button) {
    case SDL_CONTROLLER_BUTTON_A: pressFocused(answer); break;
    case SDL_CONTROLLER_BUTTON_B: close(0, answer); break;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: moveFocus(-1, false); break;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: moveFocus(1, false); break;
    default: break;
    }
    return true;
}

// A press counts where it is let go on the button it went down on, as a tap
// on the game's buttons does.
bool WindowDialog::pointer(bool down, engine::Vec2 point, std::optional<Answer>& answer)
{
    if (down) {
        // A press beside the buttons is stored as -1, so its release answers nothing even over a
        // button.
        pressedButton_ = buttonAt(point);
        // The focus moves on the press and stays there if the pointer then slides off and is let
        // go elsewhere.
        if (pressedButton_ >= 0) stack_.back().focus = pressedButton_;
        return true;
    }
    const int on = buttonAt(point);
    const int pressed = pressedButton_;
    pressedButton_ = -1;
    // Escape may have closed the dialog while the pointer was down; close has then reset the
    // pressed button, and this release only gets swallowed.
    if (isOpen() && pressed >= 0 && on == pressed) {
        close(buttons()[static_cast<std::size_t>(pressed)].slot, answer);
    }
    return true;
}

bool WindowDialog::handle(const SDL_Event& e, engine::Vec2 point, std::optional<Answer>& answer)
{
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: return key(e.key, answer);
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: return padButton(e.cbutton, answer);
    case SDL_CONTROLLERAXISMOTION: return isOpen();
    case SDL_MOUSEBUTTONDOWN:
        if (!isOpen()) return false;
        // The mouse SDL makes of a touch, and other buttons, press nothing.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || mouseDown_ || finger_) {
            return true;
        }
        mouseDown_ = true;
        return pointer(true, point, answer);
    case SDL_MOUSEBUTTONUP:
        // A release the dialog did not see go down presses nothing; it is hidden from the game
        // only while a dialog is open.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) return isOpen();
        mouseDown_ = false;
        return pointer(false, point, answer);
    case SDL_MOUSEMOTION:
    // A drag that began on a dialog stays hidden until the button comes up, also after the dialog
    // has closed.
    case SDL_MOUSEWHEEL: return isOpen() || mouseDown_;
    case SDL_FINGERDOWN:
        if (!isOpen()) return false;
        if (finger_ || mouseDown_) return true;  // one press at a time
        finger_ = e.tfinger.fingerId;
        return pointer(true, point, answer);
    case SDL_FINGERUP:
        // Only the finger that made the press can finish it; others are swallowed while a dialog
        // is open.
        if (!finger_ || *finger_ != e.tfinger.fingerId) return isOpen();
        finger_.reset();
        return pointer(false, point, answer);
    case SDL_FINGERMOTION: return isOpen() || (finger_ && *finger_ == e.tfinger.fingerId);
    default: return false;
    }
}

}  // namespace desktop
