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
};

// False with one line naming the option and what is wrong.
bool parseOptions(int argc, char** argv, Options& out, std::string& error);
const char* usage();

}  // namespace sim
