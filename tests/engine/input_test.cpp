// Touch and key delivery: topmost first by z and adding order, swallowing,
// moved/ended to the listeners that claimed the touch, the global switch,
// and listeners of nodes that left the scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/EventDispatcher.h"
#include "tests/support/EngineTest.h"

using namespace engine;

class InputTest : public EngineTest {
protected:
    // A full-screen node whose listener records what it gets under `name`.
    Node* addRecorder(Node* parent, const std::string& name, int z, bool swallow, bool claim = true)
    {
        Node* n = Node::create();
        n->setContentSize({1136, 640});
        parent->addChild(n, z);
        TouchListener* l = TouchListener::create();
        l->setSwallowTouches(swallow);
        l->onTouchBegan = [this, name, claim](Touch&) {
            log.push_back(name + ":began");
            return claim;
        };
        l->onTouchMoved = [this, name](Touch&) { log.push_back(name + ":moved"); };
        l->onTouchEnded = [this, name](Touch&) { log.push_back(name + ":ended"); };
        events().addListenerWithSceneGraphPriority(l, n);
        listeners[name] = l;
        return n;
    }
    std::vector<std::string> log;
    std::map<std::string, TouchListener*> listeners;
};

TEST_F(InputTest, TopmostDrawnNodeIsAskedFirstByZThenAddingOrder)
{
    addRecorder(scene, "low", 0, false);
    addRecorder(scene, "high", 5, false);
    addRecorder(scene, "later", 0, false);  // same z as "low", added after: drawn above it
    Node* parent = addRecorder(scene, "parent", 1, false);
    addRecorder(parent, "child", 0, false);  // drawn over its parent
    touchBegan(10, 10);
    EXPECT_EQ(log, (std::vector<std::string>{"high:began", "child:began", "parent:began", "later:began", "low:began"}));
}

TEST_F(InputTest, SwallowingListenerThatClaimsHidesTheTouchFromEveryoneBelow)
{
    addRecorder(scene, "below", 0, false);
    addRecorder(scene, "popup", 100, true);
    touchBegan(10, 10);
    touchMoved(20, 20);
    touchEnded(20, 20);
    EXPECT_EQ(log, (std::vector<std::string>{"popup:began", "popup:moved", "popup:ended"}));
}

TEST_F(InputTest, SwallowingListenerThatDeclinesLetsTheTouchThrough)
{
    addRecorder(scene, "below", 0, false);
    addRecorder(scene, "popup", 100, true, false);
    touchBegan(10, 10);
    touchEnded(10, 10);
    EXPECT_EQ(log, (std::vector<std::string>{"popup:began", "below:began", "below:ended"}));
}

TEST_F(InputTest, MovedAndEndedGoOnlyToListenersThatClaimedTheTouch)
{
    addRecorder(scene, "claims", 0, false, true);
    addRecorder(scene, "declines", 1, false, false);
    touchBegan(10, 10);
    touchMoved(11, 11);
    touchEnded(11, 11);
    EXPECT_EQ(log, (std::vector<std::string>{"declines:began", "claims:began", "claims:moved", "claims:ended"}));
}

TEST_F(InputTest, DisabledListenersAndTheGlobalSwitchReceiveNothing)
{
    addRecorder(scene, "a", 0, false);
    listeners["a"]->setEnabled(false);
    touchBegan(1, 1);
    EXPECT_TRUE(log.empty());
    listeners["a"]->setEnabled(true);
    events().setEnabled(false);
    touchBegan(1, 1);
    events().keyReleased(KeyCode::Back);
    EXPECT_TRUE(log.empty());
    events().setEnabled(true);
    touchBegan(1, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"a:began"}));
}

TEST_F(InputTest, ListenersOfRemovedNodesAndNodesOutsideTheSceneGetNothing)
{
    Node* gone = addRecorder(scene, "gone", 0, false);
    Node* parked = Node::create();  // never added to the running scene
    parked->retain();
    addRecorder(parked, "parked", 0, false);
    gone->removeFromParent(true);
    touchBegan(1, 1);
    EXPECT_TRUE(log.empty());
    parked->release();
}

TEST_F(InputTest, ListenerRemovedWhileItHoldsATouchGetsNoEnded)
{
    Node* n = addRecorder(scene, "a", 0, false);
    touchBegan(1, 1);
    n->removeFromParent(true);
    touchEnded(1, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"a:began"}));
}

TEST_F(InputTest, NoInputReachesAnyListenerDuringASceneFade)
{
    Scene* next = Scene::create();
    addRecorder(next, "next", 0, false);
    Director::instance().replaceScene(next, 1.0f);
    touchBegan(1, 1);
    events().keyReleased(KeyCode::Back);
    EXPECT_TRUE(log.empty());
    advance(1.0);
    touchBegan(1, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"next:began"}));
}

// The one hit rule every button of the game goes by: the bounding box with
// its edges, and nothing at all for a node scaled to 0 on either axis, even
// where its box still has an area (turned) or is a point on the touch.
struct HitCase {
    const char* name;
    float scaleX, scaleY, rotation;
    Vec2 point;
    bool hit;
};

void PrintTo(const HitCase& c, std::ostream* os) { *os << c.name; }

class NodeHitTest : public EngineTest, public testing::WithParamInterface<HitCase> {};

TEST_P(NodeHitTest, FollowsTheBoxAndLeavesOutNodesScaledToNothing)
{
    const HitCase& c = GetParam();
    Node* button = Node::create();
    button->setContentSize({100, 50});
    button->setAnchorPoint({0.5f, 0.5f});
    button->setPosition(200, 100);
    button->setScale(c.scaleX, c.scaleY);
    button->setRotation(c.rotation);
    scene->addChild(button);
    EXPECT_EQ(button->hitTest(c.point), c.hit);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NodeHitTest,
    testing::Values(HitCase{"Centre", 1, 1, 0, {200, 100}, true}, HitCase{"Corner", 1, 1, 0, {250, 125}, true},
                    HitCase{"JustOutside", 1, 1, 0, {250.5f, 100}, false},
                    HitCase{"Mirrored", -1, 1, 0, {160, 90}, true}, HitCase{"Tiny", 0.01f, 0.01f, 0, {200, 100}, true},
                    HitCase{"ZeroOnItsPoint", 0, 0, 0, {200, 100}, false},
                    HitCase{"ZeroWidth", 0, 1, 0, {200, 110}, false}, HitCase{"ZeroHeight", 1, 0, 0, {230, 100}, false},
                    HitCase{"ZeroWidthTurned", 0, 1, 45, {205, 105}, false},
                    HitCase{"NegativeZero", -0.0f, 1, 0, {200, 100}, false}),
    [](const auto& p) { return std::string(p.param.name); });
