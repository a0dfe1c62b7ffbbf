/*
 * Passes audio calls on to an optional inner backend and logs each one as an event, so it also
 * works with no inner backend at all. It tracks the music state itself and gives out its own
 * effect ids, mapped to the inner ones in innerIds_. takeEvents hands over the log and starts a
 * new one.
 */
#include "engine/audio_recorder.h"

namespace engine {

RecordingAudio::RecordingAudio(std::unique_ptr<AudioBackend> inner) : inner_(std::move(inner)) {}

void RecordingAudio::playMusic(const std::string& file, bool loop) {
    if (inner_) inner_->playMusic(file, loop);
    music_ = file;
    musicPlaying_ = true;
    musicPaused_ = false;
    events_.push_back({"music", file, 0, loop});
}

void RecordingAudio::pauseMusic() {
    if (inner_) inner_->pauseMusic();
    if (musicPlaying_) {
        musicPlaying_ = false;
        musicPaused_ = true;
    }
    events_.push_back({"pauseMusic", "", 0, false});
}

void RecordingAudio::resumeMusic() {
    if (inner_) inner_->resumeMusic();
    // Resuming counts only after a pause; after stopMusic the state stays not playing, though the
    // event is still logged.
    if (musicPaused_) {
        musicPlaying_ = true;
        musicPaused_ = false;
    }
    events_.push_back({"resumeMusic", "", 0, false});
}

void RecordingAudio::stopMusic() {
    if (inner_) inner_->stopMusic();
    musicPlaying_ = false;
    musicPaused_ = false;
    events_.push_back({"stopMusic", "", 0, false});
}

uint32_t RecordingAudio::playEffect(const std::string& file) {
    const uint32_t id = ++nextId_;
    if (inner_) {
        const uint32_t innerId = inner_->playEffect(file);
        // An inner id of 0 is not stored, so a later stopEffect for this id reaches no inner
        // effect; the caller still gets the recorder's own id.
        if (innerId) innerIds_[id] = innerId;
        // Effects are short; ids this old have long finished playing.
        if (innerIds_.size() > 4096) innerIds_.erase(innerIds_.begin());
    }
    events_.push_back({"effect", file, id, false});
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
    // Logged even when the id is unknown or was already stopped.
    events_.push_back({"stopEffect", "", id, false});
}

void RecordingAudio::stopAllEffects() {
    if (inner_) inner_->stopAllEffects();
    innerIds_.clear();
    events_.push_back({"stopAllEffects", "", 0, false});
}

void RecordingAudio::preloadEffect(const std::string& file) {
    if (inner_) inner_->preloadEffect(file);
    events_.push_back({"preloadEffect", file, 0, false});
}

void RecordingAudio::unloadEffect(const std::string& file) {
    if (inner_) inner_->unloadEffect(file);
    events_.push_back({"unloadEffect", file, 0, false});
}

void RecordingAudio::preloadMusic(const std::string& file) {
    if (inner_) inner_->preloadMusic(file);
    events_.push_back({"preloadMusic", file, 0, false});
}

std::vector<AudioEvent> RecordingAudio::takeEvents() {
    std::vector<AudioEvent> out;
    // The swap leaves events_ empty, so each event is handed out once.
    out.swap(events_);
    return out;
}

}  // namespace engine
