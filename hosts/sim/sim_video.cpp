#include "sim_video.h"

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>

#include "engine/director.h"
#include "engine/formats/image.h"
#include "engine/host/offline_mixer.h"
#include "engine_sdl/sound_decoder.h"
#include "offscreen_renderer.h"
#include "sim_options.h"

namespace sim {
namespace {

volatile std::sig_atomic_t stopRequested = 0;

void onStopSignal(int) {
    stopRequested = 1;
}

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

bool GameVideo::interrupted() {
    return stopRequested != 0;
}

bool GameVideo::open(const Options& options, offscreen::OffscreenRenderer& renderer, double seconds,
                     std::string& error) {
    if (!renderer.isOpen()) {
        error = "the offscreen renderer is not open";
        return false;
    }
    const int pw = renderer.context().width(), ph = renderer.context().height();
    if (!options.videoNote.empty())
        std::fprintf(stderr, "juicestorm-sim: --video: %s\n", options.videoNote.c_str());
    if (!export_.open(options.videoFile, options.videoWidth, options.videoHeight, pw, ph, error))
        return false;
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    renderer_ = &renderer;
    path_ = options.videoFile;
    expected_ = seconds;
    started_ = now();
    active_ = true;
    engine::Director::getInstance()->setRenderer(&renderer.renderer());
    return true;
}

bool GameVideo::frameDrawn(double dt, std::string& error) {
    if (!active_) return true;
    const double end = gameTime_ + dt;
    gameTime_ = end;
    // Picture i shows the game at i/60 s: the frame that was on the screen then. Recorded frame
    // times add up with float rounding, so a frame that ends within a millisecond of a picture's
    // time is taken to end at it.
    bool captured = false;
    engine::Image image;
    while (static_cast<double>(export_.pictures()) / video::kFps < end - 1e-3) {
        if (!captured) {
            if (!renderer_->capture(image)) {
                error = "cannot read the frame drawn offscreen";
                return false;
            }
            captured = true;
        }
        if (!export_.addPicture(image.rgba.data(), error)) return false;
        const int done = export_.pictures();
        if (done % 30 == 0) {
            const double spent = now() - started_;
            const double total = std::max(expected_ * video::kFps, static_cast<double>(done));
            const double left = spent / done * (total - done);
            std::fprintf(stderr, "\r%s: %d of %.0f frames, %.0f s left   ", path_.c_str(), done,
                         total, std::max(0.0, left));
            std::fflush(stderr);
        }
    }
    return true;
}

void GameVideo::keepSounds(engine::RecordingAudio& audio) {
    if (!active_) return;
    const std::vector<engine::AudioEvent>& events = audio.events();
    sounds_.insert(sounds_.end(), events.begin(), events.end());
}

bool GameVideo::finish(engine::RecordingAudio& audio, std::string& error) {
    if (!active_) return true;
    std::vector<engine::AudioEvent> events = sounds_;
    const std::vector<engine::AudioEvent>& rest = audio.events();
    events.insert(events.end(), rest.begin(), rest.end());
    const double seconds = static_cast<double>(export_.pictures()) / video::kFps;
    std::unique_ptr<engine::sdl::SoundDecoder> decoder = engine::sdl::SoundDecoder::open(error);
    if (!decoder) {
        error = "cannot decode the game's sounds: " + error;
        abandon();
        return false;
    }
    const engine::OfflineMix mix = engine::mixOffline(events, seconds, decoder->source());
    for (const std::string& file : mix.missing)
        std::fprintf(stderr, "\n%s: no sound for %s; it is silent in the video", path_.c_str(),
                     file.c_str());
    const int pictures = export_.pictures();
    if (!export_.finish(mix.samples, error)) {
        abandon();
        return false;
    }
    const double spent = now() - started_;
    std::fprintf(stderr, "\r%s: %.1f s, %d frames in %.1f s, %.1f frames a second\n", path_.c_str(),
                 seconds, pictures, spent, pictures / std::max(1e-6, spent));
    active_ = false;
    return true;
}

void GameVideo::abandon() {
    if (!active_) return;
    export_.abandon();
    active_ = false;
    std::fprintf(stderr, "\n");
}

}  // namespace sim
