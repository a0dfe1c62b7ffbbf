// The simulator's command line.
#pragma once

#include <string>
#include <vector>

namespace sim {

struct Shot {
    double t = 0;
    std::string file;
};

struct Options {
    long seed = 1;
    int level = 0;  // 0: start like the app does
    int theme = 0;  // 0: the level's own theme
    std::string dataDir;
    std::string scriptFile;  // "-" for standard input
    std::string replayFile;
    std::string assetDir;
    double seconds = -1;
    long frames = -1;
    std::vector<double> dumpAt;
    double dumpEvery = 0;
    std::vector<Shot> shots;
    std::string outFile;
    bool help = false;
    bool listCalls = false;  // print the routines a "call" line can name
    std::string recordFile;  // a recording of the run, for --replay
    // A video of the run (".mp4" or ".webm") at videoWidth x videoHeight.
    std::string videoFile;
    std::string videoNote;  // why the file written is not the one asked for
    int videoWidth = 1280, videoHeight = 720;
    // The auto-player.
    bool bot = false;
    double skill = 0.9;
    // The level-balance run: every level, `seeds` games a skill, a report in reportDir.
    bool balance = false;
    int seeds = 10;
    std::vector<double> skills = {0.3, 0.9};
    std::string reportDir = "docs";
    int jobs = 0;  // games at once; 0: one per core this process may use
    // The soak: the bot through the whole game, levels firstLevel..lastLevel.
    bool soak = false;
    int firstLevel = 1, lastLevel = 40;
};

// False with one line naming the option and what is wrong.
bool parseOptions(int argc, char** argv, Options& out, std::string& error);
const char* usage();

}  // namespace sim
