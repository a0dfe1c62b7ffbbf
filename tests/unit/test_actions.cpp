// Timed actions: positions at start, midpoint and end, easing curves, sequence and spawn timing to
// the frame, rotate-to turning one way, and actions that end their own node.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/actions.h"
#include "engine/actions_instant.h"
#include "engine/director.h"
#include "support/engine_fixture.h"
#include "support/log_expectations.h"

using namespace engine;

namespace {

class ActionTest : public jstest::EngineTest {
protected:
    // Actions advance on nodes in the running scene, so each test node is hung there before it
    // gets one.
    Node* addNode(const Vec2& at = Vec2()) {
        Node* n = Node::create();
        n->setPosition(at);
        scene_->addChild(n);
        return n;
    }
};

// `make` is a factory so that each action is created just before it runs, not when the table is
// built.
struct PathCase {
    const char* name;
    std::function<ActionInterval*()> make;
    Vec2 start;
    // Expected position after 0, 1/4, 1/2 and all of a 1 s action (60 frames).
    Vec2 atQuarter, atHalf, atEnd;
};

// A jump adds a parabola to the straight line: y = start + dy * t + height * 4 * f * (1 - f),
// where f is the fraction of the current hop. For the fruit at t = 1/4 that is 500 - 169.225 + 300
// * 0.75 = 555.775. With two hops, a quarter of the time is already the top of the first one,
// where f = 1/2.
TEST_F(ActionTest, PathsPassThroughTheirFormulaPoints) {
    const std::vector<PathCase> cases = {
        {"move to",
         [] { return MoveTo::create(1.0f, Vec2(100, 40)); },
         {0, 0},
         {25, 10},
         {50, 20},
         {100, 40}},
        {"move by",
         [] { return MoveBy::create(1.0f, Vec2(-40, 80)); },
         {10, 10},
         {0, 30},
         {-10, 50},
         {-30, 90}},
        {"one hop up",
         [] { return JumpTo::create(1.0f, Vec2(100, 0), 50, 1); },
         {0, 0},
         {25, 37.5f},
         {50, 50},
         {100, 0}},
        {"two hops up",
         [] { return JumpTo::create(1.0f, Vec2(100, 0), 500, 2); },
         {0, 0},
         {25, 500},
         {50, 0},
         {100, 0}},
        {"two hops below the line",
         [] { return JumpTo::create(1.0f, Vec2(100, 650), -500, 2); },
         {0, 650},
         {25, 150},
         {50, 650},
         {100, 650}},
        {"straight up and back",
         [] { return JumpTo::create(1.0f, Vec2(883, -100), 211, 1); },
         {883, -100},
         {883, 58.25f},
         {883, 111},
         {883, -100}},
        {"a fruit leaving below the screen's edge",
         [] { return JumpTo::create(1.0f, Vec2(1650.7f, -176.9f), 300, 1); },
         {420.3f, 500},
         {727.9f, 555.775f},
         {1035.5f, 461.55f},
         {1650.7f, -176.9f}},
        {"jump by",
         [] { return JumpBy::create(1.0f, Vec2(100, 20), 40, 1); },
         {0, 0},
         {25, 35},
         {50, 50},
         {100, 20}},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = addNode(c.start);
        n->runAction(c.make());
        frames(15);
        EXPECT_NEAR(n->getPosition().x, c.atQuarter.x, 0.01f);
        EXPECT_NEAR(n->getPosition().y, c.atQuarter.y, 0.01f);
        frames(15);
        EXPECT_NEAR(n->getPosition().x, c.atHalf.x, 0.01f);
        EXPECT_NEAR(n->getPosition().y, c.atHalf.y, 0.01f);
        frames(30);
        // Compared exactly, unlike the points on the way: the last step has to land on the end
        // point without rounding error, and the action must be gone in that same frame.
        EXPECT_EQ(n->getPosition(), c.atEnd) << "ends exactly on its end point";
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
        n->removeFromParent();
    }
}

// `wrap` receives the plain move and returns it eased; the curve changes the progress within the
// second, not its length.
struct EaseCase {
    const char* name;
    std::function<ActionInterval*(ActionInterval*)> wrap;
    float atHalf;  // eased fraction at t = 0.5
};

// Sine in gives 1 - cos(45 degrees), about 0.293, so the node is at 29.3 halfway. Elastic out
// overshoots: 1.015625 puts it at 101.5625, past the target, and it must still come to rest on
// exactly 100.
TEST_F(ActionTest, EaseCurvesAtKnownPoints) {
    const std::vector<EaseCase> cases = {
        {"sine in", [](ActionInterval* a) { return EaseSineIn::create(a); },
         1.0f - std::cos(kPi / 4.0f)},
        {"elastic out", [](ActionInterval* a) { return EaseElasticOut::create(a); }, 1.015625f},
    };
    for (const EaseCase& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = addNode();
        n->runAction(c.wrap(MoveTo::create(1.0f, Vec2(100, 0))));
        frames(30);
        EXPECT_NEAR(n->getPosition().x, 100 * c.atHalf, 0.01f);
        frames(30);
        EXPECT_EQ(n->getPosition().x, 100.0f);
        n->removeFromParent();
    }
}

// At 60 frames a second the parts last 30, 48, 60 and 48 frames, 186 in all. Checking both frame
// 185 and frame 186 catches a sequence that loses or gains a frame where one part hands over to
// the next.
TEST_F(ActionTest, ASequenceEndsOnTheFrameItsDurationsSay) {
    Node* n = addNode(Vec2(0, 510));
    int ended = 0;
    n->runAction(Sequence::create({DelayTime::create(0.5f), MoveTo::create(0.8f, Vec2(0, 0)),
                                   DelayTime::create(1.0f), MoveTo::create(0.8f, Vec2(0, -510)),
                                   CallFunc::create([&] { ++ended; })}));
    frames(30);
    EXPECT_EQ(n->getPosition(), Vec2(0, 510)) << "still waiting at 0.5 s";
    frames(48);
    EXPECT_EQ(n->getPosition(), Vec2(0, 0)) << "first move ends at 1.3 s";
    frames(107);
    EXPECT_EQ(ended, 0) << "frame 185 is before 3.1 s";
    frames(1);
    EXPECT_EQ(ended, 1) << "the call-back runs on frame 186, 3.1 s after the start";
    EXPECT_EQ(n->getPosition(), Vec2(0, -510));
}

// The move is over after 60 frames while the turn is only half done at -180, so the call-back must
// wait for frame 120. The final angle is expected as -360, not wrapped round to 0.
TEST_F(ActionTest, ASpawnLastsAsLongAsItsLongestPart) {
    Node* n = addNode();
    bool after = false;
    n->runAction(Sequence::create(
        {Spawn::create({MoveTo::create(1.0f, Vec2(90, -80)), RotateBy::create(2.0f, -360)}),
         CallFunc::create([&] { after = true; })}));
    frames(60);
    EXPECT_EQ(n->getPosition(), Vec2(90, -80));
    EXPECT_NEAR(n->getRotation(), -180.0f, 0.01f);
    EXPECT_FALSE(after);
    frames(60);
    EXPECT_EQ(n->getRotation(), -360.0f);
    EXPECT_TRUE(after);
}

// Each RotateTo covers 90 degrees in 5 s, so a lap takes 20 s and 45 s covers the jump from 360
// back to a target of 90 twice. That is where a turn the wrong way would show.
TEST_F(ActionTest, RotateToStepsKeepTurningOneWay) {
    for (float sign : {1.0f, -1.0f}) {
        SCOPED_TRACE(sign > 0 ? "clockwise" : "counter-clockwise");
        Node* n = addNode();
        n->runAction(RepeatForever::create(
            Sequence::create({RotateTo::create(5, 90 * sign), RotateTo::create(5, 180 * sign),
                              RotateTo::create(5, 270 * sign), RotateTo::create(5, 360 * sign)})));
        float previous = 0;
        for (int i = 0; i < 60 * 45; ++i) {  // two and a quarter turns
            frames(1);
            // Multiplying by `sign` lets both directions be checked as rising angles, and adding
            // 720 keeps fmod's argument positive for the negative angles that may come up.
            float now = std::fmod(n->getRotation() * sign + 720.0f, 360.0f);
            // Adding 360 before fmod handles the wrap: from 359.8 to 0.1 gives 0.3. A step
            // backwards would come out near 359.7 and fail.
            float step = std::fmod(now - previous + 360.0f, 360.0f);
            ASSERT_NEAR(step, 0.3f, 0.01f) << "frame " << i;  // 18 degrees a second
            previous = now;
        }
        n->removeFromParent();
    }
}

// Each move takes 3 frames and each round 15. The action still has to be running at frame 74, so
// time may not be gained or lost between the rounds.
TEST_F(ActionTest, RepeatRunsItsActionTheGivenNumberOfTimes) {
    Node* n = addNode();
    n->runAction(Repeat::create(
        Sequence::create({MoveTo::create(0.05f, Vec2(5, 0)), MoveTo::create(0.05f, Vec2(-5, 0)),
                          MoveTo::create(0.05f, Vec2(0, 5)), MoveTo::create(0.05f, Vec2(0, -5)),
                          MoveTo::create(0.05f, Vec2(0, 0))}),
        5));
    frames(74);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    frames(1);  // 5 x 0.25 s = 1.25 s = 75 frames
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(n->getPosition(), Vec2(0, 0));
}

// After 6 frames the scaling is halfway through its 0.2 s: 0.1 + 1.1 / 2 = 0.65. It then has to
// hold 1.2 while the longer fade runs on to frame 30. Later, Hide must take effect in the same
// frame in which the fade out ends.
TEST_F(ActionTest, ScaleFadeHideAndShowReachTheirEndStates) {
    Node* n = addNode();
    n->setScale(0.1f);
    n->setOpacity(0);
    n->runAction(Spawn::create({ScaleTo::create(0.2f, 1.2f), FadeIn::create(0.5f)}));
    frames(6);
    EXPECT_NEAR(n->getScale(), 0.65f, 0.01f);
    frames(24);
    EXPECT_EQ(n->getScale(), 1.2f);
    EXPECT_EQ(n->getOpacity(), 255);
    n->runAction(Sequence::create({FadeOut::create(2.0f), Hide::create()}));
    frames(120);
    EXPECT_EQ(n->getOpacity(), 0);
    EXPECT_FALSE(n->isVisible());
    n->runAction(Show::create());
    frames(1);
    EXPECT_TRUE(n->isVisible());
}

TEST_F(ActionTest, StoppingActions) {
    Node* a = addNode();
    Node* b = addNode();
    Action* move = a->runAction(MoveTo::create(1.0f, Vec2(60, 0)));
    Action* turn = a->runAction(RotateBy::create(1.0f, 60));
    turn->setTag(7);
    b->runAction(MoveTo::create(1.0f, Vec2(0, 60)));
    frames(30);
    // Stopped halfway, at x = 30. The turn on the same node and the move on the other one must
    // finish untouched.
    a->stopAction(move);
    frames(30);
    EXPECT_NEAR(a->getPosition().x, 30.0f, 0.01f) << "the stopped move stays where it was";
    EXPECT_EQ(a->getRotation(), 60.0f) << "the other action of the node ran on";
    EXPECT_EQ(b->getPosition(), Vec2(0, 60)) << "actions on other nodes run side by side";
    a->runAction(RotateBy::create(1.0f, 60))->setTag(9);
    a->stopActionByTag(9);
    a->stopActionByTag(12345);  // no such tag: nothing happens
    EXPECT_EQ(a->getNumberOfRunningActions(), 0u);
}

// Target for the member-function call-backs: one removes the node it is given, the other records
// it.
class Remover : public Node {
public:
    static Remover* create() { return createObject<Remover>(); }
    void removeIt(Node* node) {
        ++calls;
        node->removeFromParentAndCleanup(true);
    }
    // `data` must point to a Node, since it is cast back without a check.
    void mark(Node* node, void* data) {
        static_cast<Node*>(data)->setTag(123456);
        seen = node;
    }
    int calls = 0;
    Node* seen = nullptr;
};

// The call-back comes due at frame 6, and the four frames after it give the rest of the sequence a
// chance to run by mistake. The test does not touch `n` after that, as it holds no reference to
// it; the one child left is `owner`.
TEST_F(ActionTest, ACallBackThatRemovesItsOwnNodeEndsTheSequenceSafely) {
    Remover* owner = Remover::create();
    scene_->addChild(owner);
    Node* n = addNode();
    bool after = false;
    n->runAction(
        Sequence::create({DelayTime::create(0.1f), CallFunc::create(owner, &Remover::removeIt),
                          CallFunc::create([&] { after = true; })}));
    frames(10);
    EXPECT_EQ(owner->calls, 1);
    EXPECT_FALSE(after) << "the rest of the sequence died with its node";
    EXPECT_EQ(scene_->getChildrenCount(), 1u);
}

// The same node arrives by two routes: `seen` proves the node argument, the tag proves the data
// pointer.
TEST_F(ActionTest, ACallBackGetsItsNodeAndData) {
    Remover* owner = Remover::create();
    scene_->addChild(owner);
    Node* n = addNode();
    n->runAction(Sequence::create(
        {MoveTo::create(0.1f, Vec2(1, 1)), CallFunc::create(owner, &Remover::mark, n)}));
    frames(6);
    EXPECT_EQ(owner->seen, n);
    EXPECT_EQ(n->getTag(), 123456);
}

TEST_F(ActionTest, CleanupStopsActionsAndTimersButRemovalWithoutItOnlyPauses) {
    Node* kept = addNode();
    // Keeps the node alive while it is off the tree; without this handle the removal could destroy
    // it.
    Retained<Node> hold(kept);
    kept->runAction(MoveTo::create(1.0f, Vec2(60, 0)));
    frames(30);
    // Removed at x = 30 with half the move to go. The 60 frames off the tree must not count, so 30
    // more after the return finish it.
    kept->removeFromParentAndCleanup(false);
    frames(60);
    EXPECT_NEAR(kept->getPosition().x, 30.0f, 0.01f) << "paused off the tree";
    scene_->addChild(kept);
    frames(30);
    EXPECT_EQ(kept->getPosition().x, 60.0f) << "resumed when it came back";

    // This move is never stepped: removal with cleanup has to drop it at once, along with any
    // reference it holds to the node.
    kept->runAction(MoveTo::create(1.0f, Vec2(0, 0)));
    kept->removeFromParentAndCleanup(true);
    EXPECT_EQ(kept->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(kept->referenceCount(), 1u) << "nothing but our handle holds it";
}

TEST_F(ActionTest, ANegativeDurationIsTakenAsZero) {
    Node* n = addNode();
    // Declared before the action is made, so the warning is matched whether creating or running
    // the action logs it.
    jstest::ExpectLog refused(LogLevel::Warning, "negative duration");
    n->runAction(MoveTo::create(-1.0f, Vec2(5, 5)));
    frames(1);
    EXPECT_EQ(n->getPosition(), Vec2(5, 5));
}

}  // namespace
