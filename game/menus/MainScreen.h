#pragma once
// The main menu: title, play button, sound toggle, the language switch,
// and the back key's exit dialog. It switches input for the whole app rather
// than through a listener of its own.

#include <string_view>

#include "engine/actions/Action.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "game/frame/NativeAlert.h"
#include "game/frame/SceneKit.h"

class MainScreen : public SceneClass<MainScreen> {
public:
    static constexpr std::string_view kClassName = "MainScreen";

    engine::Sprite* title = nullptr;
    engine::Sprite* liveBlink = nullptr;
    engine::Sprite* liveBase = nullptr;
    engine::Sprite* playButton = nullptr;
    engine::Sprite* soundButton = nullptr;
    // The blinking notice that switches to the other language, written in it.
    engine::Label* languageButton = nullptr;
    // The sound button's slide onto the screen, a step of its entrance; null
    // once a press has stopped the entrance.
    const engine::Action* soundSlide = nullptr;
    // Also the touch debounce: touches are ignored while it runs an action.
    engine::Sprite* background = nullptr;
    engine::Size visibleSize;

    void create_playarea();
    // The back key works from the first moment.
    void Enable_Keyback();
    // The event dispatcher as a whole on or off.
    void TouchOn() override;
    void TouchOff() override;
    // A delay action of `seconds` on the background.
    void Touch_Method(float seconds) override;
    // Ends the app when the exit dialog was confirmed. It needs nothing of
    // the menu, so a dialog answered after the menu is gone is still safe.
    static void ExitGame();
    // Shows every text and worded image of the menu in the language in force.
    void showLanguage();

protected:
    bool init() override;
    bool initContent() override;
    bool onTouchBegan(engine::Touch& touch) override;
    void onKeyReleased(engine::KeyCode key) override;
};
