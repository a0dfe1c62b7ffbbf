// A script played on the headless platform: frame k runs at t = k/60 s, and an event at time t is
// delivered before the first frame whose time is at least t. The simulator plays its scripts
// through it, and so does the browser page's scripted run, so that both builds play a script the
// same way.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "sim_script.h"

namespace engine {
namespace headless {
class Platform;
}
}  // namespace engine

namespace sim {

constexpr double kFps = 60.0;

// The first frame whose time k/60 is at least t.
long frameAt(double t);

// Hands a script's events to the game in time order, frame by frame.
class ScriptFeed {
public:
    explicit ScriptFeed(const std::vector<ScriptEvent>& events) : events_(events) {}
    // Delivers the events due before frame k. `dump` turns true when one of them asks for a
    // dump. False, with the line and the time in `error`, for a call while no level runs.
    bool deliverDue(long k, engine::headless::Platform& platform, bool& dump, std::string& error);

private:
    const std::vector<ScriptEvent>& events_;
    std::size_t next_ = 0;
};

// A run of the game from its start, driven by a script only.
struct ScriptedRun {
    long seed = 1;
    int level = 0;  // 0: the title screen
    int theme = 0;  // 0: the level's own theme
    long frames = 600;
    std::string assets;  // the folder of the game's assets
};

// Plays `events` on a new headless platform with an in-memory store and writes the dumps the
// simulator writes for the same run with no other options: one a line, for every dump line of
// the script and for the last frame. False with the reason in `error` when the game does not
// start or a call finds no level.
bool playScript(const ScriptedRun& run, const std::vector<ScriptEvent>& events, std::ostream& out,
                std::string& error);

}  // namespace sim
