/*
 * Checks logged lines against a shared table of live declarations and fails the test on a
 * mismatch. When a test starts, the listener empties the table and then puts onLine in as the log
 * sink; at the end it restores the former sink. Each ExpectLog adds its entry when built and takes
 * it out when destroyed, which is also when a missing line is reported.
 */
#include "support/log_expectations.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace jstest {
namespace {

struct Expectation {
    engine::LogLevel level = engine::LogLevel::Warning;
    std::string fragment;
    bool required = true;
    int matches = 0;
};

// Shared with the threads that log (uploads, read-ahead, sound).
struct Watch {
    std::mutex mutex;
    std::map<int, Expectation> expected;
    // Runs on across tests, so a declaration left from an earlier test cannot hit the entry of a
    // later one.
    int nextId = 0;
    bool active = false;
};

Watch& watch() {
    static Watch w;
    return w;
}

const char* levelName(engine::LogLevel level) {
    return level == engine::LogLevel::Error ? "an error" : "a warning";
}

void onLine(engine::LogLevel level, const std::string& line) {
    if (level < engine::LogLevel::Warning) return;
    Watch& w = watch();
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        if (!w.active) return;
        // Ids rise, so the oldest matching declaration takes the line, and takes it alone: with
        // two live declarations of the same fragment, two such lines give counts of 2 and 0.
        for (auto& [id, e] : w.expected) {
            if (e.level == level && line.find(e.fragment) != std::string::npos) {
                ++e.matches;
                return;
            }
        }
    }
    // Reported after the lock is released, so GoogleTest's failure handling does not run with the
    // mutex held.
    ADD_FAILURE() << "the test logged " << levelName(level)
                  << " it did not declare with ExpectLog: " << line;
}

class LogHarness : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        engine::forgetFirstTimes();
        {
            std::lock_guard<std::mutex> lock(watch().mutex);
            watch().expected.clear();
            watch().active = true;
        }
        previous_ = engine::setLogSink(onLine);
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        engine::setLogSink(std::move(previous_));
        std::lock_guard<std::mutex> lock(watch().mutex);
        watch().active = false;
    }
    engine::LogSink previous_;
};

}  // namespace

ExpectLog::ExpectLog(engine::LogLevel level, std::string fragment)
    : ExpectLog(level, std::move(fragment), true) {}

ExpectLog::ExpectLog(engine::LogLevel level, std::string fragment, bool required) {
    std::lock_guard<std::mutex> lock(watch().mutex);
    id_ = watch().nextId++;
    watch().expected[id_] = Expectation{level, std::move(fragment), required, 0};
}

ExpectLog::~ExpectLog() {
    Expectation e;
    {
        std::lock_guard<std::mutex> lock(watch().mutex);
        auto it = watch().expected.find(id_);
        // The entry is gone if another test has started since and emptied the table; there is
        // nothing left to judge then.
        if (it == watch().expected.end()) return;
        e = it->second;
        watch().expected.erase(it);
    }
    if (e.required && e.matches == 0) {
        ADD_FAILURE() << "the test expected " << levelName(e.level) << " containing \""
                      << e.fragment << "\", and none was logged";
    }
}

int ExpectLog::matches() const {
    std::lock_guard<std::mutex> lock(watch().mutex);
    auto it = watch().expected.find(id_);
    return it == watch().expected.end() ? 0 : it->second.matches;
}

// GoogleTest's listener list takes ownership of the harness and deletes it.
void installLogHarness() {
    ::testing::UnitTest::GetInstance()->listeners().Append(new LogHarness);
}

}  // namespace jstest
