// juicestorm-sim run as a process: scripted play shows up in the dumps, runs are reproducible,
// the store persists with --data, and bad options and script lines are refused by line number.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/host/file_store.h"
#include "engine/key_value_store.h"

namespace {

using json = nlohmann::json;

// What one run left behind. The status stays -1 unless the command exited normally, so a check for
// 0, 1 or 2 also fails on a run that broke off.
struct SimRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Gives a path in a temporary folder made on the first call and shared by all later calls in this
// process. The name is only joined on, nothing is created for it, and the same name gives the same
// path again, so tests have to pick different names.
std::string scratch(const std::string& name) {
    static const std::string dir = [] {
        char folder[] = "/tmp/juicestorm-sim-XXXXXX";
        return std::string(mkdtemp(folder));
    }();
    return dir + "/" + name;
}

// Reads in binary, as the balance picture goes through here too. A file that cannot be opened
// gives an empty string, so a report that was never written shows up in the caller's checks.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the simulator with the game's assets, a script fed on standard input and extra options.
SimRun sim(const std::string& args, const std::string& script = "") {
    // Numbers the runs so that each has its own script, output and error files, and a later run
    // cannot overwrite what an earlier one printed.
    static int n = 0;
    const std::string base = scratch("run" + std::to_string(++n));
    // The stream is a temporary, closed at the end of this statement, so the script is complete on
    // disk before the command starts.
    std::ofstream(base + ".script") << script;
    // The shell splits args at spaces, so one string can carry several options, and a path in it
    // must not contain spaces. An empty script leaves out --script altogether, which the bot runs
    // depend on because --bot refuses one.
    const std::string command = std::string(JS_SIM_BINARY) + " --assets " + JS_ASSET_DIR + " " +
                                args + (script.empty() ? "" : " --script " + base + ".script") +
                                " >" + base + ".out 2>" + base + ".err";
    SimRun r;
    const int raw = std::system(command.c_str());
    // system() returns a wait status, not the exit code: on Linux an exit with 2 arrives as 512,
    // and WEXITSTATUS turns it back into 2.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = readAll(base + ".out");
    r.err = readAll(base + ".err");
    return r;
}

// Parses one JSON value per line and keeps the order of printing, so back() is the state at the
// end of the run. A line that is not JSON throws and fails the test. Empty output gives an empty
// list, so check the status or the size before taking an element.
std::vector<json> dumps(const std::string& out) {
    std::vector<json> all;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line))
        all.push_back(json::parse(line));
    return all;
}

// A fruit thrown at t = 4 s reaches the top of its arc (y = 540) at 5 s; a swipe across the whole
// screen at that height then cuts it wherever it flies.
const char* kCutScript =
    "{\"t\":4,\"call\":\"randomOneFruit\",\"arg\":2.0}\n"
    "{\"t\":4.95,\"swipe\":[[0,540],[320,540],[640,540],[960,540],[1280,540]],\"duration\":0.1}\n"
    "{\"t\":6,\"dump\":true}\n";

// The run goes on for half a second after the scripted dump, so the dump at 6 s comes first and
// the one from the last frame follows it.
TEST(Sim, AScriptedSwipeCutsALaunchedFruit) {
    const SimRun r = sim("--seed 7 --level 1 --seconds 6.5", kCutScript);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<json> d = dumps(r.out);
    ASSERT_GE(d.size(), 1u);
    const json& at6 = d[0];
    EXPECT_EQ(at6["scene"], "LayerGamePlay");
    EXPECT_EQ(at6["game"]["score"], 1);
    EXPECT_TRUE(at6["game"]["fruits"].empty());
    bool cutSound = false, swoosh = false;
    for (const json& a : at6["audio"]) {
        // Entries without a file read as an empty name here, which matches neither sound. The cut
        // sound is matched by the start of its name, so any file beginning with it will do.
        const std::string file = a.value("file", "");
        cutSound = cutSound || (a["op"] == "effect" && file.rfind("sounds/cutsound", 0) == 0);
        swoosh = swoosh || file == "sounds/opensword.mp3";
    }
    EXPECT_TRUE(cutSound);
    EXPECT_TRUE(swoosh);
}

// A ring tossed at t = 4 s holds its two side fruit at y = 490 around 5 s; a swipe given by its
// two end points alone crosses them.
TEST(Sim, ATwoPointSwipeCutsTheFruitItCrosses) {
    // The two dumps stand on either side of the swipe, which begins at 4.95 s and takes 0.1 s, so
    // a difference between them at the ring's positions shows the cut.
    const SimRun r = sim("--seed 3 --level 1 --seconds 5.4",
                         "{\"t\":4,\"call\":\"createFourFruitRound\",\"arg\":2}\n"
                         "{\"t\":4.9,\"dump\":true}\n"
                         "{\"t\":4.95,\"swipe\":[[200,490],[1100,490]],\"duration\":0.1}\n"
                         "{\"t\":5.3,\"dump\":true}\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<json> d = dumps(r.out);
    ASSERT_GE(d.size(), 2u);
    // Counts the fruit less than 1 unit from the given x and above y = 200; lower ones are left
    // out.
    const auto ringFruitAt = [](const json& dump, float x) {
        int n = 0;
        for (const json& f : dump["game"]["fruits"])
            n += std::fabs(f["pos"][0].get<float>() - x) < 1 && f["pos"][1].get<float>() > 200;
        return n;
    };
    // The side fruit sit 256 to either side of the ring's middle at 640, and the swipe from 200 to
    // 1100 passes both.
    for (float x : {384.0f, 896.0f}) {
        EXPECT_EQ(ringFruitAt(d[0], x), 1) << "before the swipe, at x " << x;
        EXPECT_EQ(ringFruitAt(d[1], x), 0) << "after the swipe, at x " << x;
    }
    EXPECT_EQ(ringFruitAt(d[1], 640), 2) << "the top and bottom of the ring are not on its path";
    EXPECT_EQ(d[0]["game"]["score"], 0);
    // One point for each of the two side fruit; the pair at x 640 must add nothing.
    EXPECT_EQ(d[1]["game"]["score"], 2);
}

// --list-calls names every routine a "call" line takes, and each of them runs.
TEST(Sim, EveryListedRoutineCanBeCalledByName) {
    const SimRun list = sim("--list-calls");
    ASSERT_EQ(list.status, 0) << list.err;
    std::vector<std::string> names;
    std::istringstream in(list.out);
    for (std::string name; std::getline(in, name);)
        names.push_back(name);
    for (const char* expected :
         {"randomOneFruit", "randomCreateFruits1_10", "randomCreateFruits20_30", "AAA", "ZZZ",
          "creatLuan5", "createTop5", "createYuan", "createRightAndLeft_Top",
          "createEightFruitRound", "randomCreateSixFruit",
          "randomCreateSevenMovetoFourFourChaFruitHJ"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    }
    // 1 + 3 + 61 = 65. It is a lower bound, so adding a formation does not break the test.
    EXPECT_GE(names.size(), 65u) << "the single fruit, three pools and 61 formations";
    // Calls every listed routine at the same moment. The run stops 0.1 s later, while the fruit
    // they made are still there to be counted. An unknown name would end the run with status 2.
    std::string script;
    for (const std::string& name : names)
        script += "{\"t\":2,\"call\":\"" + name + "\",\"arg\":2}\n";
    const SimRun r = sim("--seed 2 --level 1 --seconds 2.1", script);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_GT(dumps(r.out).back()["game"]["fruits"].size(), 400u);
}

// Compares the whole output, with a dump for every second, so runs that part midway and meet again
// at the end still count as different.
TEST(Sim, TheSameSeedAndScriptGiveTheSameRunAndAnotherSeedDoesNot) {
    const SimRun a = sim("--seed 11 --level 2 --seconds 6 --dump-every 1", kCutScript);
    const SimRun b = sim("--seed 11 --level 2 --seconds 6 --dump-every 1", kCutScript);
    const SimRun c = sim("--seed 12 --level 2 --seconds 6 --dump-every 1", kCutScript);
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(a.out, b.out);
    EXPECT_NE(a.out, c.out);
}

// The whole game in one number: a level played for 20 s by a script of swipes and thrown fruit
// (golden.script, which the browser checks play too), its final dump hashed. Any change of
// behaviour changes the hash; when the change is meant, pin the new value the failure prints.
std::string goldenScript() {
    return readAll(JS_GOLDEN_SCRIPT);
}

// Mixes in each byte by XOR and then multiplies; the product wraps modulo 2^64, which is well
// defined for unsigned numbers. Reading the text as unsigned char keeps bytes from 0x80 up from
// being sign-extended into the high bits. The pinned value depends on both constants as they
// stand.
uint64_t fnv1a(const std::string& text) {
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

TEST(Sim, TheGoldenRunEndsOnItsPinnedState) {
    const SimRun run = sim("--seed 2024 --level 3 --seconds 20", goldenScript());
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<json> all = dumps(run.out);
    ASSERT_FALSE(all.empty());
    // The effects' gains (the audio layer's own variation) are pinned apart from the game.
    json state = all.back();
    std::string gains;
    for (json& sound : state["audio"]) {
        if (!sound.contains("gain")) continue;
        gains += sound["gain"].dump() + " ";
        sound.erase("gain");
    }
    char actual[32];
    std::snprintf(actual, sizeof actual, "%016llx",
                  static_cast<unsigned long long>(fnv1a(state.dump())));
    EXPECT_STREQ(actual, "9ba122d086321995")
        << "the golden run ended elsewhere; if the change is meant, pin " << actual << " (score "
        << all.back()["game"]["score"] << ")";
    char actualGains[32];
    std::snprintf(actualGains, sizeof actualGains, "%016llx",
                  static_cast<unsigned long long>(fnv1a(gains)));
    EXPECT_STREQ(actualGains, "3511ba07a481a80b")
        << "the effects were played at other gains; if meant, pin " << actualGains;
}

TEST(Sim, TheBackKeyDuringTheFirstSecondChangesNothing) {
    const SimRun quiet = sim("--seed 3 --level 1 --dump-at 0.9 --seconds 1");
    const SimRun pressed =
        sim("--seed 3 --level 1 --dump-at 0.9 --seconds 1", "{\"t\":0.5,\"key\":\"back\"}\n");
    // Both runs must succeed before their outputs are compared, since two runs that failed alike
    // could also print the same.
    ASSERT_EQ(quiet.status, 0) << quiet.err;
    ASSERT_EQ(pressed.status, 0) << pressed.err;
    EXPECT_EQ(quiet.out, pressed.out);
}

TEST(Sim, DataKeepsTheStoreBetweenRuns) {
    const std::string dir = scratch("data");
    // A player who has reached level 7, switched the music off and won level 3 with two stars.
    {
        // Writes the store file before the first run, in the game's own text format. The folder
        // has to be made first because a file stream does not create one.
        std::map<std::string, engine::StoredValue> values;
        values["fdsafwefa1"] = {engine::StoredValue::Kind::Int, 7};
        values["fewwfw"] = {engine::StoredValue::Kind::Bool, 0};
        values["t_1_l_3"] = {engine::StoredValue::Kind::Int, 2};
        mkdir(dir.c_str(), 0755);
        std::ofstream(dir + "/juicestorm.store", std::ios::binary)
            << engine::formatStoreText(values);
    }
    // The order matters: the second run reads what the first left in the folder, so a run that
    // dropped or altered a value on saving shows in the second's store.
    const SimRun first = sim("--seed 1 --level 1 --seconds 0.5 --data " + dir);
    const SimRun second = sim("--seed 1 --level 1 --seconds 0.5 --data " + dir);
    const SimRun fresh = sim("--seed 1 --level 1 --seconds 0.5");
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(second.status, 0) << second.err;
    const std::vector<json> secondDumps = dumps(second.out);
    const json store = secondDumps.back()["store"];
    EXPECT_EQ(store["fdsafwefa1"], 7);
    // The value was stored as a Bool with 0 and must come back as JSON false; a number 0 would not
    // compare equal, so the kind has to survive as well.
    EXPECT_EQ(store["fewwfw"], false);
    EXPECT_EQ(store["t_1_l_3"], 2);
    EXPECT_EQ(dumps(first.out).back()["store"], store);
    EXPECT_TRUE(dumps(fresh.out).back()["store"].empty())
        << "without --data the store starts empty";
    // With music off, the level's track is not started.
    for (const json& a : secondDumps.back()["audio"])
        EXPECT_NE(a["op"], "music");
}

TEST(Sim, DumpsComeAtTheirTimesWithEveryField) {
    const SimRun r = sim("--seed 5 --level 4 --seconds 2 --dump-at 0.5,1.5 --dump-every 1");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<json> d = dumps(r.out);
    ASSERT_EQ(d.size(), 4u);  // 0.5, 1, 1.5 and the last frame
    // At 60 frames a second, 0.5 s is frame 30 and 1.5 s is frame 90, with the --dump-every dump
    // at 60 in between. Frames count from 0, so 2 s ends on frame 119; frame 120, where the next
    // whole second would fall, is not reached.
    EXPECT_EQ(d[0]["frame"], 30);
    EXPECT_EQ(d[1]["frame"], 60);
    EXPECT_EQ(d[2]["frame"], 90);
    EXPECT_EQ(d[3]["frame"], 119);
    for (const char* field :
         {"t", "frame", "scene", "paused", "tree", "game", "audio", "host", "store"}) {
        EXPECT_TRUE(d[0].contains(field)) << field;
    }
    EXPECT_EQ(d[0]["game"]["level"], 4);
    EXPECT_EQ(d[0]["game"]["targetScore"], 130);
    bool hid = false;
    for (const json& h : d[0]["host"])
        hid = hid || h["method"] == "CPP_hideBanner";
    EXPECT_TRUE(hid);
}

// One refused command line: args are its options, an empty script means that none is passed, and
// says is text that standard error must contain.
struct BadCase {
    const char* name;
    std::string args;
    std::string script;
    std::string says;
};

TEST(Sim, BadOptionsAndScriptLinesAreRefusedWithStatusTwo) {
    // Past the size limit, with nothing on the disk (a sparse file).
    const std::string huge = scratch("huge.script");
    std::ofstream(huge).close();
    ASSERT_EQ(truncate(huge.c_str(), 300ll << 20), 0);
    const std::vector<BadCase> cases = {
        {"unknown option", "--colour red", "", "unknown option --colour"},
        {"level out of range", "--level 41", "", "--level"},
        {"theme without level", "--theme 2", "", "--theme goes with --level"},
        {"both lengths", "--seconds 1 --frames 2", "", "not both"},
        {"bad dump time", "--dump-at 1,x", "", "--dump-at"},
        {"not json", "", "{\"t\":1,\"dump\":true}\n{nope\n", "line 2"},
        {"no time", "", "{\"key\":\"back\"}\n", "line 1: \"t\" is missing"},
        {"bad touch phase", "", "{\"t\":1,\"touch\":\"press\",\"x\":1,\"y\":2}\n", "line 1"},
        {"bad key", "", "\n{\"t\":1,\"key\":\"home\"}\n", "line 2"},
        {"bad app", "", "{\"t\":1,\"app\":\"sleep\"}\n", "line 1"},
        {"unknown routine", "", "{\"t\":1,\"call\":\"createNothing\",\"arg\":2}\n",
         "createNothing"},
        {"short swipe", "", "{\"t\":1,\"swipe\":[[1,2]],\"duration\":0.1}\n", "line 1"},
        {"two kinds", "", "{\"t\":1,\"key\":\"back\",\"dump\":true}\n", "exactly one"},
        {"script is a folder", "--script /tmp", "", "--script: /tmp is a folder"},
        // Refused before a byte is read, not after reading gigabytes.
        {"script is a device", "--script /dev/zero", "", "--script: /dev/zero: is a device"},
        {"script too large", "--script " + huge, "", huge + ": 314572800 bytes is too large"},
        {"line too long", "", std::string(3 << 20, 'x'), "line 1: the line is longer than"},
        {"shot after the end", "--shot 3:/tmp/late.png", "", "after the end of the run at 0.1 s"},
        // A control byte from the script reaches the terminal escaped.
        {"escape in a name", "", "{\"t\":1,\"call\":\"bad\\u001b[2Jname\",\"arg\":1}\n",
         "bad\\x1b[2Jname"},
        {"skill out of range", "--bot --skill 1.5", "", "--skill wants a number from 0 to 1"},
        {"bot with a script", "--bot", "{\"t\":1,\"dump\":true}\n", "drop --script"},
        {"bot flag with a value", "--bot=1", "", "--bot takes no value"},
        {"two modes", "--bot --soak", "", "give one of"},
        {"no seeds", "--balance --seeds 0", "", "--seeds wants a count"},
        {"bad skills", "--balance --skills 0.3,x", "", "--skills"},
        {"levels backwards", "--soak --levels 5-2", "", "--levels"},
        {"record with dumps", "--bot --record /tmp/x.rec --dump-every 1", "", "drop --dump-at"},
    };
    for (const BadCase& c : cases) {
        const SimRun r = sim("--seconds 0.1 " + c.args, c.script);
        EXPECT_EQ(r.status, 2) << c.name;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.name << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n') <= 5, true) << c.name;
    }
}

// Files the simulator cannot write name the option, the file and the system's reason.
TEST(Sim, FilesThatCannotBeWrittenSayWhy) {
    const std::string file = scratch("plain-file");
    std::ofstream(file) << "x";
    const std::vector<BadCase> cases = {
        {"out", "--out " + file + "/out.txt", "",
         "--out: cannot write " + file + "/out.txt: Not a"},
        {"data", "--data " + file + "/data", "",
         "--data: cannot create the folder " + file + "/data: Not a directory"},
        {"record", "--bot --record " + file + "/x.rec", "",
         "--record: cannot write the recording " + file + "/x.rec: Not a directory"},
    };
    for (const BadCase& c : cases) {
        const SimRun r = sim("--seconds 0.1 " + c.args, c.script);
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.name << ": " << r.err;
    }
}

// Status 1 sets a refused recording apart from wrong options and script lines, which give 2.
TEST(Sim, ABadRecordingIsRefusedWithItsLineAndStatusOne) {
    const std::string path = scratch("bad.rec");
    std::ofstream(path) << "{\"recording\":5,\"version\":1}\n";
    const SimRun r = sim("--replay " + path);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(path + " line 1: not a Juice Storm recording"), std::string::npos)
        << r.err;
}

}  // namespace

// The bot's games: recorded through the real input path they replay exactly, at either skill,
// in a level opened directly and from the title screen through the menus.
TEST(Bot, ARecordedBotGameReplaysToTheSameState) {
    const struct {
        const char* skill;
        const char* start;
        const char* file;
    } cases[] = {
        {"0.3", " --level 2", "bot0.3.rec"},
        {"0.9", " --level 2", "bot0.9.rec"},
        {"0.9", "", "bot-title.rec"},  // the header says level 0: the replay starts on the title
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.skill) + c.start);
        const std::string file = scratch(c.file);
        const SimRun play = sim(std::string("--bot --skill ") + c.skill + c.start +
                                " --seconds 30 --record " + file);
        ASSERT_EQ(play.status, 0) << play.err;
        const std::vector<json> end = dumps(play.out);
        ASSERT_FALSE(end.empty());
        // A game without a score would replay equally well without proving much, so the bot must
        // have cut something.
        EXPECT_GT(end.back()["game"]["score"].get<int>(), 0);
        const SimRun again = sim("--replay " + file);
        // The replay's exit status is the whole verdict; the dumps of the two runs are not
        // compared here.
        EXPECT_EQ(again.status, 0) << again.err;
    }
}

// No script is given, so the bot's own swipes have to repeat along with the game for the outputs
// to match.
TEST(Bot, TheSameSeedPlaysTheSameGameAndAnotherSeedDoesNot) {
    const SimRun a = sim("--bot --seed 5 --level 4 --seconds 20");
    const SimRun b = sim("--bot --seed 5 --level 4 --seconds 20");
    const SimRun c = sim("--bot --seed 6 --level 4 --seconds 20");
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(a.out, b.out);
    EXPECT_NE(a.out, c.out);
}

// A strong player wins the first level and goes on through the won screen's "next"; the store
// holds the result the won screen showed.
TEST(Bot, AStrongBotWinsTheFirstLevelAndGoesOn) {
    const SimRun r = sim("--bot --skill 0.9 --level 1 --seconds 55");
    ASSERT_EQ(r.status, 0) << r.err;
    const json end = dumps(r.out).back();
    // Past the won screen: on the level select, or already into level 2 through it.
    if (end["scene"] == "LayerGamePlay") {
        // A run that is still in level 1 after 55 s fails here, and one left on the won screen
        // fails in the other branch.
        EXPECT_EQ(end["game"]["level"], 2);
    } else {
        EXPECT_EQ(end["scene"], "LayerLevelSelect");
    }
    // The same kind of key that the --data test fills with two stars for level 3, here for level
    // 1: at least one star must have been saved.
    EXPECT_GE(end["store"]["t_1_l_1"].get<int>(), 1);
    EXPECT_GE(end["store"]["ts_1_ls_1"].get<int>(), 86);
}

// One seed and one skill keep the run small, while two jobs still have it share out its games.
TEST(Bot, ABalanceRunWritesItsTableAndChart) {
    const std::string dir = scratch("balance");
    const SimRun r = sim("--balance --seeds 1 --skills 0.9 --jobs 2 --report " + dir);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string md = readAll(dir + "/balance.md");
    // Looks for the row of level 40, the highest level the options accept, so the table must have
    // got that far.
    EXPECT_NE(md.find("| 40 | 2000 |"), std::string::npos) << md;
    EXPECT_NE(md.find("## Answers"), std::string::npos);
    const std::string png = readAll(dir + "/pictures/balance.png");
    ASSERT_GT(png.size(), 8u);
    // A PNG file starts with an eight-byte signature whose second to fourth bytes spell PNG. The
    // size check before it asks for more than the signature alone.
    EXPECT_EQ(png.substr(1, 3), "PNG");
}
