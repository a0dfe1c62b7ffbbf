#include "scripted_run.h"

#include <emscripten.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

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
    if (!(seconds >= 0 && seconds <= 86400))
        return answer("error: the run's time wants seconds from 0 to 86400");
    std::vector<sim::ScriptEvent> events;
    std::string error;
    std::istringstream in{std::string(script)};
    if (!sim::parseScript(in, events, error)) return answer("error: script " + error);
    // From here the game's state is the run's: a bad script above leaves the page ready.
    gPlayed = true;
    sim::ScriptedRun run;
    run.seed = static_cast<long>(seed);
    run.level = level;
    run.theme = theme;
    run.frames = static_cast<long>(std::lround(seconds * sim::kFps));
    run.assets = gAssets;
    std::ostringstream out;
    if (!sim::playScript(run, events, out, error)) return answer("error: " + error);
    return answer(out.str());
}
