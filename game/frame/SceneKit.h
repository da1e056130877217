#pragma once
// The skeleton every screen and popup class follows: creation, the scene
// wrapper, the touch and back-key gates, and the default touch hooks. Each
// class states only how it differs.

#include <new>
#include <string_view>

#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Node.h"

class KitLayer : public engine::Layer {
public:
    // The last touch position, in this layer's coordinates.
    engine::Vec2 touchLocation;
    engine::KeyListener* keyListener = nullptr;
    engine::TouchListener* touchListener = nullptr;

    // The touch gate: the layer's touch listener on or off. A popup's gate
    // only closes its own buttons: while it is closed the popup still takes
    // every touch, so that nothing reaches the screen below it.
    virtual void TouchOn();
    virtual void TouchOff();
    [[nodiscard]] bool touchGateOpen() const;
    // Touches off now, and on again after `seconds`; a second call replaces
    // the pending re-enable.
    virtual void Touch_Method(float seconds);
    // The back-key gate.
    void EnabledKeyBack();
    void DisableKeyBack();

protected:
    KitLayer() = default;

    // The creation hook: listeners, then the class's own content.
    virtual bool init();
    virtual bool swallowsTouches() const { return false; }
    // Background node and the class's own content; false fails creation.
    virtual bool initContent() = 0;

    // Touch hooks; the defaults claim the touch and log where it ended.
    virtual bool onTouchBegan(engine::Touch& touch);
    virtual void onTouchMoved(engine::Touch& touch);
    virtual void onTouchEnded(engine::Touch& touch);
    virtual void onKeyReleased(engine::KeyCode) {}

    // Converts the touch to this layer's space, writing touchLocation.
    void updateTouchLocation(const engine::Touch& touch);
    void createKeyListener();
    void createTouchListener(bool bindCancelled);
    // The layer's key for its pending TouchOn.
    static constexpr std::string_view kTouchOnKey = "TouchOn";

private:
    bool gateOpen_ = true;
};

// The static side of the kit: create() and createScene() for class T.
template <class T>
class SceneClass : public KitLayer {
public:
    // A ready, auto-released layer, or null when creation failed.
    static T* create()
    {
        T* layer = new (std::nothrow) T();
        if (layer == nullptr) return nullptr;
        if (!static_cast<SceneClass<T>*>(layer)->init()) {
            layer->cleanup();  // drops the schedules and listeners init made
            layer->release();
            return nullptr;
        }
        layer->autorelease();
        return layer;
    }

    // A new scene holding a new layer of this class at z-order 0.
    static engine::Scene* createScene()
    {
        engine::Scene* scene = engine::Scene::create();
        if (T* layer = create()) scene->addChild(layer, 0);
        return scene;
    }

    [[nodiscard]] std::string_view gameClassName() const override { return T::kClassName; }
};
