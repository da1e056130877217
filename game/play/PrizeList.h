#pragma once
// The prize ladder panel that slides in from the right edge, blinks the
// current rung, and leaves after a while or at the first touch.

#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Sprite.h"
#include "game/frame/SceneKit.h"

class PrizeList : public SceneClass<PrizeList> {
public:
    static constexpr std::string_view kClassName = "PrizeList";

    engine::Sprite* background = nullptr;
    std::vector<std::string> prizeLadder;

    void create_playarea();
    // Slide in, stay `seconds`, slide out, remove itself.
    void Methodcall(float seconds);

protected:
    bool swallowsTouches() const override { return true; }
    bool initContent() override;
    bool onTouchBegan(engine::Touch& touch) override;
};
