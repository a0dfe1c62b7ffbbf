// The loudest moments of busy play, as a player hears them: a finger sweeping the screen through
// a minute of a level (after its target card), recorded headless, then mixed offline with the
// game's own sounds decoded by SDL_mixer and the desktop output's levels and limiter. Prints one
// row a level: what started, the peak before and after the limiter, and how long it worked.
//
//   busy_mix [--seconds S] [--check] [LEVEL ...]     (levels 10 20 30 40 by default)
//
// With --check the exit status is 1 when any mix reaches full scale (a test runs a short form).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "GameApplication.h"
#include "engine/host/audio_output.h"
#include "engine/host/offline_mixer.h"
#include "engine/key_value_store.h"
#include "engine/log.h"
#include "engine/particle_system.h"
#include "engine/texture_cache.h"
#include "engine_headless/headless.h"
#include "engine_sdl/sound_decoder.h"
#include "services/AAAUserDefaultManager.h"
#include "sweeping_finger.h"

namespace {

constexpr double kCardSeconds = 3.5;  // the target card before the launches start

struct Row {
    int level = 0;
    size_t effects = 0;
    size_t cutFrames = 0;  // frames that started two copies of one effect
    engine::OfflineMix mix;
};

double dbfs(int peak) {
    return peak > 0 ? 20.0 * std::log10(peak / 32768.0) : -INFINITY;
}

std::vector<engine::AudioEvent> play(int level, double seconds) {
    engine::headless::Platform platform(1280, 720);
    engine::ParticleSystem::restartRandomSequence();
    engine::setAssetRoot(JS_ASSET_DIR);
    // Every level from a fresh installation, whatever was played before it in this process.
    AAAUserDefaultManager::reloadForTests(std::make_unique<engine::MemoryKeyValueBackend>());
    GameApplication app;
    GameApplication::setFixedSeed(7);
    GameApplication::setStartLevel(level, 0);
    if (!platform.loop().launch(app)) return {};
    platform.step(static_cast<int>(kCardSeconds * 60));
    const long frames = std::lround(seconds * 60);
    for (long k = 0; k < frames; ++k) {
        sweepFinger(platform, k);
        platform.step();
    }
    return platform.audio().events();
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 60;
    bool check = false;
    std::vector<int> levels;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--check") == 0) {
            check = true;
        } else if (std::atoi(argv[i]) >= 1 && std::atoi(argv[i]) <= 40) {
            levels.push_back(std::atoi(argv[i]));
        } else {
            std::fprintf(stderr, "busy_mix: unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    if (levels.empty()) levels = {10, 20, 30, 40};
    engine::setLogLevel(engine::LogLevel::Warning);

    std::vector<Row> rows;
    for (int level : levels) {
        Row row;
        row.level = level;
        const std::vector<engine::AudioEvent> events = play(level, seconds);
        if (events.empty()) {
            std::fprintf(stderr, "busy_mix: level %d did not start\n", level);
            return 1;
        }
        for (const engine::AudioEvent& e : events) {
            if (e.op != "effect") continue;
            ++row.effects;
            if (e.gain < 0.75f) ++row.cutFrames;
        }
        std::string error;
        auto decoder = engine::sdl::SoundDecoder::open(error);
        if (!decoder) {
            std::fprintf(stderr, "busy_mix: %s\n", error.c_str());
            return 1;
        }
        row.mix = engine::mixOffline(events, kCardSeconds + seconds, decoder->source());
        if (!row.mix.missing.empty()) {
            std::fprintf(stderr, "busy_mix: level %d: no sound for %s (and %zu more)\n", level,
                         row.mix.missing.front().c_str(), row.mix.missing.size() - 1);
            return 1;
        }
        rows.push_back(std::move(row));
    }

    std::printf(
        "%d s of a sweeping finger a level, mixed at music %.2f, effects %.2f, limiter at "
        "%.1f dBFS\n",
        static_cast<int>(seconds), engine::AudioOutput::kMusicGain,
        engine::AudioOutput::kEffectGain, dbfs(engine::AudioOutput::kCeiling));
    std::printf("%6s %8s %12s %14s %12s %10s\n", "level", "effects", "2nd copies", "sum peak dBFS",
                "out peak", "limited ms");
    bool clipped = false;
    for (const Row& r : rows) {
        std::printf("%6d %8zu %12zu %14.2f %12.2f %10.1f\n", r.level, r.effects, r.cutFrames,
                    dbfs(r.mix.peakBeforeLimiter), dbfs(r.mix.peak),
                    1000.0 * static_cast<double>(r.mix.limitedFrames) / engine::AudioOutput::kRate);
        if (r.mix.peak >= 32767) clipped = true;
    }
    if (check && clipped) {
        std::fprintf(stderr, "busy_mix: a mix reached full scale\n");
        return 1;
    }
    return 0;
}
