/*
 * Stands in for the app's Java side while the game runs in a window. Calls from the game come in
 * through callStaticVoid, onVoidCall and onDialog, and answers go back through the callbacks in
 * engine::nativeMethods(). Videos and dialogs are answered later: update reports a video once the
 * game clock reaches a stored deadline, and dialogInput reports a dialog when an input event
 * closes it. A scripted run sets no deadline and opens no window dialog, which leaves both paths
 * idle.
 */
#include "hosts/desktop/DesktopJava.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/platform/JavaBridge.h"

namespace {
// How long the stand-in rewarded video "plays".
constexpr double kVideoSeconds = 1.0;
}  // namespace

// Empty parts of LANGUAGE are skipped, so "hi::en" gives hi and en, and a list of colons alone
// falls through to the locale variables. A locale value is returned whole as the single entry, for
// instance "hi_IN.UTF-8" with region and encoding still attached. With nothing set the result is
// empty.
std::vector<std::string> languagesFromEnvironment(const std::function<const char*(const char*)>& getenv)
{
    std::vector<std::string> languages;
    if (const char* list = getenv("LANGUAGE"); list != nullptr && *list != '\0') {
        std::string_view rest(list);
        while (!rest.empty()) {
            const std::size_t colon = rest.find(':');
            if (std::string_view one = rest.substr(0, colon); !one.empty()) languages.emplace_back(one);
            rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        }
        if (!languages.empty()) return languages;
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const char* value = getenv(name); value != nullptr && *value != '\0') return {value};
    }
    return {};
}

std::vector<std::string> DesktopJava::deviceLanguages()
{
    return languagesFromEnvironment([](const char* name) { return static_cast<const char*>(std::getenv(name)); });
}

DesktopJava::DesktopJava(bool scripted, std::set<std::string, std::less<>> missing)
    : StandInJava(std::move(missing)), scripted_(scripted)
{
}

DesktopJava::~DesktopJava()
{
    // The device must be closed while its subsystem is still running.
    if (haptic_) SDL_HapticClose(haptic_);
    if (hapticTried_) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

bool DesktopJava::callStaticVoid(std::string_view classPath, std::string_view method, std::string_view signature,
                                 std::span<const engine::JavaArg> args)
{
    // A call the base class refuses must not rumble. The duration is read here because onVoidCall
    // gets only the method's name.
    if (!StandInJava::callStaticVoid(classPath, method, signature, args)) return false;
    if (method == "vibrate" && !args.empty()) {
        if (const int* ms = std::get_if<int>(&args[0])) rumble(*ms);
    }
    return true;
}

void DesktopJava::onVoidCall(std::string_view method)
{
    if (method == "showAd") engine::log("desktop: no banner advertisement here");
    else if (method == "hideAd") engine::log("desktop: banner advertisement hidden (none was shown)");
    else if (method == "displayInterstitial") engine::log("desktop: no full-screen advertisement here");
    else if (method == "openShare") engine::log("desktop: no share sheet here");
    else if (method == "ShowRewardedVideo") {
        if (scripted_) {
            engine::log("desktop: rewarded video requested; the script reports it closed");
        } else {
            engine::log("desktop: rewarded video counted as watched");
            // Counted from the clock of the latest update: a request after update(12.0) is due at
            // 13.0. Another request before then moves the deadline, so one close is reported, not
            // two.
            videoClosesAt_ = clock_ + kVideoSeconds;
        }
    } else if (method == "cancelVibrate") {
        if (haptic_) SDL_HapticRumbleStop(haptic_);
    }
}

void DesktopJava::rumble(int milliseconds)
{
    // The search for a device happens once. If it fails, haptic_ stays null and later calls do
    // nothing, without trying again.
    if (!hapticTried_) {
        hapticTried_ = true;
        if (SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0 && SDL_NumHaptics() > 0) {
            haptic_ = SDL_HapticOpen(0);
            if (haptic_ && (SDL_HapticRumbleSupported(haptic_) != SDL_TRUE || SDL_HapticRumbleInit(haptic_) != 0)) {
                SDL_HapticClose(haptic_);
                haptic_ = nullptr;
            }
        }
    }
    // The test for a positive duration also keeps a negative one from turning into a huge unsigned
    // value.
    if (haptic_ && milliseconds > 0) SDL_HapticRumblePlay(haptic_, 0.75f, static_cast<Uint32>(milliseconds));
}

void DesktopJava::update(double clock)
{
    clock_ = clock;
    if (videoClosesAt_ && clock >= *videoClosesAt_) {
        // The deadline and the flag are cleared before the callback, so that a new video requested
        // from inside it keeps its own deadline.
        videoClosesAt_.reset();
        videoRequested = false;
        if (auto& fn = engine::nativeMethods().setRewardedVideoClosed) fn(true);
    }
}

void DesktopJava::onDialog(const OpenDialog& dialog)
{
    if (scripted_) return;
    dialog_.open(dialog);
    engine::log("desktop: dialog %s shown: \"%s\"", dialog.id.c_str(), dialog.title.c_str());
}

int DesktopJava::dismissResult(int buttonId)
{
    // Button3 and closing without a button both give 0, so the game cannot tell them apart.
    switch (buttonId) {
    case kButton1: return -2;
    case kButton2: return -1;
    default: return 0;  // button3, or closed without a button
    }
}

bool DesktopJava::dialogInput(const SDL_Event& e, engine::Vec2 point)
{
    std::optional<desktop::WindowDialog::Answer> answer;
    const bool taken = dialog_.handle(e, point, answer);
    if (answer) {
        const int which = dismissResult(answer->slot);
        engine::log("desktop: dialog %s answered %d", answer->id.c_str(), which);
        // By now the window's dialog is already off its stack. The matching entry goes before the
        // callback runs, so a dialog the game opens in reply, even under the same id, is not
        // erased with it.
        std::erase_if(openDialogs(), [&](const OpenDialog& o) { return o.id == answer->id; });
        if (auto& fn = engine::nativeMethods().alertDidDismiss) fn(answer->id, which);
    }
    return taken;
}
