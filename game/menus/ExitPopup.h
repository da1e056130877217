#pragma once
// The quit confirmation of the play screen: No resumes the countdown, Yes
// ends the game with the prize of the last question answered.

#include <string_view>

#include "engine/scene/Sprite.h"
#include "game/frame/SceneKit.h"

class ExitPopup : public SceneClass<ExitPopup> {
public:
    static constexpr std::string_view kClassName = "ExitPopup";

    engine::Sprite* backdrop = nullptr;
    engine::Sprite* yesButton = nullptr;
    engine::Sprite* noButton = nullptr;

    void create_playarea();

protected:
    bool swallowsTouches() const override { return true; }
    bool initContent() override;
    bool onTouchBegan(engine::Touch& touch) override;

private:
    // Yes: the end-of-game popup with the right answer and the prize kept.
    void quitGame();
};
