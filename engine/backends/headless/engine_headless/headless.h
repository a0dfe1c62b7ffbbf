// The headless platform: no window and no GL; frames of exactly 1/60 s, an audio backend that
// records every call, and an in-memory settings store. Tests, tools and the sim run on it, and a
// given seed and input give the same frames every time.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/geometry.h"
#include "engine/keypad.h"

namespace engine {
namespace headless {

struct AudioEvent {
    std::string op;    // "music", "pauseMusic", "resumeMusic", "stopMusic", "effect", "stopEffect",
                       // "stopAllEffects", "preloadEffect", "preloadMusic"
    std::string file;  // for music, effect and preloads
    uint32_t id = 0;   // for effect and stopEffect
    bool loop = false;  // for music
};

// Records every call in order; music state is tracked so is-playing answers truthfully. It can
// sit in front of a real backend (the desktop's, while a game is recorded): the calls go on to
// it, and the game sees this recorder's own effect ids, the same ones a replay produces.
class RecordingAudio : public AudioBackend {
public:
    explicit RecordingAudio(std::unique_ptr<AudioBackend> inner = nullptr);
    void playMusic(const std::string& file, bool loop) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void stopMusic() override;
    bool isMusicPlaying() const override { return musicPlaying_; }
    uint32_t playEffect(const std::string& file) override;
    void stopEffect(uint32_t id) override;
    void stopAllEffects() override;
    void preloadEffect(const std::string& file) override;
    void preloadMusic(const std::string& file) override;

    const std::vector<AudioEvent>& events() const { return events_; }
    // Hands over what was recorded since the last call.
    std::vector<AudioEvent> takeEvents();
    const std::string& currentMusic() const { return music_; }
    bool isMusicPaused() const { return musicPaused_; }

private:
    std::unique_ptr<AudioBackend> inner_;
    std::map<uint32_t, uint32_t> innerIds_;
    std::vector<AudioEvent> events_;
    std::string music_;
    bool musicPlaying_ = false;
    bool musicPaused_ = false;
    uint32_t nextId_ = 0;
};

class Platform {
public:
    static constexpr double kFrameTime = 1.0 / 60.0;

    // Sets up the director's view with this frame size (pixels), the recording audio and a fresh
    // in-memory store.
    explicit Platform(float frameWidth = 1280, float frameHeight = 720);
    // Ends the running scene and everything the director holds.
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    // Runs frames of exactly 1/60 s while the frame loop is on; a stopped loop runs nothing.
    void step(int frames = 1);
    // One frame of the given length (replays run the recorded frame times).
    void stepWith(double dt);
    uint64_t frame() const { return frames_; }
    double time() const { return static_cast<double>(frames_) * kFrameTime; }

    RecordingAudio& audio() { return *audio_; }

    // Input in design units, converted to the view pixels the engine receives.
    void touchDown(float x, float y, int id = 0);
    void touchMove(float x, float y, int id = 0);
    void touchUp(float x, float y, int id = 0);
    void touchCancel(float x, float y, int id = 0);
    void key(KeyCode key);

private:
    void touch(int phase, float x, float y, int id);
    RecordingAudio* audio_ = nullptr;  // owned by the audio engine
    uint64_t frames_ = 0;
};

}  // namespace headless
}  // namespace engine
