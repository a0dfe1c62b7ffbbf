#include "engine/audio.h"

namespace engine {
namespace {

constexpr uint32_t kVariationSeed = 0x2545F491u;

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

AudioEngine::AudioEngine()
    : backend_(std::make_unique<SilentAudio>()), variationState_(kVariationSeed) {}

std::unique_ptr<AudioBackend> AudioEngine::releaseBackend() {
    std::unique_ptr<AudioBackend> old = std::move(backend_);
    // The move leaves backend_ null, so it is refilled before returning. The caller now owns the
    // old backend and can, for instance, wrap it in another and pass that to setBackend.
    backend_ = std::make_unique<SilentAudio>();
    return old;
}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    backend_ = backend ? std::move(backend) : std::make_unique<SilentAudio>();
    frame_ = 0;
    time_ = 0.0;
    lastPlays_.clear();
    variationState_ = kVariationSeed;
}

uint32_t AudioEngine::playEffect(const std::string& file) {
    auto found = lastPlays_.find(file);
    if (found == lastPlays_.end()) {
        const uint32_t id = backend_->playEffect(file, 1.0f);
        LastPlay first;
        first.frame = frame_;
        first.time = time_;
        first.copies = 1;
        first.id = id;
        lastPlays_.emplace(file, first);
        return id;
    }
    LastPlay& last = found->second;
    if (last.frame == frame_) {
        if (last.copies >= 2) return last.id;
        const uint32_t id = backend_->playEffect(file, kSecondCopyGain * variedGain());
        last.copies = 2;
        if (id) last.id = id;
        return last.id;
    }
    const float gain = time_ - last.time < kRepeatWindow ? variedGain() : 1.0f;
    last = LastPlay{frame_, time_, 1, backend_->playEffect(file, gain)};
    return last.id;
}

float AudioEngine::variedGain() {
    // xorshift32: the audio layer's own sequence, the same on every platform.
    variationState_ ^= variationState_ << 13;
    variationState_ ^= variationState_ >> 17;
    variationState_ ^= variationState_ << 5;
    const float unit = static_cast<float>(variationState_ >> 8) / static_cast<float>(1u << 24);
    return 1.0f + kVariation * (2.0f * unit - 1.0f);
}

void AudioEngine::endFrame(double dt) {
    ++frame_;
    time_ += dt;
}

}  // namespace engine
