// The main of every GoogleTest binary of the suite: the log harness watches each test, and every
// frame is checked for a sound node tree (see engine/frame_check.h).
#include <gtest/gtest.h>

#include "engine/director.h"
#include "support/log_expectations.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    jstest::installLogHarness();
    engine::Director::getInstance()->setFrameChecks(true);
    return RUN_ALL_TESTS();
}
