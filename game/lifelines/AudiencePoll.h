#pragma once
// The audience-poll lifeline: four bars that pump for about five seconds and
// settle at shares favouring the right option.

#include <array>
#include <string_view>

#include "engine/scene/Sprite.h"
#include "game/frame/SceneKit.h"

class AudiencePoll : public SceneClass<AudiencePoll> {
public:
    static constexpr std::string_view kClassName = "AudiencePoll";

    engine::Sprite* closeButton = nullptr;
    engine::Sprite* backdrop = nullptr;
    std::array<engine::Sprite*, 4> bars{};

    // rightIndex: 0..3, the right option.
    void create_playarea(int rightIndex);

protected:
    bool swallowsTouches() const override { return true; }
    bool initContent() override;
    bool onTouchBegan(engine::Touch& touch) override;
};
