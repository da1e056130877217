/*
 * Turns SDL keyboard, controller, mouse and finger events into focus moves, activations, answer
 * shortcuts and Back presses for the director. handle sorts the events and passes them to key,
 * button or axis; its result tells the caller whether the event was used up here. Controllers are
 * opened and closed as SDL reports them coming and going, and pads_ keeps one entry per instance
 * id with its own held and latched state. Mouse and finger events only hide the focus and are
 * reported as not used.
 */
#include "hosts/SdlInput.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/director/Director.h"

namespace {

// The stick counts as pushed beyond this, and as back at rest inside the
// smaller value, so that one push is one move.
constexpr int kStickPushed = 20000;
constexpr int kStickRest = 10000;

engine::FocusNavigator& focus() { return engine::Director::instance().focus(); }
engine::EventDispatcher& events() { return engine::Director::instance().eventDispatcher(); }

}  // namespace

void SdlInput::start()
{
    // SDL counts the starts of a subsystem, so a repeated call must not add another. After a
    // failure started_ stays false and the next call tries again.
    if (started_) return;
    // Without controller support (a build without it) the keys work alone.
    started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

void SdlInput::closePads()
{
    // The handles are closed before the list that holds them is emptied.
    for (Pad& p : pads_) SDL_GameControllerClose(p.controller);
    pads_.clear();
}

// The result points into pads_, so use it before the list changes; null for an unknown id.
SdlInput::Pad* SdlInput::find(SDL_JoystickID id)
{
    auto it = std::find_if(pads_.begin(), pads_.end(), [id](const Pad& p) { return p.id == id; });
    return it == pads_.end() ? nullptr : &*it;
}

bool SdlInput::key(const SDL_KeyboardEvent& k, bool down)
{
    const SDL_Keycode sym = k.keysym.sym;
    if (sym == SDLK_ESCAPE || sym == SDLK_AC_BACK) {
        // Each of the two keys has its own flag, so letting go of one does not end the hold of the
        // other. A repeat sends no second press, and a release whose press was not seen here is
        // used up without being passed on.
        bool& held = sym == SDLK_ESCAPE ? escapeHeld_ : acBackHeld_;
        if (down && k.repeat == 0) {
            held = true;
            events().keyPressed(engine::KeyCode::Back);
        } else if (!down && held) {
            held = false;
            events().keyReleased(engine::KeyCode::Back);
        }
        return true;
    }
    // From here on only presses count; the release of any other key is reported as not used.
    if (!down) return false;
    // With Ctrl, Alt or the system key a key belongs to the desktop, not the game.
    if ((k.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0) return false;
    switch (sym) {
    case SDLK_TAB:
        focus().move((k.keysym.mod & KMOD_SHIFT) != 0 ? engine::FocusMove::Previous : engine::FocusMove::Next);
        return true;
    case SDLK_UP: focus().move(engine::FocusMove::Up); return true;
    case SDLK_DOWN: focus().move(engine::FocusMove::Down); return true;
    case SDLK_LEFT: focus().move(engine::FocusMove::Left); return true;
    case SDLK_RIGHT: focus().move(engine::FocusMove::Right); return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_SPACE:
        // Holding the key activates once, while the repeats are still used up. Tab and the arrows
        // above have no such test and keep moving while held.
        if (k.repeat == 0) focus().activateFocused();
        return true;
    default: break;
    }
    char pick = 0;
    // The key codes in each range are consecutive, so the offset gives the character: SDLK_3
    // becomes '3' and SDLK_c becomes 'c'. Number row and keypad give the same digits.
    if (sym >= SDLK_1 && sym <= SDLK_4) pick = static_cast<char>('1' + (sym - SDLK_1));
    else if (sym >= SDLK_KP_1 && sym <= SDLK_KP_4) pick = static_cast<char>('1' + (sym - SDLK_KP_1));
    else if (sym >= SDLK_a && sym <= SDLK_d) pick = static_cast<char>('a' + (sym - SDLK_a));
    if (pick == 0) return false;
    if (k.repeat == 0) focus().pickShortcut(pick);
    return true;
}

void SdlInput::button(Pad& pad, Uint8 which, bool down)
{
    if (which == SDL_CONTROLLER_BUTTON_B) {
        // The flag belongs to the pad, so two controllers can hold B independently.
        if (down && !pad.backHeld) {
            pad.backHeld = true;
            events().keyPressed(engine::KeyCode::Back);
        } else if (!down && pad.backHeld) {
            pad.backHeld = false;
            // SDL lets go of a pad's buttons as it is pulled out, before it
            // says the pad is gone: that is no release of the player's.
            if (SDL_GameControllerGetAttached(pad.controller)) events().keyReleased(engine::KeyCode::Back);
        }
        return;
    }
    if (!down) return;
    switch (which) {
    case SDL_CONTROLLER_BUTTON_A: focus().activateFocused(); break;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: focus().move(engine::FocusMove::Up); break;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: focus().move(engine::FocusMove::Down); break;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: focus().move(engine::FocusMove::Left); break;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: focus().move(engine::FocusMove::Right); break;
    default: break;
    }
}

void SdlInput::axis(const SDL_ControllerAxisEvent& a)
{
    Pad* pad = find(a.which);
    if (pad == nullptr) return;
    const bool horizontal = a.axis == SDL_CONTROLLER_AXIS_LEFTX;
    if (!horizontal && a.axis != SDL_CONTROLLER_AXIS_LEFTY) return;
    // Each axis has its own latch, so a diagonal push can give one move sideways and one up or
    // down.
    int& latched = horizontal ? pad->stickX : pad->stickY;
    const int v = a.value;
    if (v > -kStickRest && v < kStickRest) {
        latched = 0;
        return;
    }
    // Between the two limits the latch keeps its value. A push to 25000 moves once, sagging to
    // 15000 and returning does nothing, and only a value inside 10000 arms the same direction
    // again. A swing straight to -25000 counts as a new move at once.
    const int direction = v >= kStickPushed ? 1 : v <= -kStickPushed ? -1 : latched;
    if (direction == latched || direction == 0) return;
    latched = direction;
    // The stick's y grows downwards.
    if (horizontal) focus().move(direction > 0 ? engine::FocusMove::Right : engine::FocusMove::Left);
    else focus().move(direction > 0 ? engine::FocusMove::Down : engine::FocusMove::Up);
}

bool SdlInput::handle(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_KEYDOWN: return key(e.key, true);
    case SDL_KEYUP: return key(e.key, false);
    case SDL_CONTROLLERDEVICEADDED: {
        // In this event, which is a device index; in the other controller events it is an instance
        // id. The index is converted first so that a pad already open is recognised and not opened
        // twice.
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(e.cdevice.which);
        if (find(id) != nullptr) return true;
        if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
            pads_.push_back(Pad{c, SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c))});
            // SDL may have no name for a controller and return null, which must not reach %s.
            const char* name = SDL_GameControllerName(c);
            engine::log("input: game controller \"%s\" connected", name ? name : "");
        }
        return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED:
        if (Pad* p = find(e.cdevice.which)) {
            SDL_GameControllerClose(p->controller);
            // The comparison uses the event's id, not p: p points into the list whose elements
            // move during the erase.
            std::erase_if(pads_, [&](const Pad& q) { return q.id == e.cdevice.which; });
            engine::log("input: a game controller was disconnected");
        }
        return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (Pad* p = find(e.cbutton.which)) button(*p, e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
        return true;
    case SDL_CONTROLLERAXISMOTION: axis(e.caxis); return true;
    case SDL_MOUSEMOTION:
        // SDL also makes mouse events out of touches, marked with this id. They are passed over
        // here because the finger events below already hide the focus.
        if (e.motion.which != SDL_TOUCH_MOUSEID) focus().hide();
        return false;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.which != SDL_TOUCH_MOUSEID) focus().hide();
        return false;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION: focus().hide(); return false;
    default: return false;
    }
}
