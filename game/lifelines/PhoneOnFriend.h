#pragma once
// The phone-a-friend lifeline: a call panel with the right option's letter.

#include <string_view>

#include "engine/scene/Sprite.h"
#include "game/frame/SceneKit.h"

class PhoneOnFriend : public SceneClass<PhoneOnFriend> {
public:
    static constexpr std::string_view kClassName = "PhoneOnFriend";

    engine::Sprite* closeButton = nullptr;
    engine::Sprite* backdrop = nullptr;

    // rightIndex: 0..3, the right option.
    void create_playarea(int rightIndex);

protected:
    bool swallowsTouches() const override { return true; }
    bool initContent() override;
    bool onTouchBegan(engine::Touch& touch) override;
};
