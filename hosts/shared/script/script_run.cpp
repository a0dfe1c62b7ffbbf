#include "script_run.h"

#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "GameApplication.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/particle_system.h"
#include "engine/sprite_frame_cache.h"
#include "engine/texture_cache.h"
#include "engine_headless/headless.h"
#include "gameplay/LayerGamePlay.h"
#include "gameplay/launch/LayerGamePlayRoutines.h"
#include "state_dump.h"

namespace sim {

long frameAt(double t) {
    return static_cast<long>(std::ceil(t * kFps - 1e-6));
}

bool ScriptFeed::deliverDue(long k, engine::headless::Platform& platform, bool& dump,
                            std::string& error) {
    while (next_ < events_.size() && frameAt(events_[next_].t) <= k) {
        const ScriptEvent& e = events_[next_++];
        switch (e.kind) {
            case ScriptEvent::Kind::Touch:
                switch (e.phase) {
                    case ScriptEvent::TouchPhase::Down:
                        platform.touchDown(e.point.x, e.point.y, e.id);
                        break;
                    case ScriptEvent::TouchPhase::Move:
                        platform.touchMove(e.point.x, e.point.y, e.id);
                        break;
                    case ScriptEvent::TouchPhase::Up:
                        platform.touchUp(e.point.x, e.point.y, e.id);
                        break;
                    case ScriptEvent::TouchPhase::Cancel:
                        platform.touchCancel(e.point.x, e.point.y, e.id);
                        break;
                }
                break;
            case ScriptEvent::Kind::Key:
                platform.key(e.name == "back" ? engine::KeyCode::Back : engine::KeyCode::Menu);
                break;
            case ScriptEvent::Kind::App:
                if (e.name == "background") {
                    platform.loop().enterBackground();
                } else {
                    platform.loop().enterForeground();
                }
                break;
            case ScriptEvent::Kind::Call: {
                LayerGamePlay* layer = recording::runningGameplay();
                if (!layer) {
                    error = "line " + std::to_string(e.line) +
                            ": no gameplay scene is running at t=" + std::to_string(e.t);
                    return false;
                }
                (layer->*(findLaunchRoutine(e.name)->run))(static_cast<float>(e.arg));
                break;
            }
            case ScriptEvent::Kind::Dump:
                dump = true;
                break;
        }
    }
    return true;
}

bool playScript(const ScriptedRun& run, const std::vector<ScriptEvent>& events, std::ostream& out,
                std::string& error) {
    engine::setLogLevel(engine::LogLevel::Warning);
    engine::headless::Platform platform(1280, 720);
    engine::ParticleSystem::restartRandomSequence();
    engine::setAssetRoot(run.assets);
    GameApplication app;
    GameApplication::setFixedSeed(run.seed);
    GameApplication::setStartLevel(run.level, run.theme);
    if (!platform.loop().launch(app)) {
        error = "the game did not start";
        return false;
    }
    if (engine::SpriteFrameCache::getInstance().size() == 0) {
        error = "no sprite sheet could be loaded from " + run.assets;
        return false;
    }
    long lastDumped = -1;
    const auto writeDump = [&](long k) {
        out << recording::makeDump(static_cast<double>(k) / kFps, static_cast<uint64_t>(k),
                                   platform.audio())
                   .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
            << '\n';
        lastDumped = k;
    };
    ScriptFeed feed(events);
    for (long k = 0; k < run.frames; ++k) {
        bool dumpHere = false;
        if (!feed.deliverDue(k, platform, dumpHere, error)) return false;
        platform.step(1);
        if (engine::Director::getInstance()->shouldEnd()) break;
        if (dumpHere) writeDump(k);
    }
    if (lastDumped != run.frames - 1 || run.frames == 0)
        writeDump(run.frames > 0 ? run.frames - 1 : 0);
    return true;
}

}  // namespace sim
