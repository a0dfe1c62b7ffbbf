#include "scripted_run.h"

#include <emscripten.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "data/LevelTable.h"
#include "script_run.h"
#include "sim_script.h"

namespace {

// clang-format off
EM_JS(int, queryAsksForScriptedRuns, (), {
    return new URLSearchParams(location.search).has("scripted") ? 1 : 0;
});
EM_JS(void, reportScriptedReady, (), {
    if (Module.scriptedRunReady) Module.scriptedRunReady();
});
// clang-format on

bool gOpened = false;
bool gPlayed = false;
std::string gAssets;
std::string gAnswer;

const char* answer(std::string text) {
    gAnswer = std::move(text);
    return gAnswer.c_str();
}

}  // namespace

namespace webhost {

bool pageIsScripted() {
    return queryAsksForScriptedRuns() != 0;
}

void openScriptedPage(const char* assets) {
    gAssets = assets;
    gOpened = true;
    reportScriptedReady();
}

}  // namespace webhost

extern "C" EMSCRIPTEN_KEEPALIVE const char* juicestorm_play_script(const char* script, double seed,
                                                                   int level, int theme,
                                                                   double seconds) {
    if (!gOpened) return answer("error: scripted runs need the page opened with ?scripted");
    if (gPlayed) return answer("error: one scripted run a page; reload it for another");
    if (!script) return answer("error: no script");
    // The simulator's own ranges for its --seed, --level, --theme and --seconds.
    if (!(seed >= -2147483648.0 && seed <= 4294967295.0 && std::floor(seed) == seed))
        return answer("error: the seed wants a whole number from -2147483648 to 4294967295");
    if (level < 0 || level > kLevelCount)
        return answer("error: the level wants 1 to 40, or 0 for the title screen");
    if (theme < 0 || theme > 4 || (theme != 0 && level == 0))
        return answer("error: the theme wants 1 to 4 with a level, or 0 for the level's own");
    if (!(seconds >= 0 && seconds <= 86400))
        return answer("error: the run's time wants seconds from 0 to 86400");
    std::vector<sim::ScriptEvent> events;
    std::string error;
    std::istringstream in{std::string(script)};
    if (!sim::parseScript(in, events, error)) return answer("error: script " + error);
    // From here the game's state is the run's: a bad script above leaves the page ready.
    gPlayed = true;
    sim::ScriptedRun run;
    // The game seeds its random numbers with the seed's low 32 bits, as natively: a long holds
    // them here, where it is 32 bits wide.
    run.seed = static_cast<long>(static_cast<uint32_t>(static_cast<int64_t>(seed)));
    run.level = level;
    run.theme = theme;
    run.frames = static_cast<long>(std::lround(seconds * sim::kFps));
    run.assets = gAssets;
    std::ostringstream out;
    if (!sim::playScript(run, events, out, error)) return answer("error: " + error);
    return answer(out.str());
}
