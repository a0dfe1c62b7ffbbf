// An audio backend that records every call in order, for the headless platform, the simulator's
// dumps and recordings of real games. Music state is tracked so is-playing answers truthfully. It
// can sit in front of a real backend (the desktop's, while a game is recorded): the calls go on to
// it, and the game sees this recorder's own effect ids, the same ones a replay produces.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"

namespace engine {

struct AudioEvent {
    std::string op;    // "music", "pauseMusic", "resumeMusic", "stopMusic", "effect", "stopEffect",
                       // "stopAllEffects", "preloadEffect", "unloadEffect", "preloadMusic"
    std::string file;  // for music, effect and preloads
    uint32_t id = 0;   // for effect and stopEffect
    bool loop = false;   // for music
    float gain = 1.0f;   // for effect
    uint64_t frame = 0;  // the audio clock when it happened (AudioEngine::frame(), time())
    double time = 0.0;
};

class RecordingAudio : public AudioBackend {
public:
    explicit RecordingAudio(std::unique_ptr<AudioBackend> inner = nullptr);
    void playMusic(const std::string& file, bool loop) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void stopMusic() override;
    bool isMusicPlaying() const override { return musicPlaying_; }
    uint32_t playEffect(const std::string& file, float gain) override;
    void stopEffect(uint32_t id) override;
    void stopAllEffects() override;
    void preloadEffect(const std::string& file) override;
    void unloadEffect(const std::string& file) override;
    void preloadMusic(const std::string& file) override;

    const std::vector<AudioEvent>& events() const { return events_; }
    // Hands over what was recorded since the last call.
    std::vector<AudioEvent> takeEvents();
    const std::string& currentMusic() const { return music_; }
    bool isMusicPaused() const { return musicPaused_; }

private:
    void record(AudioEvent event);
    std::unique_ptr<AudioBackend> inner_;
    std::map<uint32_t, uint32_t> innerIds_;
    std::vector<AudioEvent> events_;
    std::string music_;
    bool musicPlaying_ = false;
    bool musicPaused_ = false;
    uint32_t nextId_ = 0;
};

}  // namespace engine
