#pragma once
// The end-of-game popup in its four variants: wrong answer, quit, time over
// and all sixteen answered, with the home button back to the menu.

#include <string>
#include <string_view>

#include "engine/scene/Sprite.h"
#include "game/frame/SceneKit.h"

class WrongAns : public SceneClass<WrongAns> {
public:
    static constexpr std::string_view kClassName = "WrongAns";

    engine::Sprite* backdrop = nullptr;
    engine::Sprite* homeButton = nullptr;

    // Wrong answer (quit false) or quit (quit true).
    void create_playarea(std::string rightAnswer, std::string amount, bool quit);
    void TimeOver_PlayArea(std::string rightAnswer, std::string amount);
    void LatsQuest_PlayArea();

protected:
    bool swallowsTouches() const override { return true; }
    bool initContent() override;
    bool onTouchBegan(engine::Touch& touch) override;

private:
    void addPanel();
    // A centred, shrink-to-fit text line of the popup.
    void addText(const std::string& text, float fontSize, engine::Vec2 position, engine::Size box,
                 engine::Color4B colour);
    void addHomeButton();
    // The winning sparkle over the panel, 0.6 s after opening, when `won`.
    void celebrateIf(bool won);

    // The popup's text, for a listening player.
    std::string spoken_;
};
