/*
 * Connects the platform's start, stop, background and foreground events to the game.
 * quizzaro_app_init() creates the single AppDelegate and installs the callbacks for alerts and
 * rewarded videos. At launch the delegate sets up the director, writes a few settings, chooses the
 * language and then runs the main screen.
 */
#include "game/frame/AppDelegate.h"

#include <memory>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/System.h"
#include "engine/settings/SettingsStore.h"
#include "game/frame/CommonClass.h"
#include "game/frame/Language.h"
#include "game/frame/NativeAlert.h"
#include "game/menus/MainScreen.h"

using namespace engine;

namespace {
std::unique_ptr<AppDelegate>& appHolder()
{
    static std::unique_ptr<AppDelegate> app;
    return app;
}
}  // namespace

extern "C" void quizzaro_app_init()
{
    systemLog("main", "Quizzaro native library loaded");
    // Destroys an earlier delegate before the new one is built; assignment alone would let both
    // exist for a moment.
    appHolder().reset();
    appHolder() = std::make_unique<AppDelegate>();
    nativeMethods().alertDidDismiss = [](const std::string& id, int which) { NativeAlert::alertDidDismiss(id, which); };
    nativeMethods().setRewardedVideoClosed = [](bool closed) {
        // Only a true value is passed on; false is dropped.
        if (closed) CommonClass::setRewardedVideoClosed();
    };
}

extern "C" void quizzaro_app_shutdown() { appHolder().reset(); }

GLContextAttrs AppDelegate::glContextAttrs() { return GLContextAttrs{8, 8, 8, 8, 24, 8, 0}; }

bool AppDelegate::applicationDidFinishLaunching()
{
    Director& director = Director::instance();
    // A view that is already set is kept, and only a missing one is created.
    if (director.getView() == nullptr) director.setView(std::make_unique<View>("Quizzaro"));
    director.setDisplayStats(false);
    director.setAnimationInterval(1.0f / 60);
    director.setDesignResolution(Size(1136, 640));

    CommonClass::showAd();

    const int day = localDate().day;
    log("Day => %d", day);
    SettingsStore& store = settings();
    store.setInt("DayChange", day);
    store.flush();
    for (int n = 0; n < 2; ++n) {
        // Runs at each launch, so VideoAdshow_0 and VideoAdshow_1 become true whatever was stored
        // before.
        store.setBool(format("VideoAdshow_%d", n), true);
        store.flush();
    }

    chooseLanguageAtLaunch();
    director.runWithScene(MainScreen::createScene());
    return true;
}

void AppDelegate::applicationDidEnterBackground()
{
    Director::instance().pause();
    audio().pauseBackgroundMusic();
    audio().pauseAllEffects();
}

void AppDelegate::applicationWillEnterForeground()
{
    // Undoes the three calls made on entering the background, so a change to one method needs its
    // counterpart in the other.
    Director::instance().resume();
    audio().resumeBackgroundMusic();
    audio().resumeAllEffects();
}
