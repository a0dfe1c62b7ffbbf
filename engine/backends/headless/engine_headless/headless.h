// The headless platform: no window and no GL; frames of exactly 1/60 s, an audio backend that
// records every call, and an in-memory settings store. Tests, tools and the sim run on it, and a
// given seed and input give the same frames every time. It is a host like any other: its frames
// go through the engine's HostLoop with a fixed clock.
#pragma once

#include <cstdint>

#include "engine/geometry.h"
#include "engine/host/audio_recorder.h"
#include "engine/host/platform.h"
#include "engine/keypad.h"

namespace engine {
namespace headless {

class Platform : public engine::Platform {
public:
    static constexpr double kFrameTime = 1.0 / 60.0;

    // Sets up the director's view with this frame size (pixels), the recording audio and a fresh
    // in-memory store.
    explicit Platform(float frameWidth = 1280, float frameHeight = 720);
    // Ends the running scene and everything the director holds.
    ~Platform() override;
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    // Runs frames of exactly 1/60 s while the frame loop is on; a stopped loop runs nothing.
    void step(int frames = 1);
    // One frame of the given length (replays run the recorded frame times).
    void stepWith(double dt);
    uint64_t frame() const { return loop_.framesRun(); }
    double time() const { return static_cast<double>(frame()) * kFrameTime; }

    RecordingAudio& audio() { return *audio_; }
    HostLoop& loop() { return loop_; }

    // Input in design units, converted to the view pixels the engine receives.
    void touchDown(float x, float y, int id = 0);
    void touchMove(float x, float y, int id = 0);
    void touchUp(float x, float y, int id = 0);
    void touchCancel(float x, float y, int id = 0);
    void key(KeyCode key);

    // engine::Platform
    Size viewSize() const override { return view_; }
    Renderer* renderer() override { return nullptr; }

private:
    void touch(int phase, float x, float y, int id);
    Size view_;
    HostLoop loop_;
    RecordingAudio* audio_ = nullptr;  // owned by the audio engine
};

}  // namespace headless
}  // namespace engine
