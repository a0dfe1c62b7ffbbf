// The bot's long runs: the level-balance run (every level, many games, a report) and the soak (the
// whole game in one process with pauses, trips to the background and cancelled touches).
#pragma once

#include <string>
#include <vector>

#include "bot.h"
#include "sim_options.h"

namespace engine {
namespace headless {
class Platform;
}
}  // namespace engine

namespace sim {

// Hands the bot's touches to the platform, which converts them into view pixels as a finger's.
void deliver(engine::headless::Platform& platform, const std::vector<bot::Touch>& touches);

// One game of a level, from the start to its result: the bot's at a skill, or the run that
// measures the level's ceiling, or the blind sweep.
struct Outcome {
    enum Kind { Bot, Ceiling, Sweep };
    int kind = Bot;
    int ceiling = 0;  // a ceiling run: the highest score the launches allow
    int level = 0;
    long seed = 0;
    double skill = 0;
    bool finished = false;  // a result was reached
    bool won = false;
    int stars = 0, score = 0, target = 0;
    int bombsCut = 0, combos = 0, strokes = 0, timeBonuses = 0, rainbows = 0;
};

// Plays the level in this process on a fresh headless platform.
Outcome playLevel(int level, long seed, double skill);

int runBalance(const Options& options, const std::string& assets);
int runSoak(const Options& options, const std::string& assets);

// The report of a balance run: docs/balance.md and the chart it shows.
bool writeBalanceReport(const std::vector<Outcome>& outcomes, const std::vector<double>& skills,
                        long firstSeed, int seeds, const std::string& dir, double seconds, int jobs,
                        std::string& error);

}  // namespace sim
