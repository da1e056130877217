#pragma once
// The app's Java part on the desktop: advertisements and sharing show
// nothing (a debug line each), a rewarded video counts as watched and closed
// a second later, native dialogs are drawn in the window (WindowDialog), and
// vibration is a rumble where a haptic device exists.
//
// With a script, dialogs and rewarded videos follow the script's `dialog`
// and `video-closed` lines instead, as in a headless run, so that a recorded
// game plays the same in the window.

#include <SDL_haptic.h>
#include <SDL_events.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "hosts/StandInJava.h"
#include "hosts/desktop/WindowDialog.h"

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

    // The host's frame, on the main thread at the game clock `clock`: reports
    // a rewarded video closed when its second is up.
    void update(double clock);

    // The dialogs the game opened and the window shows (none with a script).
    [[nodiscard]] const desktop::WindowDialog& dialog() const { return dialog_; }
    desktop::WindowDialog& dialog() { return dialog_; }
    // An input event for the window's dialog first (`point`: a mouse or
    // finger event's place in design units). True when it was the dialog's
    // and the game must not see it; a dialog it closes is answered to the
    // game at once.
    bool dialogInput(const SDL_Event& e, engine::Vec2 point);

    // The buttons' slots and what the game is told for each.
    static constexpr int kButton1 = 1, kButton2 = 2, kButton3 = 3;
    // Any other value: the dialog closed without a button.
    [[nodiscard]] static int dismissResult(int buttonId);

protected:
    void onDialog(const OpenDialog& dialog) override;
    void onVoidCall(std::string_view method) override;

private:
    void rumble(int milliseconds);

    bool scripted_;
    double clock_ = 0;
    std::optional<double> videoClosesAt_;
    desktop::WindowDialog dialog_;
    SDL_Haptic* haptic_ = nullptr;
    bool hapticTried_ = false;
};
