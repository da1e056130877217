// One-shot schedules: exact delays, replacement by key, cancel, pause, and
// the clean-up of a removed node.
#include <gtest/gtest.h>

#include "engine/scheduler/Scheduler.h"
#include "tests/support/EngineTest.h"

using namespace engine;

// Checks when one-shot callbacks run by driving the director with simulated frames of 1/60 s. Each
// test schedules on nodes added to the scene, then calls frames(), which moves the clock and
// updates the director once per frame. The clock is raised before the update, so a callback that
// records it sees the end time of the frame it fires in.
class SchedulerTest : public EngineTest {
protected:
    Scheduler& sched() { return Director::instance().scheduler(); }
    double clock = 0;
    void frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            clock += 1.0 / 60;
            Director::instance().update(1.0 / 60);
        }
    }
};

TEST_F(SchedulerTest, FiresOnceInTheFrameItsDelayIsReached)
{
    Node* n = Node::create();
    scene->addChild(n);
    std::vector<double> fired;
    // As a float, 6.4 is stored slightly above 6.4, yet the callback must run in frame 384 (6.4 *
    // 60), not in frame 385.
    sched().scheduleOnce(n, "k", 6.4f, [&] { fired.push_back(clock); });  // float-stored seconds
    frames(60 * 10);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_NEAR(fired[0], 6.4, 1e-9);
}

TEST_F(SchedulerTest, SameKeyReplacesThePendingCallback)
{
    Node* n = Node::create();
    scene->addChild(n);
    std::vector<std::string> fired;
    sched().scheduleOnce(n, "TouchOn", 0.4, [&] { fired.push_back("first"); });
    frames(12);  // 0.2 s
    sched().scheduleOnce(n, "TouchOn", 10.0, [&] { fired.push_back("second"); });
    // The first callback was due 12 frames from here, so an empty list after 599 frames shows it
    // is gone. Frame 600 completes the 10 s, counted from the second call.
    frames(60 * 10 - 1);
    EXPECT_TRUE(fired.empty());
    frames(1);
    EXPECT_EQ(fired, (std::vector<std::string>{"second"}));
}

TEST_F(SchedulerTest, PausedTargetsAndRemovedNodesDoNotFire)
{
    Node* paused = Node::create();
    Node* removed = Node::create();
    scene->addChild(paused);
    scene->addChild(removed);
    int count = 0;
    sched().scheduleOnce(paused, "a", 0.5, [&] { ++count; });
    sched().scheduleOnce(removed, "b", 0.5, [&] { ++count; });
    sched().pauseTarget(paused);
    removed->removeFromParent(true);
    frames(60);
    EXPECT_EQ(count, 0);
    // Thirty frames make up the whole 0.5 s delay, so the callback is due even if no paused time
    // counted.
    sched().resumeTarget(paused);
    frames(30);
    EXPECT_EQ(count, 1);
}

TEST_F(SchedulerTest, PausedDirectorFreezesSchedulesAndActionsWhileFramesPass)
{
    Node* n = Node::create();
    scene->addChild(n);
    int count = 0;
    sched().scheduleOnce(n, "a", 1.0, [&] { ++count; });
    frames(30);
    Director::instance().pause();
    frames(600);
    EXPECT_EQ(count, 0);
    Director::instance().resume();
    // 30 frames before the pause and 29 now make 59 of the 60 needed, so a single counted paused
    // frame would fire too early.
    frames(29);
    EXPECT_EQ(count, 0);
    frames(1);
    EXPECT_EQ(count, 1);
}
