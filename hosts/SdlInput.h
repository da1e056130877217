#pragma once
// Keys and game controllers, as the desktop window and the web page read them
// from SDL: Tab, Shift+Tab and the arrows move the focus, Enter and Space
// activate it, 1 to 4 and A to D pick an option, Escape and the Android back
// key are the back key; a pad's D-pad or left stick moves, A activates, B is
// the back key. Pads come and go while the game runs. A touch or a mouse
// move hides the focus again. The game gets a back key's release only after
// its press (per key, per pad): not for a key pressed outside the window, nor
// for a pad pulled out with B held.

#include <SDL.h>

#include <vector>

class SdlInput {
public:
    SdlInput() = default;
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;
    ~SdlInput() { closePads(); }

    // Starts SDL's game controller part; without it (no support, no
    // devices) the keys still work. Pads already plugged in are reported by
    // SDL as added, like the ones plugged in later.
    void start();
    // Closes the pads (before SDL_Quit).
    void closePads();

    // Handles key and controller events (true: consumed) and hides the
    // focus on pointer events, which it leaves to the host (false).
    bool handle(const SDL_Event& e);

    [[nodiscard]] std::size_t padCount() const { return pads_.size(); }

private:
    struct Pad {
        SDL_GameController* controller = nullptr;
        SDL_JoystickID id = -1;
        int stickX = 0, stickY = 0;  // the stick's latched direction, -1, 0 or 1
        bool backHeld = false;       // B pressed, its release not yet seen
    };
    bool key(const SDL_KeyboardEvent& k, bool down);
    void button(Pad& pad, Uint8 which, bool down);
    void axis(const SDL_ControllerAxisEvent& a);
    Pad* find(SDL_JoystickID id);

    std::vector<Pad> pads_;
    bool started_ = false;
    // Escape and the Android back key pressed, their release not yet seen.
    bool escapeHeld_ = false, acBackHeld_ = false;
};
