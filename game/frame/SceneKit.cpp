/*
 * Sets up a layer's input and then its content: init() registers a key and a touch listener and
 * finishes with the subclass's initContent(). Touches pass a gate that either disables the
 * listener or, in a layer that swallows touches, leaves it claiming them without calling the began
 * hook. Touch_Method() closes the gate and schedules its reopening.
 */
#include "game/frame/SceneKit.h"

#include "engine/core/Log.h"

using namespace engine;

bool KitLayer::init()
{
    createKeyListener();
    // Back stays without effect for the layer's first second, until the scheduled call below.
    keyListener->setEnabled(false);
    Director::instance().scheduler().scheduleOnce(this, "EnabledKeyBack", 1.0, [this] { EnabledKeyBack(); });
    createTouchListener(false);
    // Every new screen or popup switches input back on for the whole app.
    Director::instance().eventDispatcher().setEnabled(true);
    if (swallowsTouches()) touchListener->setSwallowTouches(true);
    return initContent();
}

void KitLayer::createKeyListener()
{
    keyListener = KeyListener::create();
    keyListener->onKeyReleased = [this](KeyCode key) { onKeyReleased(key); };
    Director::instance().eventDispatcher().addListenerWithSceneGraphPriority(keyListener, this);
}

void KitLayer::createTouchListener(bool bindCancelled)
{
    touchListener = TouchListener::create();
    touchListener->onTouchBegan = [this](Touch& t) {
        // The closed gate holds back only the began hook: the touch is claimed, so its moved and
        // ended hooks still run.
        if (!gateOpen_) {
            updateTouchLocation(t);
            return true;  // a closing popup still covers the screen below
        }
        return onTouchBegan(t);
    };
    touchListener->onTouchMoved = [this](Touch& t) { onTouchMoved(t); };
    touchListener->onTouchEnded = [this](Touch& t) { onTouchEnded(t); };
    if (bindCancelled) {
        touchListener->onTouchCancelled = [](Touch&) { engine::log("touch cancelled"); };
    }
    Director::instance().eventDispatcher().addListenerWithSceneGraphPriority(touchListener, this);
}

void KitLayer::TouchOn()
{
    gateOpen_ = true;
    if (touchListener) touchListener->setEnabled(true);
}

void KitLayer::TouchOff()
{
    if (swallowsTouches()) {
        gateOpen_ = false;
        return;
    }
    if (touchListener) touchListener->setEnabled(false);
}

bool KitLayer::touchGateOpen() const { return gateOpen_ && touchListener != nullptr && touchListener->isEnabled(); }

void KitLayer::Touch_Method(float seconds)
{
    TouchOff();
    Scheduler& s = Director::instance().scheduler();
    // The newest wait counts: 10 s asked for during a 0.4 s wait reopens the gate after 10 s, not
    // after 0.4 s.
    s.unschedule(this, kTouchOnKey);
    s.scheduleOnce(this, kTouchOnKey, seconds, [this] { TouchOn(); });
}

void KitLayer::EnabledKeyBack()
{
    if (keyListener) keyListener->setEnabled(true);
}

void KitLayer::DisableKeyBack()
{
    if (keyListener) keyListener->setEnabled(false);
}

void KitLayer::updateTouchLocation(const Touch& touch)
{
    // The field passes through view, GL and layer coordinates in turn. The last step lets buttons
    // be hit where they are drawn even while the layer itself is moving, as ExitPopup does.
    touchLocation = touch.getLocationInView();
    touchLocation = Director::instance().convertToGL(touchLocation);
    touchLocation = convertToNodeSpace(touchLocation);
}

bool KitLayer::onTouchBegan(Touch& touch)
{
    updateTouchLocation(touch);
    return true;
}

void KitLayer::onTouchMoved(Touch& touch) { updateTouchLocation(touch); }

void KitLayer::onTouchEnded(Touch& touch)
{
    updateTouchLocation(touch);
    engine::log("Vec2(%.0f,%.0f)", static_cast<double>(touchLocation.x), static_cast<double>(touchLocation.y));
}
