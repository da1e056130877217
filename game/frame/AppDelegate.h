#pragma once
// The application object: what launch sets up before the first screen, and
// what happens when the app goes to the background and comes back.

#include "engine/platform/Application.h"

class AppDelegate final : public engine::Application {
public:
    engine::GLContextAttrs glContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};

// The library's load hook: creates the application object, replacing any
// earlier one, and connects the native methods the Java part calls.
extern "C" void quizzaro_app_init();
// Destroys the application object (hosts, at exit).
extern "C" void quizzaro_app_shutdown();
