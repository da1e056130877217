#pragma once
// The app's Java part on the desktop: advertisements and sharing show
// nothing (a debug line each), a rewarded video counts as watched and closed
// a second later, native dialogs are real message boxes, and vibration is a
// rumble where a haptic device exists.
//
// With a script, dialogs and rewarded videos follow the script's `dialog`
// and `video-closed` lines instead, as in a headless run, so that a recorded
// game plays the same in the window.

#include <SDL_haptic.h>
#include <SDL_messagebox.h>
#include <SDL_video.h>

#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "hosts/StandInJava.h"

// The languages a desktop user prefers, as a program reads them: the list in
// LANGUAGE ("hi:en"), or else the first of LC_ALL, LC_MESSAGES and LANG that
// is set and not empty. `getenv` is the environment (std::getenv).
std::vector<std::string> languagesFromEnvironment(const std::function<const char*(const char*)>& getenv);

class DesktopJava final : public StandInJava {
public:
    // `missing`: the static methods to stand in as absent (--java-missing).
    explicit DesktopJava(bool scripted, std::set<std::string, std::less<>> missing = {});
    ~DesktopJava() override;
    DesktopJava(const DesktopJava&) = delete;
    DesktopJava& operator=(const DesktopJava&) = delete;

    bool callStaticVoid(std::string_view classPath, std::string_view method, std::string_view signature,
                        std::span<const engine::JavaArg> args) override;
    // The user's languages from the environment (languagesFromEnvironment).
    std::vector<std::string> deviceLanguages() override;

    // The window the message boxes belong to (null: none).
    void setWindow(SDL_Window* window) { window_ = window; }
    // The host's frame, on the main thread at the game clock `clock`: reports
    // a rewarded video closed when its second is up.
    void update(double clock);
    // Shows the dialogs the game opened since the last call, one after the
    // other (each blocks until closed), and delivers each result. True when
    // any was shown (the host then restarts its frame timing).
    bool showPendingDialogs();

    // The message box's button ids and what the game is told for each.
    static constexpr int kButton1 = 1, kButton2 = 2, kButton3 = 3;
    // SDL reports -1 for a box closed without a button.
    [[nodiscard]] static int dismissResult(int buttonId);
    // The buttons of a box for a dialog, left to right: button1, button2,
    // button3 where their labels are not empty.
    [[nodiscard]] static int messageBoxButtons(const OpenDialog& dialog,
                                               std::array<SDL_MessageBoxButtonData, 3>& buttons);

protected:
    void onDialog(const OpenDialog& dialog) override;
    void onVoidCall(std::string_view method) override;

private:
    void rumble(int milliseconds);

    bool scripted_;
    double clock_ = 0;
    std::optional<double> videoClosesAt_;
    std::deque<OpenDialog> pending_;
    SDL_Window* window_ = nullptr;
    SDL_Haptic* haptic_ = nullptr;
    bool hapticTried_ = false;
};
