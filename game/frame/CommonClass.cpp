/*
 * Forwards the game's requests to static Java methods and tracks the end of a rewarded video
 * through a stored flag. ShowRewardedVideo() clears the flag, setRewardedVideoClosed() sets it,
 * and the game reads it with checkRewardedVideoClosed().
 */
#include "game/frame/CommonClass.h"

#include <array>

#include "engine/platform/JavaBridge.h"
#include "engine/settings/SettingsStore.h"

using engine::JavaArg;

const char* AppActivityClassName = "com/quizzaro/game/AppActivity";
const char* EngineUtilsClassName = "com/quizzaro/engine/EngineUtils";

bool CommonClass::isAdShowing = true;

namespace {
constexpr const char* kVideoClosedKey = "isVideoClosed";

bool callVoid(const char* cls, const char* method, const char* sig = "()V")
{
    // The argument list is always empty, so sig must describe a method without parameters.
    return engine::java().callStaticVoid(cls, method, sig, {});
}
}  // namespace

void CommonClass::showAd()
{
    // The flag changes only when the call reports success; otherwise it keeps its earlier value.
    if (callVoid(AppActivityClassName, "showAd")) isAdShowing = true;
}

void CommonClass::hideAd()
{
    if (callVoid(AppActivityClassName, "hideAd")) isAdShowing = false;
}

void CommonClass::FullAd() { callVoid(AppActivityClassName, "displayInterstitial"); }

void CommonClass::ShowRewardedVideo()
{
    // Cleared before the call, so that a true left by an earlier video is not mistaken for this
    // one closing.
    engine::settings().setBool(kVideoClosedKey, false);
    engine::settings().flush();
    callVoid(AppActivityClassName, "ShowRewardedVideo");
}

void CommonClass::openShareScreen() { callVoid(AppActivityClassName, "openShare"); }

void CommonClass::Vibrate(int n)
{
    const std::array<JavaArg, 1> args{JavaArg(n)};
    engine::java().callStaticVoid(EngineUtilsClassName, "vibrate", "(I)V", args);
}

void CommonClass::CancelVibrate() { callVoid(EngineUtilsClassName, "cancelVibrate"); }

void CommonClass::setRewardedVideoClosed()
{
    engine::settings().setBool(kVideoClosedKey, true);
    engine::settings().flush();
}

bool CommonClass::checkRewardedVideoClosed() { return engine::settings().getBool(kVideoClosedKey, false); }
