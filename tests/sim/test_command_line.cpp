// The shared command line's setter for bounded whole numbers (what it takes, what it refuses and
// how each program's wording frames the refusal), and the simulator's --help drawn from its table.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "command_line.h"
#include "sim_options.h"

namespace {

std::string notValue(const std::string& wants, const std::string& value) {
    return wants + ", not \"" + value + "\"";
}

TEST(BoundedWholeNumber, TakesTheRangeWithItsEndsAndRefusesTheRest) {
    struct Case {
        const char* text;
        bool taken;
        int stored;
    };
    const Case cases[] = {
        {"1", true, 1},
        {"40", true, 40},
        {"17", true, 17},
        {"0", false, 0},
        {"41", false, 0},
        {"-3", false, 0},
        {"", false, 0},
        {"7x", false, 0},
        {"x7", false, 0},
        {"1.5", false, 0},
        {"99999999999999999999", false, 0},
    };
    for (const Case& c : cases) {
        int level = 0;
        const cli::Setter set =
            cli::boundedWholeNumber(1, 40, "--level wants a level from 1 to 40", notValue, level);
        std::string error;
        EXPECT_EQ(set(c.text, error), c.taken) << c.text;
        EXPECT_EQ(level, c.stored) << c.text;
        EXPECT_EQ(error, c.taken ? std::string()
                                 : "--level wants a level from 1 to 40, not \"" +
                                       std::string(c.text) + "\"")
            << c.text;
    }
}

TEST(BoundedWholeNumber, HandsTheNumberToTheProgramAndKeepsItsOwnWording) {
    long seed = 0;
    bool given = false;
    const cli::Setter set = cli::boundedWholeNumber(
        -2147483647L - 1, 2147483647L, "--seed wants a whole number",
        [](const std::string& wants, const std::string& value) {
            return wants + " (got \"" + value + "\")";
        },
        [&](long n) {
            seed = n;
            given = true;
        });
    std::string error;
    EXPECT_TRUE(set("-2147483648", error));
    EXPECT_EQ(seed, -2147483647L - 1);
    EXPECT_TRUE(given);
    EXPECT_FALSE(set("2147483648", error));
    EXPECT_EQ(error, "--seed wants a whole number (got \"2147483648\")");
    EXPECT_EQ(seed, -2147483647L - 1);
}

TEST(BoundedWholeNumber, AnOptionInATableIsSetFromEitherSpelling) {
    int frames = 0;
    const cli::OptionTable table = {
        {"--frames", cli::OptionKind::Value, "a number",
         cli::boundedWholeNumber(0, 100, "--frames wants 0 to 100", notValue, frames), nullptr, ""},
    };
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--frames", "12"}, std::vector<std::string>{"--frames=12"}}) {
        frames = 0;
        std::vector<char*> argv = {const_cast<char*>("program")};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        cli::CommandLine line(static_cast<int>(argv.size()), argv.data());
        std::string name, error;
        ASSERT_TRUE(line.next(name));
        const cli::Option* option = cli::findOption(table, name);
        ASSERT_NE(option, nullptr);
        EXPECT_TRUE(cli::applyOption(line, *option, error)) << error;
        EXPECT_EQ(frames, 12);
    }
}

}  // namespace

namespace {

// Every option the simulator's synopsis shows has a line in its --help, and every line names an
// option the simulator takes.
TEST(SimulatorHelp, ListsEachOptionOfTheSynopsisOnceAndOnlyOptionsItTakes) {
    const std::string help = sim::usage();
    const std::size_t blank = help.find("\n\n");
    ASSERT_NE(blank, std::string::npos) << "no options after the synopsis";
    const std::string synopsis = help.substr(0, blank);
    std::set<std::string> shown, listed;
    for (std::size_t at = synopsis.find("--"); at != std::string::npos;
         at = synopsis.find("--", at + 2)) {
        const std::size_t end = synopsis.find_first_of(" ]|\n", at);
        shown.insert(synopsis.substr(at, end - at));
    }
    std::istringstream lines(help.substr(blank + 2));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("  --", 0) != 0) continue;
        const std::string name = line.substr(2, line.find(' ', 2) - 2);
        EXPECT_TRUE(listed.insert(name).second) << name << " has two lines";
        if (name == "--help") continue;
        // Each one is known: a bad value or a missing one is refused, never as unknown.
        std::vector<std::string> args = {"juicestorm-sim", name + "=?"};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        sim::Options options;
        std::string error;
        sim::parseOptions(static_cast<int>(argv.size()), argv.data(), options, error);
        EXPECT_EQ(error.find("unknown option"), std::string::npos) << name << ": " << error;
    }
    for (const std::string& name : shown)
        EXPECT_EQ(listed.count(name), 1u) << name << " is in the synopsis but not listed";
}

}  // namespace
