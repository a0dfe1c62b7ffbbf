// The test harness's watch on the log: every warning and error a test logs must be one the test
// declared with ExpectLog, or the test fails with the line. Each test also starts with the log's
// once-only keys forgotten, so a report it expects is not swallowed by an earlier test's.
//
// Declare what a case provokes in the scope that provokes it:
//     jstest::ExpectLog damaged(engine::LogLevel::Warning, "is damaged");
// A declaration that nothing matched by the end of its scope fails the test too. Tests that
// install a log sink of their own see those lines instead of the harness.
#pragma once

#include <string>
#include <utility>

#include "engine/log.h"

namespace jstest {

class ExpectLog {
public:
    // Lines of `level` containing `fragment` are allowed while this lives; at least one must come.
    ExpectLog(engine::LogLevel level, std::string fragment);
    ~ExpectLog();
    ExpectLog(const ExpectLog&) = delete;
    ExpectLog& operator=(const ExpectLog&) = delete;

    int matches() const;

protected:
    ExpectLog(engine::LogLevel level, std::string fragment, bool required);

private:
    int id_;
};

// Lines of `level` containing `fragment` are allowed while this lives, and need not come: for
// reports that depend on another thread's timing.
class AllowLog : public ExpectLog {
public:
    AllowLog(engine::LogLevel level, std::string fragment)
        : ExpectLog(level, std::move(fragment), false) {}
};

// Installs the harness: a listener that watches the log during every test. test_main.cpp calls
// it; a test binary with a main of its own calls it after InitGoogleTest.
void installLogHarness();

}  // namespace jstest
