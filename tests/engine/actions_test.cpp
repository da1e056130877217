// Action timing: exact durations, leftover time carried through sequences,
// easing end points, and nodes that remove themselves from their own actions.
#include <gtest/gtest.h>

#include "engine/actions/Action.h"
#include "engine/scene/Sprite.h"
#include "tests/support/EngineTest.h"

using namespace engine;

class ActionsTest : public EngineTest {};

TEST_F(ActionsTest, MoveCompletesInTheFrameItsDurationIsReached)
{
    Node* n = Node::create();
    scene->addChild(n);
    n->runAction(act::moveTo(0.5, {100, 50}));
    // 0.5 s is 30 frames: this stops after 29, and the next advance must both reach the target and
    // drop the action.
    advance(0.5 - 1.0 / 60);
    EXPECT_LT(n->getPosition().x, 100.0f);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    advance(1.0 / 60);
    EXPECT_EQ(n->getPosition(), Vec2(100, 50));
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, SequenceCarriesLeftoverTimeSoLongChainsDoNotDrift)
{
    // 60 steps of 0.05 s (3 frames each... but not aligned to frames when
    // mixed with 0.025 s steps): the callback must come at exactly 3.0 s.
    Node* n = Node::create();
    scene->addChild(n);
    double firedAt = -1;
    double clock = 0;
    std::vector<ActionPtr> steps;
    // Twenty delays of 0.1 s (6 frames) and twenty of 0.05 s (3 frames) make 180 frames, or 3.0 s.
    // A single frame lost between steps would miss the tolerance by far.
    for (int i = 0; i < 40; ++i) steps.push_back(act::delay(i % 2 ? 0.05 : 0.1));
    steps.push_back(act::call([&] { firedAt = clock; }));
    n->runAction(act::sequence(std::move(steps)));
    for (int f = 1; f <= 240 && firedAt < 0; ++f) {
        // Set before the update so the callback reads its own frame's time, and computed from the
        // frame number so that rounding does not build up.
        clock = f / 60.0;
        Director::instance().update(1.0 / 60.0);
    }
    EXPECT_NEAR(firedAt, 3.0, 1e-9);
}

TEST_F(ActionsTest, RepeatRunsItsInnerActionExactlyNTimes)
{
    Node* n = Node::create();
    scene->addChild(n);
    int calls = 0;
    n->runAction(act::repeat(act::seq(act::delay(0.2), act::call([&] { ++calls; })), 4));
    advance(0.8);
    EXPECT_EQ(calls, 4);
    // Time enough for five more rounds of 0.2 s, had the repeat not ended after its fourth.
    advance(1.0);
    EXPECT_EQ(calls, 4);
}

TEST_F(ActionsTest, BackOutOvershootsAndEndsOnTheTarget)
{
    EXPECT_FLOAT_EQ(backOutCurve(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(backOutCurve(1.0f), 1.0f);
    float peak = 0;
    for (int i = 0; i <= 100; ++i) peak = std::max(peak, backOutCurve(i / 100.0f));
    EXPECT_NEAR(peak, 1.1, 0.01);  // the standard overshoot of 1.70158 peaks ~10 %

    Node* n = Node::create();
    scene->addChild(n);
    n->setPosition(0, 0);
    n->runAction(act::backOut(act::moveBy(0.5, {0, -500})));
    float lowest = 0;
    // One frame at a time, so that the overshoot, to about -550, is seen before the node settles
    // at -500 on frame 30.
    for (int f = 0; f < 30; ++f) {
        advance(1.0 / 60);
        lowest = std::min(lowest, n->getPosition().y);
    }
    EXPECT_LT(lowest, -500.0f);
    EXPECT_FLOAT_EQ(n->getPosition().y, -500.0f);
}

TEST_F(ActionsTest, NodeRemovingItselfFromItsOwnCallbackStaysAliveUntilTheActionReturns)
{
    Node* n = Node::create();
    scene->addChild(n);
    bool after = false;
    // This drops the scene's hold on n while n's own sequence is still running, so the checks
    // below look at the scene and never at n.
    n->runAction(act::seq(act::delay(0.1), act::call([n] { n->removeFromParent(true); }),
                          act::call([&] { after = true; })));
    advance(0.2);
    EXPECT_TRUE(scene->getChildren().empty());
    EXPECT_FALSE(after) << "clean-up stops the rest of the sequence";
}

TEST_F(ActionsTest, RemoveSelfEndsTheNodeAndStopsItsOtherActions)
{
    Node* n = Node::create();
    scene->addChild(n);
    int ticks = 0;
    n->runAction(act::repeatForever(act::seq(act::delay(0.1), act::call([&] { ++ticks; }))));
    n->runAction(act::seq(act::delay(0.35), act::removeSelf()));
    advance(1.0);
    EXPECT_TRUE(scene->getChildren().empty());
    // Ticks fall at 0.1, 0.2 and 0.3 s; the removal at 0.35 s comes before the fourth.
    EXPECT_EQ(ticks, 3);
}

TEST_F(ActionsTest, StopAllActionsInsideACallbackCancelsTheRunningSequence)
{
    Node* n = Node::create();
    scene->addChild(n);
    int later = 0;
    // Neither call takes any time, so without the stop both would run in the same update.
    n->runAction(act::seq(act::call([n] { n->stopAllActions(); }), act::call([&] { ++later; })));
    advance(0.1);
    EXPECT_EQ(later, 0);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, FrameAnimationShowsEachFrameForItsDelay)
{
    Sprite* s = Sprite::create();
    scene->addChild(s);
    s->runAction(act::repeatForever(act::animate({"a.png", "b.png", "c.png", "d.png"}, 0.3)));
    std::vector<std::string> seen;
    // Looks before each advance: the first look finds the empty image name, and look f comes after
    // f frames. At 18 frames an image, b returns at frame 90, the last look.
    for (int f = 0; f <= 90; ++f) {
        if (seen.empty() || seen.back() != s->getImage()) seen.push_back(s->getImage());
        advance(1.0 / 60);
    }
    // 1.5 s: a b c d a b (b from 1.5 s on)
    EXPECT_EQ(seen, (std::vector<std::string>{"", "a.png", "b.png", "c.png", "d.png", "a.png", "b.png"}));
}

TEST_F(ActionsTest, ActionsOfANodeOutsideTheRunningSceneWaitUntilItEnters)
{
    Node* n = Node::create();
    // No parent holds n during the first advance, so the test keeps its own reference until the
    // release at the end.
    n->retain();
    n->runAction(act::moveTo(0.5, {10, 0}));
    advance(1.0);
    EXPECT_EQ(n->getPosition().x, 0.0f);
    scene->addChild(n);
    // Had the second spent outside the scene counted, the move would have been over before n
    // entered; it still needs its full 0.5 s here.
    advance(0.5);
    EXPECT_EQ(n->getPosition().x, 10.0f);
    n->release();
}

TEST_F(ActionsTest, ActionStartedInsideAnUpdateBeginsCountingWithTheNextOne)
{
    // A one-second tick chain started from a schedule: each tick lands on a
    // whole second after the schedule, never a frame early.
    Node* n = Node::create();
    scene->addChild(n);
    std::vector<int> tickFrames;
    int frame = 0;
    // The function captures itself by reference to start the next round, so it must outlive the
    // updates below. The size check ends the chain after four ticks.
    std::function<void()> tick = [&] {
        tickFrames.push_back(frame);
        if (tickFrames.size() < 4) n->runAction(act::seq(act::delay(1.0), act::call(tick)));
    };
    Director::instance().scheduler().scheduleOnce(n, "start", 0.5, tick);
    for (frame = 1; frame <= 300; ++frame) Director::instance().update(1.0 / 60);
    // 0.5 s is frame 30, and each further second adds 60. If a new action also counted the update
    // that started it, the second tick would come at 89.
    EXPECT_EQ(tickFrames, (std::vector<int>{30, 90, 150, 210}));
}
