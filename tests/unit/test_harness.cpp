// The suite's own safety nets: the log harness fails a test on a warning or error it did not
// declare, and the per-frame check finds a node tree that has lost its bookkeeping.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "engine/director.h"
#include "engine/frame_check.h"
#include "engine/log.h"
#include "support/engine_fixture.h"
#include "support/log_expectations.h"

using namespace engine;

namespace {

TEST(LogHarness, AnUndeclaredWarningOrErrorFailsTheTest) {
    EXPECT_NONFATAL_FAILURE(logWarning("the sheet is damaged"),
                            "did not declare with ExpectLog: the sheet is damaged");
    EXPECT_NONFATAL_FAILURE(logError("no such file"), "did not declare");
}

TEST(LogHarness, ADeclaredLinePassesAndCounts) {
    jstest::ExpectLog damaged(LogLevel::Warning, "is damaged");
    logWarning("the sheet ktfruits.plist is damaged");
    logWarning("the sheet kteffect.plist is damaged");
    EXPECT_EQ(damaged.matches(), 2);
    logInfo("info and debug lines are never the harness's business");
}

TEST(LogHarness, ADeclarationOfTheWrongLevelDoesNotCover) {
    jstest::ExpectLog warning(LogLevel::Warning, "missing");
    logWarning("missing once");
    EXPECT_NONFATAL_FAILURE(logError("missing as an error"), "did not declare");
}

TEST(LogHarness, ADeclaredLineThatNeverComesFailsTheTest) {
    EXPECT_NONFATAL_FAILURE({ jstest::ExpectLog never(LogLevel::Error, "never logged"); },
                            "none was logged");
    { jstest::AllowLog maybe(LogLevel::Error, "may be logged"); }
}

// Two tests in a row: each starts with the once-only keys forgotten.
TEST(LogHarness, OnceOnlyKeysStartFreshInEveryTestA) {
    EXPECT_TRUE(firstTime("harness-key"));
    EXPECT_FALSE(firstTime("harness-key"));
}
TEST(LogHarness, OnceOnlyKeysStartFreshInEveryTestB) {
    EXPECT_TRUE(firstTime("harness-key"));
}

// A node that breaks its own bookkeeping, as a bug in the engine would.
class Corrupt : public Node {
public:
    static Corrupt* create() {
        auto* n = new Corrupt();
        n->init();
        n->autorelease();
        return n;
    }
    void forgetParent() { parent_ = nullptr; }
    void stopRunning() { running_ = false; }
    void mend(Node* parent) {
        parent_ = parent;
        running_ = true;
    }
};

class FrameCheckTest : public jstest::EngineTest {};

TEST_F(FrameCheckTest, ASoundTreeHasNoFaults) {
    Node* parent = Node::create();
    scene_->addChild(parent, 2);
    parent->addChild(Node::create(), -1);
    parent->addChild(Node::create(), 5);
    frames(2);
    EXPECT_TRUE(FrameCheck::run(*Director::getInstance()).empty());
}

TEST_F(FrameCheckTest, FindsALostParentAndAStoppedChild) {
    Corrupt* orphan = Corrupt::create();
    Corrupt* stopped = Corrupt::create();
    scene_->addChild(orphan);
    scene_->addChild(stopped);
    frames(1);
    orphan->forgetParent();
    stopped->stopRunning();
    const std::vector<std::string> faults = FrameCheck::run(*Director::getInstance());
    ASSERT_EQ(faults.size(), 2u);
    EXPECT_NE(faults[0].find("does not know its parent"), std::string::npos) << faults[0];
    EXPECT_NE(faults[1].find("does not run under"), std::string::npos) << faults[1];
    {
        jstest::ExpectLog reported(LogLevel::Error, "does not know its parent");
        jstest::ExpectLog alsoReported(LogLevel::Error, "does not run under");
        frames(1);  // the suite checks every frame
    }
    orphan->mend(scene_);  // so the scene ends as it would have
    stopped->mend(scene_);
}

}  // namespace
