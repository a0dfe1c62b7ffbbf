#include "engine/host/audio_recorder.h"

#include <utility>

namespace engine {

RecordingAudio::RecordingAudio(std::unique_ptr<AudioBackend> inner) : inner_(std::move(inner)) {}

void RecordingAudio::playMusic(const std::string& file, bool loop) {
    if (inner_) inner_->playMusic(file, loop);
    music_ = file;
    musicPlaying_ = true;
    musicPaused_ = false;
    record({"music", file, 0, loop});
}

void RecordingAudio::pauseMusic() {
    if (inner_) inner_->pauseMusic();
    if (musicPlaying_) {
        musicPlaying_ = false;
        musicPaused_ = true;
    }
    record({"pauseMusic", "", 0, false});
}

void RecordingAudio::resumeMusic() {
    if (inner_) inner_->resumeMusic();
    if (musicPaused_) {
        musicPlaying_ = true;
        musicPaused_ = false;
    }
    record({"resumeMusic", "", 0, false});
}

void RecordingAudio::stopMusic() {
    if (inner_) inner_->stopMusic();
    musicPlaying_ = false;
    musicPaused_ = false;
    record({"stopMusic", "", 0, false});
}

void RecordingAudio::record(AudioEvent event) {
    const AudioEngine& clock = AudioEngine::getInstance();
    event.frame = clock.frame();
    event.time = clock.time();
    events_.push_back(std::move(event));
}

uint32_t RecordingAudio::playEffect(const std::string& file, float gain) {
    const uint32_t id = ++nextId_;
    if (inner_) {
        const uint32_t innerId = inner_->playEffect(file, gain);
        if (innerId) innerIds_[id] = innerId;
        // Effects are short; ids this old have long finished playing.
        if (innerIds_.size() > 4096) innerIds_.erase(innerIds_.begin());
    }
    record({"effect", file, id, false, gain});
    return id;
}

void RecordingAudio::stopEffect(uint32_t id) {
    if (inner_) {
        auto it = innerIds_.find(id);
        if (it != innerIds_.end()) {
            inner_->stopEffect(it->second);
            innerIds_.erase(it);
        }
    }
    record({"stopEffect", "", id, false});
}

void RecordingAudio::stopAllEffects() {
    if (inner_) inner_->stopAllEffects();
    innerIds_.clear();
    record({"stopAllEffects", "", 0, false});
}

void RecordingAudio::preloadEffect(const std::string& file) {
    if (inner_) inner_->preloadEffect(file);
    record({"preloadEffect", file, 0, false});
}

void RecordingAudio::unloadEffect(const std::string& file) {
    if (inner_) inner_->unloadEffect(file);
    record({"unloadEffect", file, 0, false});
}

void RecordingAudio::preloadMusic(const std::string& file) {
    if (inner_) inner_->preloadMusic(file);
    record({"preloadMusic", file, 0, false});
}

std::vector<AudioEvent> RecordingAudio::takeEvents() {
    std::vector<AudioEvent> out;
    // The swap leaves events_ empty, so each event is handed out once.
    out.swap(events_);
    return out;
}

}  // namespace engine
