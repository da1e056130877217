#pragma once
// A fresh engine per test, with a running scene to add nodes to and a clock
// that advances in whole 1/60 s frames.

#include <gtest/gtest.h>

#include "engine/director/Director.h"
#include "engine/scene/Node.h"

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::Director::reset();
        scene = engine::Scene::create();
        engine::Director::instance().runWithScene(scene);
    }
    void TearDown() override { engine::Director::shutdown(); }

    // Runs whole frames for `seconds` of virtual time.
    void advance(double seconds)
    {
        const int frames = static_cast<int>(seconds * 60.0 + 0.5);
        for (int i = 0; i < frames; ++i) engine::Director::instance().update(1.0 / 60.0);
    }
    engine::EventDispatcher& events() { return engine::Director::instance().eventDispatcher(); }
    // A tap at a design point (origin bottom left).
    void touchBegan(float x, float y, int id = 0) { events().touchBegan(id, {x, 640.0f - y}); }
    void touchMoved(float x, float y, int id = 0) { events().touchMoved(id, {x, 640.0f - y}); }
    void touchEnded(float x, float y, int id = 0) { events().touchEnded(id, {x, 640.0f - y}); }

    engine::Scene* scene = nullptr;
};
