#pragma once
// The loading screen between menu and game, both ways: animated title,
// blinking badge, "Loading...", a full-screen advertisement at 1.5 s and the
// next scene at 2.5 s.

#include <string_view>

#include "engine/scene/Sprite.h"
#include "game/frame/SceneKit.h"

class LoadingScreen : public SceneClass<LoadingScreen> {
public:
    static constexpr std::string_view kClassName = "LoadingScreen";

    engine::Sprite* background = nullptr;

    void create_playarea();

protected:
    bool initContent() override;
};
