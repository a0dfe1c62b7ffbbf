// The settings store against a game killed at any moment. A child process loads the store, then
// flushes one numbered state after another and reports each flush once it has returned; the test
// kills it with SIGKILL at a random moment (in the middle of a load, a write, a sync or a rename)
// and loads what is left. That must load whole, with no warning: the state of the last flush the
// child reported, or of the one it had under way, every key of it and nothing else. The next
// child starts from what the last one left, so every kill also tests a load after a kill.
//
// Short form (the default, and CI's): 300 kills, about a second. Long form: set
// JS_STORE_CRASH_KILLS to the number of kills, e.g.
//   JS_STORE_CRASH_KILLS=20000 build/debug/tests/unit_tests --gtest_filter='StoreCrash*'
// JS_STORE_CRASH_SEED picks another sequence of kill moments (default 1).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "engine/host/file_store.h"
#include "engine/log.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

using Values = std::map<std::string, StoredValue>;

long fromEnvironment(const char* name, long fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    return *end == '\0' && v > 0 ? v : fallback;
}

// State n: its number, and a number of keys that changes with n (so files grow and shrink), each
// value tied to n so that a mix of two states is seen at once.
Values stateNumber(int32_t n) {
    Values v;
    v["state"] = StoredValue{StoredValue::Kind::Int, n};
    const int keys = 1 + (n * 37) % 200;
    for (int k = 0; k < keys; ++k) {
        v["ts_" + std::to_string(k % 4 + 1) + "_ls_" + std::to_string(k)] =
            StoredValue{StoredValue::Kind::Int, n * 1000 + k};
    }
    v["eweqq"] = StoredValue{StoredValue::Kind::Bool, n % 2};
    return v;
}

bool same(const Values& a, const Values& b) {
    if (a.size() != b.size()) return false;
    for (const auto& e : a) {
        auto it = b.find(e.first);
        if (it == b.end() || it->second.kind != e.second.kind || it->second.value != e.second.value)
            return false;
    }
    return true;
}

int32_t stateOf(const Values& v) {
    auto it = v.find("state");
    return it == v.end() ? -1 : it->second.value;
}

// Flushes states from+1, from+2, ... until killed, writing each number to `report` after its
// flush returned.
[[noreturn]] void flushForever(const std::string& path, int report) {
    setLogSink([](LogLevel, const std::string&) {});
    FileKeyValueBackend store(path);
    Values values;
    store.load(values);
    for (int32_t n = stateOf(values) + 1;; ++n) {
        if (!store.save(stateNumber(n))) _exit(2);
        if (write(report, &n, sizeof n) != sizeof n) _exit(3);
    }
}

TEST(StoreCrash, AKillAtAnyMomentLeavesTheLastFlushWhole) {
    const long kills = fromEnvironment("JS_STORE_CRASH_KILLS", 300);
    std::mt19937 rng(static_cast<uint32_t>(fromEnvironment("JS_STORE_CRASH_SEED", 1)));
    std::string pattern = (fs::temp_directory_path() / "js-crash-XXXXXX").string();
    ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
    const std::string dir = pattern;
    const std::string path = dir + "/settings.store";
    std::vector<std::string> warnings;
    const LogSink previous = setLogSink([&](LogLevel level, const std::string& text) {
        if (level >= LogLevel::Warning) warnings.push_back(text);
    });

    int32_t reported = -1;  // the last flush any child said it completed
    long duringFlush = 0;   // kills that came after a flush began and before it was reported
    for (long round = 0; round < kills; ++round) {
        int report[2];
        ASSERT_EQ(pipe(report), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(report[0]);
            flushForever(path, report[1]);
        }
        close(report[1]);
        // Up to 3 ms: from the child's first steps (the load) to dozens of flushes.
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 3000));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": the child failed, " << status;
        int32_t n;
        while (read(report[0], &n, sizeof n) == sizeof n)
            reported = n;
        close(report[0]);

        warnings.clear();
        Values values;
        {
            FileKeyValueBackend store(path);
            store.load(values);
            ASSERT_TRUE(store.damagedCopy().empty()) << "round " << round;
        }
        ASSERT_TRUE(warnings.empty()) << "round " << round << ": " << warnings[0];
        const int32_t found = stateOf(values);
        ASSERT_TRUE(found == reported || found == reported + 1)
            << "round " << round << ": found state " << found << " after flush " << reported;
        ASSERT_TRUE(values.empty() ? reported == -1 : same(values, stateNumber(found)))
            << "round " << round << ": state " << found << " is not whole";
        if (found == reported + 1) ++duringFlush;
        reported = found;
    }
    setLogSink(previous);
    // The last load removed what the last kill left half written.
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos);
    RecordProperty("kills", static_cast<int>(kills));
    RecordProperty("flushes", reported + 1);
    RecordProperty("kills_after_a_rename_before_its_report", static_cast<int>(duringFlush));
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

}  // namespace
