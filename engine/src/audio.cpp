#include "engine/audio.h"

namespace engine {
namespace {

// Plays nothing; used until a platform installs its backend, and where no device opens.
class SilentAudio : public AudioBackend {
public:
    void playMusic(const std::string&, bool) override { playing_ = true; }
    void pauseMusic() override { playing_ = false; }
    void resumeMusic() override {}
    void stopMusic() override { playing_ = false; }
    bool isMusicPlaying() const override { return playing_; }
    uint32_t playEffect(const std::string&, float) override { return ++lastId_; }
    void stopEffect(uint32_t) override {}
    void stopAllEffects() override {}
    void preloadEffect(const std::string&) override {}
    void unloadEffect(const std::string&) override {}
    void preloadMusic(const std::string&) override {}

private:
    bool playing_ = false;
    uint32_t lastId_ = 0;
};

}  // namespace

AudioEngine& AudioEngine::getInstance() {
    static AudioEngine instance;
    return instance;
}

AudioEngine::AudioEngine() : backend_(std::make_unique<SilentAudio>()) {}

std::unique_ptr<AudioBackend> AudioEngine::releaseBackend() {
    std::unique_ptr<AudioBackend> old = std::move(backend_);
    backend_ = std::make_unique<SilentAudio>();
    return old;
}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    backend_ = backend ? std::move(backend) : std::make_unique<SilentAudio>();
    frame_ = 0;
    time_ = 0.0;
}

void AudioEngine::endFrame(double dt) {
    ++frame_;
    time_ += dt;
}

}  // namespace engine
