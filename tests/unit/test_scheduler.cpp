// Timers keyed by their callback: first-call times, elapsed arguments, re-arming, stopping by
// name, pause, and callbacks that change the schedule while it runs.
#include <gtest/gtest.h>

#include <vector>

#include "engine/director.h"
#include "engine/scheduler.h"
#include "support/engine_fixture.h"

using namespace engine;

namespace {

// Checks on which frames timers fire, using a node that logs its callbacks. Tests arm timers on a
// Ticker, through the node or directly on the scheduler, run frames at 60 a second and read the
// log. Each Call pairs the director's frame count with the elapsed argument, so both timing and
// reported time can be checked. Some callbacks stop, arm or remove things themselves, which
// changes the schedule during the walk over it.
struct Call {
    uint64_t frame;
    float elapsed;
};

// Callbacks only record or change the schedule; the checks stay in the tests. Counters are public,
// so a test can read them after the node has left the scene, provided it still holds a reference.
class Ticker : public Node {
public:
    static Ticker* create() { return createObject<Ticker>(); }
    void tick(float dt) { calls.push_back({Director::getInstance()->getTotalFrames(), dt}); }
    void other(float dt) { otherCalls.push_back({Director::getInstance()->getTotalFrames(), dt}); }
    void stopSelf(float) {
        ++selfStops;
        unschedule(&Ticker::stopSelf);
    }
    void armOther(float) {
        ++armCalls;
        schedule(&Ticker::other, 0.5f);
    }
    void removeSelf(float) {
        ++removes;
        removeFromParentAndCleanup(true);
    }
    void update(float dt) override { updates.push_back(dt); }
    std::vector<Call> calls, otherCalls;
    std::vector<float> updates;
    int selfStops = 0, armCalls = 0, removes = 0;
};

class SchedulerTest : public jstest::EngineTest {
protected:
    Ticker* addTicker() {
        Ticker* t = Ticker::create();
        scene_->addChild(t);
        return t;
    }
    uint64_t now() const { return Director::getInstance()->getTotalFrames(); }
};

// repeat counts the calls after the first, so 2 gives three calls in all. With a delay the first
// call comes after the delay, otherwise after one interval.
struct TimerCase {
    const char* name;
    float interval;
    unsigned repeat;
    float delay;
    int runFrames;
    std::vector<int> callOffsets;  // frames after arming at which calls happen (1 = next frame)
};

TEST_F(SchedulerTest, TimersFireOnTheFramesTheirTimesSay) {
    // Offsets are seconds times 60: a 0.5 s delay and then 1 s intervals give 30, 90 and 150. Each
    // run goes on past the last expected call or ends on it, so surplus calls would show in the
    // count.
    const std::vector<TimerCase> cases = {
        {"every 3 s", 3.0f, kRepeatForever, 0, 400, {180, 360}},
        {"every 2.5 s", 2.5f, kRepeatForever, 0, 300, {150, 300}},
        {"every 0.3 s", 0.3f, kRepeatForever, 0, 40, {18, 36}},
        {"once after 1 s", 0, 0, 1.0f, 200, {60}},
        {"once after 0.5 s", 0, 0, 0.5f, 200, {30}},
        {"twice more after a delay", 1.0f, 2, 0.5f, 400, {30, 90, 150}},
        {"every frame", 1.0f / 60.0f, kRepeatForever, 0, 3, {1, 2, 3}},
    };
    for (const TimerCase& c : cases) {
        SCOPED_TRACE(c.name);
        Ticker* t = addTicker();
        const uint64_t armed = now();
        t->schedule(&Ticker::tick, c.interval, c.repeat, c.delay);
        frames(c.runFrames);
        ASSERT_EQ(t->calls.size(), c.callOffsets.size());
        for (std::size_t i = 0; i < c.callOffsets.size(); ++i) {
            // The director's count goes up after the callbacks, so a call in the very next frame
            // still reads the armed value; adding 1 makes that offset 1.
            EXPECT_EQ(t->calls[i].frame + 1 - armed, static_cast<uint64_t>(c.callOffsets[i]))
                << "call " << i;
        }
        t->removeFromParent();
    }
}

TEST_F(SchedulerTest, ElapsedArgumentIsTheTimeSinceThePreviousCall) {
    Ticker* t = addTicker();
    t->schedule(&Ticker::tick, 3.0f);
    // Calls fall on frames 180 and 360. The first measures from arming, the second from the first
    // call.
    frames(361);
    ASSERT_EQ(t->calls.size(), 2u);
    EXPECT_NEAR(t->calls[0].elapsed, 3.0f, 1e-3f);
    EXPECT_NEAR(t->calls[1].elapsed, 3.0f, 1e-3f);
    EXPECT_GE(t->calls[0].elapsed, 3.0f - 1e-3f);
}

TEST_F(SchedulerTest, ArmingAnArmedCallbackOnlyChangesItsInterval) {
    Ticker* t = addTicker();
    t->schedule(&Ticker::tick, 3.0f);
    frames(60);
    t->schedule(&Ticker::tick, 2.0f);  // the elapsed second counts toward the new interval
    frames(60);
    // One second before the change and one after make the new 2 s. A restarted timer would not
    // have fired yet, and a second entry would raise timerCount().
    EXPECT_EQ(t->calls.size(), 1u);
    EXPECT_EQ(Director::getInstance()->getScheduler()->timerCount(), 1u);
}

TEST_F(SchedulerTest, UnschedulingByNameStopsOnlyThatCallback) {
    Ticker* t = addTicker();
    t->schedule(&Ticker::tick, 0.5f);
    t->schedule(&Ticker::other, 0.5f);
    frames(30);
    t->unschedule(&Ticker::tick);
    t->unschedule(&Ticker::stopSelf);  // never armed: nothing happens
    frames(60);
    // tick ran at frame 30 only, while other went on at 30, 60 and 90.
    EXPECT_EQ(t->calls.size(), 1u);
    EXPECT_EQ(t->otherCalls.size(), 3u);
}

TEST_F(SchedulerTest, DirectorPauseStopsTimersAndUpdates) {
    Ticker* t = addTicker();
    t->schedule(&Ticker::tick, 1.0f);
    t->scheduleUpdate();
    frames(30);
    Director::getInstance()->pause();
    // Ten seconds pass while paused. None of it may count: 30 frames before and 30 after make up
    // the single 1 s call.
    frames(600);
    EXPECT_TRUE(t->calls.empty());
    EXPECT_EQ(t->updates.size(), 30u);
    Director::getInstance()->resume();
    frames(30);
    EXPECT_EQ(t->calls.size(), 1u);
}

TEST_F(SchedulerTest, CallbacksThatChangeTheScheduleWhileItRuns) {
    Ticker* t = addTicker();
    // stopSelf is due at frame 6 and would run many more times in 120 frames if stopping itself
    // had no effect.
    t->schedule(&Ticker::stopSelf, 0.1f);
    t->schedule(&Ticker::armOther, 1.0f, 0, 0);
    frames(120);
    EXPECT_EQ(t->selfStops, 1);
    EXPECT_EQ(t->armCalls, 1);
    // Armed during frame 60, it counts from the next frame: calls at 60 + 30 and 60 + 60.
    EXPECT_EQ(t->otherCalls.size(), 2u);
}

TEST_F(SchedulerTest, ANodeRemovedInItsOwnCallbackGoesAfterTheWalk) {
    Ticker* a = addTicker();
    Ticker* b = addTicker();
    // The handles keep both nodes readable after the removal, when the scene no longer holds a.
    Retained<Ticker> keepA(a), keepB(b);
    a->schedule(&Ticker::removeSelf, 0.5f);
    a->schedule(&Ticker::tick, 0.5f);  // armed after removeSelf: cleanup stops it first
    b->schedule(&Ticker::tick, 0.5f);
    // All three timers fall due on frame 30. Removing a must silence its own tick but not make the
    // walk skip b.
    frames(31);
    EXPECT_EQ(a->removes, 1);
    EXPECT_TRUE(a->calls.empty());
    EXPECT_EQ(b->calls.size(), 1u);
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(a->referenceCount(), 1u);  // only our handle is left
}

TEST_F(SchedulerTest, TimersOfANodeOutsideTheTreeWaitUntilItEnters) {
    // No parent holds the node yet, so the handle has to keep it alive through the first 60
    // frames.
    Retained<Ticker> t(Ticker::create());
    t->schedule(&Ticker::tick, 0.5f);
    frames(60);
    EXPECT_TRUE(t->calls.empty());
    scene_->addChild(t);
    frames(30);
    // Time off the tree is not saved up: the 0.5 s starts on entry, so 30 frames give one call.
    EXPECT_EQ(t->calls.size(), 1u);
}

TEST_F(SchedulerTest, DirectTimersKeepRunningOffTheTreeAndHoldTheirTarget) {
    Ticker* t = addTicker();
    Scheduler* s = Director::getInstance()->getScheduler();
    s->schedule(t, &Ticker::tick, 1.0f / 60.0f);
    t->removeFromParentAndCleanup(true);  // cleanup ends only the node's own timers
    frames(5);
    EXPECT_EQ(t->calls.size(), 5u);
    EXPECT_EQ(t->referenceCount(), 1u);  // the scheduler keeps it alive
    // Has to be the last use of t, since this drops the one reference left.
    s->unschedule(t, &Ticker::tick);     // and lets it go
}

}  // namespace
