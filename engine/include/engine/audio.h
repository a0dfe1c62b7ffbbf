// Sound: one looping background-music channel and short effects with 32-bit ids. The platform
// installs a backend (SDL_mixer on the desktop, the recording backend headless); without one,
// calls go to a silent backend so the game plays on.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace engine {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Starts `file` from its beginning on the music channel, replacing what plays.
    virtual void playMusic(const std::string& file, bool loop) = 0;
    virtual void pauseMusic() = 0;
    // Continues a paused track from where it was paused; does nothing when none is paused.
    virtual void resumeMusic() = 0;
    virtual void stopMusic() = 0;
    virtual bool isMusicPlaying() const = 0;
    // Starts an effect at `gain` (1 = as the file is; the output's own level comes on top).
    // Returns the effect's id (never 0 for a started effect; 0 when it could not play).
    virtual uint32_t playEffect(const std::string& file, float gain) = 0;
    virtual void stopEffect(uint32_t id) = 0;
    virtual void stopAllEffects() = 0;
    // Decodes an effect ahead of its first play (off the main thread where the backend can).
    virtual void preloadEffect(const std::string& file) = 0;
    // Frees a decoded effect; a later play or preload decodes it again. One still sounding plays
    // to its end first.
    virtual void unloadEffect(const std::string& file) = 0;
    virtual void preloadMusic(const std::string& file) = 0;
};

class AudioEngine {
public:
    static AudioEngine& getInstance();

    void setBackend(std::unique_ptr<AudioBackend> backend);
    // Hands over the current backend, leaving the silent one in its place (to put a recorder in
    // front of it).
    std::unique_ptr<AudioBackend> releaseBackend();
    AudioBackend& backend() { return *backend_; }

    void playBackgroundMusic(const std::string& file, bool loop = true) {
        backend_->playMusic(file, loop);
    }
    void pauseBackgroundMusic() { backend_->pauseMusic(); }
    void resumeBackgroundMusic() { backend_->resumeMusic(); }
    void stopBackgroundMusic() { backend_->stopMusic(); }
    bool isBackgroundMusicPlaying() const { return backend_->isMusicPlaying(); }
    // Starts an effect. Asked for again in the same frame (eight identical fruit cut by one
    // stroke), it starts a second, quieter copy at most and then answers with that copy's id, so
    // a pile of cuts sounds a little louder, not many times louder. Played again shortly after,
    // its level varies by a few percent, drawn from the audio layer's own generator (never the
    // game's random sequence), so a run of the same cut does not sound like one sample.
    uint32_t playEffect(const std::string& file);
    void stopEffect(uint32_t id) { backend_->stopEffect(id); }
    void stopAllEffects() { backend_->stopAllEffects(); }
    void preloadEffect(const std::string& file) { backend_->preloadEffect(file); }
    void unloadEffect(const std::string& file) { backend_->unloadEffect(file); }
    void preloadBackgroundMusic(const std::string& file) { backend_->preloadMusic(file); }

    // The audio clock: frames ended and seconds of game time since the backend was installed.
    // The director ends a frame after drawing it; what the game plays is stamped with this time.
    void endFrame(double dt);
    uint64_t frame() const { return frame_; }
    double time() const { return time_; }

    static constexpr float kSecondCopyGain = 0.5f;  // a second copy in one frame, before variation
    static constexpr double kRepeatWindow = 1.0;    // seconds within which a replay varies
    static constexpr float kVariation = 0.06f;      // the most a replay's level moves either way

private:
    AudioEngine();
    std::unique_ptr<AudioBackend> backend_;
    struct LastPlay {
        uint64_t frame = 0;
        double time = 0.0;
        int copies = 0;  // started in that frame
        uint32_t id = 0;
    };
    float variedGain();

    uint64_t frame_ = 0;
    double time_ = 0.0;
    std::map<std::string, LastPlay> lastPlays_;
    uint32_t variationState_ = 0;
};

}  // namespace engine
