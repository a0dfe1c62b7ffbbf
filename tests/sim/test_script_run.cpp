// The browser page plays scripts in its own process through sim::playScript. Natively it writes
// what the simulator writes for the same run, the dumps a script asks for included, so the
// browser checks compare the two builds and not two ways of playing a script.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "script_run.h"
#include "sim_script.h"

namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The simulator's standard output for these options and the script in `scriptFile`.
std::string simulatorOutput(const std::string& args, const std::string& scriptFile) {
    const std::string command = std::string(JS_SIM_BINARY) + " --assets " + JS_ASSET_DIR + " " +
                                args + " --script " + scriptFile;
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0) << command;
    return out;
}

TEST(ScriptRun, AScriptPlayedInProcessWritesWhatTheSimulatorWrites) {
    // The golden run with a dump asked for half way.
    const std::string script = readAll(JS_GOLDEN_SCRIPT) + "{\"t\":7.5,\"dump\":true}\n";
    char folder[] = "/tmp/juicestorm-script-run-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string file = std::string(folder) + "/golden-and-dump.script";
    std::ofstream(file) << script;
    const std::string native = simulatorOutput("--seed 2024 --level 3 --seconds 20", file);
    std::remove(file.c_str());
    std::remove(folder);

    std::vector<sim::ScriptEvent> events;
    std::string error;
    std::istringstream in(script);
    ASSERT_TRUE(sim::parseScript(in, events, error)) << error;
    sim::ScriptedRun run;
    run.seed = 2024;
    run.level = 3;
    run.frames = 20 * 60;
    run.assets = JS_ASSET_DIR;
    std::ostringstream out;
    ASSERT_TRUE(sim::playScript(run, events, out, error)) << error;
    const std::string played = out.str();
    EXPECT_EQ(std::count(played.begin(), played.end(), '\n'), 2);
    EXPECT_EQ(played, native);
}

}  // namespace
