// The scene kit every screen follows: its touch gate, the dispatcher switch
// that every new layer turns back on, and the press effect.
#include <gtest/gtest.h>

#include "engine/actions/Action.h"
#include "game/frame/Helpers.h"
#include "game/frame/SceneKit.h"
#include "tests/support/EngineTest.h"

using namespace engine;

namespace {

// A minimal class on the kit: a full-screen layer that counts its touches.
class Probe : public SceneClass<Probe> {
public:
    static constexpr std::string_view kClassName = "Probe";
    int touches = 0;
    bool swallow = false;

protected:
    bool swallowsTouches() const override { return swallow; }
    bool initContent() override { return true; }
    bool onTouchBegan(Touch& t) override
    {
        ++touches;
        return KitLayer::onTouchBegan(t);
    }
};

class KitTest : public EngineTest {
protected:
    Probe* addProbe()
    {
        Probe* p = Probe::create();
        scene->addChild(p);
        return p;
    }
    void tap()
    {
        touchBegan(100, 100);
        touchEnded(100, 100);
    }
};

}  // namespace

TEST_F(KitTest, TouchMethodWithTenWithinTheFirstDelayKeepsTouchesOffForTenSeconds)
{
    Probe* p = addProbe();
    p->Touch_Method(0.4f);
    advance(0.2);
    p->Touch_Method(10.0f);
    advance(0.5);
    tap();
    advance(9.4);
    tap();
    EXPECT_EQ(p->touches, 0) << "the first re-enable was replaced";
    advance(0.2);
    tap();
    EXPECT_EQ(p->touches, 1);
}

TEST_F(KitTest, EveryNewLayerSwitchesInputBackOnForTheWholeApp)
{
    events().setEnabled(false);  // as the main menu's play button does
    Probe* p = addProbe();
    tap();
    EXPECT_EQ(p->touches, 1);
}

TEST_F(KitTest, BackKeyListenerComesOnOneSecondAfterCreation)
{
    Probe* p = addProbe();
    advance(1.0 - 1.0 / 60);
    EXPECT_FALSE(p->keyListener->isEnabled());
    advance(1.0 / 60);
    EXPECT_TRUE(p->keyListener->isEnabled());
}

TEST_F(KitTest, TouchLocationIsInTheLayersOwnSpace)
{
    Probe* p = addProbe();
    p->setPosition(350, 0);  // as the prize list starts
    touchBegan(400, 100);
    EXPECT_EQ(p->touchLocation, Vec2(50, 100));
}

TEST_F(KitTest, TapEffectStopsWhatTheNodeWasDoingAndPulsesFromItsCurrentScale)
{
    Node* n = Node::create();
    scene->addChild(n);
    n->runAction(act::moveTo(5.0, {500, 0}));
    n->setScale(0.5f);
    TapEffect(n);
    advance(0.2);
    EXPECT_FLOAT_EQ(n->getScaleX(), 1.1f);
    const float x = n->getPosition().x;
    advance(0.2);
    EXPECT_FLOAT_EQ(n->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(n->getPosition().x, x) << "the move was stopped";
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(KitTest, ClosingPopupStillCoversTheScreenBelow)
{
    Probe* screen = addProbe();
    Probe* popup = Probe::create();
    popup->swallow = true;
    popup->touchListener->setSwallowTouches(true);
    screen->addChild(popup, 100);
    popup->Touch_Method(10.0f);  // what a popup does when a button closes it
    tap();
    EXPECT_EQ(popup->touches, 0) << "its buttons are off";
    EXPECT_EQ(screen->touches, 0) << "and nothing gets through to the screen";
    popup->removeFromParent(true);
    tap();
    EXPECT_EQ(screen->touches, 1);
}
