// The one frame clock every host runs through, and the host loop around it: a stall is clamped,
// the time away in the background is never played, a resize or a paused director changes no
// step, and the headless clock is fixed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/director.h"
#include "engine/glview.h"
#include "engine/host/frame_clock.h"
#include "engine/host/platform.h"
#include "engine/layer.h"

using namespace engine;

namespace {

constexpr double kInterval = 1.0 / 60.0;

// A host whose clock the test sets.
class TestPlatform : public Platform {
public:
    Size viewSize() const override { return Size(1280, 720); }
    Renderer* renderer() override { return nullptr; }
    double now() override { return time; }
    // Starts well away from zero, so a first step wrongly measured from time 0 would not look like
    // one interval.
    double time = 100.0;
};

// Stops the frame loop in the background and starts it again, as the game does.
class App : public Application {
public:
    bool applicationDidFinishLaunching() override {
        Director::getInstance()->runWithScene(Scene::create());
        return true;
    }
    void applicationDidEnterBackground() override { Director::getInstance()->stopAnimation(); }
    void applicationWillEnterForeground() override { Director::getInstance()->startAnimation(); }
};

// What happens before a frame: the time that passes, and what the host reports.
enum class Before { Nothing, Background, Foreground, Resize, Pause, Resume };

// The time passes first, then the event is reported, then the loop is asked for a frame. The step
// is not looked at on a turn where no frame runs.
struct Turn {
    double seconds;  // time passed before this turn
    Before event;
    bool runs;   // a frame runs on this turn
    float step;  // its step
};

struct ClockCase {
    const char* name;
    std::vector<Turn> turns;
};

// The test framework finds this function by the namespace of its argument, so it has to stay in
// the same one as ClockCase. It makes failures show the case's name.
void PrintTo(const ClockCase& c, std::ostream* out) {
    *out << c.name;
}

class FrameClockCases : public ::testing::TestWithParam<ClockCase> {
protected:
    // The director is shared by the whole test program. Resetting it here also works after a
    // failed ASSERT has left the test early.
    void TearDown() override { Director::getInstance()->reset(); }
};

TEST_P(FrameClockCases, EveryTurnStepsAsTheRuleSays) {
    Director::getInstance()->reset();
    TestPlatform platform;
    HostLoop loop(platform);
    App app;
    ASSERT_TRUE(loop.start(app));
    for (std::size_t i = 0; i < GetParam().turns.size(); ++i) {
        const Turn& turn = GetParam().turns[i];
        SCOPED_TRACE("turn " + std::to_string(i));
        platform.time += turn.seconds;
        switch (turn.event) {
            case Before::Background:
                loop.enterBackground();
                break;
            case Before::Foreground:
                loop.enterForeground();
                break;
            case Before::Resize:
                loop.resize(800, 600);
                break;
            case Before::Pause:
                Director::getInstance()->pause();
                break;
            case Before::Resume:
                Director::getInstance()->resume();
                break;
            case Before::Nothing:
                break;
        }
        const uint64_t before = loop.framesRun();
        // True means that the host should carry on, not that a frame ran: in the background the
        // call still returns true while framesRun stays the same.
        ASSERT_TRUE(loop.frame());
        EXPECT_EQ(loop.framesRun() - before, turn.runs ? 1u : 0u);
        if (turn.runs) {
            EXPECT_FLOAT_EQ(loop.lastStep(), turn.step);
        }
    }
}

const float kOne = static_cast<float>(kInterval);
const float kLongest = static_cast<float>(FrameClock::kLongestStep);

// In the background case 0.01 + 2 + 3 = 5.01 seconds pass between two frames, yet the first one
// back steps a single interval and the next measures 0.02 again. Tests are numbered by their index
// because the case names contain spaces and commas, which test names may not.
INSTANTIATE_TEST_SUITE_P(
    Rule, FrameClockCases,
    ::testing::Values(
        ClockCase{"first frame steps one interval, then the measured time",
                  {{5.0, Before::Nothing, true, kOne}, {0.02, Before::Nothing, true, 0.02f}}},
        ClockCase{"a stall is clamped",
                  {{0, Before::Nothing, true, kOne},
                   {0.75, Before::Nothing, true, kLongest},
                   {0.03, Before::Nothing, true, 0.03f}}},
        ClockCase{"background and back: nothing runs away, the time away is not played",
                  {{0, Before::Nothing, true, kOne},
                   {0.01, Before::Background, false, 0},
                   {2.0, Before::Nothing, false, 0},
                   {3.0, Before::Foreground, true, kOne},
                   {0.02, Before::Nothing, true, 0.02f}}},
        ClockCase{"a resize changes no step",
                  {{0, Before::Nothing, true, kOne}, {0.025, Before::Resize, true, 0.025f}}},
        ClockCase{"a paused director still takes measured steps (its timers wait)",
                  {{0, Before::Nothing, true, kOne},
                   {0.02, Before::Pause, true, 0.02f},
                   {0.5, Before::Resume, true, kLongest}}}),
    [](const ::testing::TestParamInfo<ClockCase>& param) { return std::to_string(param.index); });

// The times passed in jump from 0 to 50 and back to 49, with a restart in between, and none of it
// may change the step.
TEST(FrameClock, AFixedClockStepsTheSameWhateverTheTime) {
    FrameClock clock = FrameClock::fixed(kInterval);
    EXPECT_FLOAT_EQ(clock.step(0, kInterval), kOne);
    EXPECT_FLOAT_EQ(clock.step(50, kInterval), kOne);
    clock.restart();
    EXPECT_FLOAT_EQ(clock.step(49, kInterval), kOne);
}

TEST(FrameClock, AClockThatGoesBackwardsStepsNothing) {
    FrameClock clock;
    // The first step sets the reference time 10. The next time, 9, would give a difference of -1,
    // which must come out as 0 rather than as a negative step.
    clock.step(10, kInterval);
    EXPECT_FLOAT_EQ(clock.step(9, kInterval), 0.0f);
}

TEST(HostLoop, AClosingPlatformOrAnEndingGameEndsTheLoopBeforeAFrame) {
    Director::getInstance()->reset();
    struct Closing : TestPlatform {
        bool closing() const override { return closed; }
        bool closed = false;
    } platform;
    HostLoop loop(platform);
    App app;
    ASSERT_TRUE(loop.start(app));
    EXPECT_TRUE(loop.frame());
    platform.closed = true;
    EXPECT_FALSE(loop.frame());
    // Opened again so that the next refusal can come from the director's end() alone. Of the three
    // calls to frame() just the first may count, hence framesRun of 1.
    platform.closed = false;
    Director::getInstance()->end();
    EXPECT_FALSE(loop.frame());
    EXPECT_EQ(loop.framesRun(), 1u);
    // This test has no fixture to clean up after it, and the ended state would otherwise stay in
    // the shared director for the tests that follow.
    Director::getInstance()->reset();
}

}  // namespace
