// Desktop sound through SDL_mixer: the background track on SDL_mixer's music channel (looped,
// paused and resumed from the same place) and effects on mixing channels, each started effect
// known by a 32-bit id that stops it.
//
// What it supports: MP3 (and WAV, OGG) music and effects, decoded once and kept; stop by id and
// stop all; a missing or unreadable file is logged once and then ignored, so the game plays on.
// Opening falls back to SDL's dummy driver when the machine has no sound device.
#pragma once

#include <SDL_mixer.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio.h"
#include "engine/host/audio_output.h"

namespace engine {
namespace sdl {

class SdlMixerAudio : public AudioBackend {
public:
    // Opens the audio device (the dummy driver when no other opens) and SDL_mixer. Null, with the
    // reason in `error`, when not even that works.
    static std::unique_ptr<SdlMixerAudio> open(std::string& error);
    ~SdlMixerAudio() override;
    SdlMixerAudio(const SdlMixerAudio&) = delete;
    SdlMixerAudio& operator=(const SdlMixerAudio&) = delete;

    void playMusic(const std::string& file, bool loop) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void stopMusic() override;
    bool isMusicPlaying() const override;
    uint32_t playEffect(const std::string& file, float gain = 1.0f) override;
    void stopEffect(uint32_t id) override;
    void stopAllEffects() override;
    void preloadEffect(const std::string& file) override;
    // An effect still sounding is freed at a later call, once it has ended.
    void unloadEffect(const std::string& file) override;
    void preloadMusic(const std::string& file) override;

    // Decodes an effect into the open device's format, on any thread; null (logged) when the
    // file does not load. adoptEffect() keeps the result, on the thread that plays.
    static Mix_Chunk* decode(const std::string& file);
    void adoptEffect(const std::string& file, Mix_Chunk* chunk);

    // The SDL audio driver in use ("pulseaudio", "alsa", "dummy", ...).
    const std::string& driver() const { return driver_; }
    // Whether the effect is decoded and kept.
    bool isEffectLoaded(const std::string& file) const {
        auto it = effects_.find(file);
        return it != effects_.end() && it->second != nullptr;
    }
    // Whether the effect was decoded, or tried and found not to load.
    bool hasTried(const std::string& file) const { return effects_.count(file) != 0; }
    // Whether the effect with this id is still sounding.
    bool isEffectPlaying(uint32_t id) const;
    // Seconds into the current track (where supported by the decoder), -1 when unknown.
    double musicPosition() const;

private:
    SdlMixerAudio() = default;
    static void limit(void* self, Uint8* stream, int bytes);  // SDL_mixer's post-mix, audio thread
    Mix_Chunk* effect(const std::string& file);
    Mix_Music* music(const std::string& file);
    int channelOf(uint32_t id) const;
    bool isSounding(const Mix_Chunk* chunk) const;
    void freeFinishedEffects();

    std::string driver_;
    std::map<std::string, Mix_Chunk*> effects_;
    std::set<std::string> unloadWhenDone_;  // unloaded while sounding
    std::map<std::string, Mix_Music*> tracks_;
    std::vector<uint32_t> channelIds_;  // the id of the effect each channel played last
    Mix_Music* current_ = nullptr;
    bool paused_ = false;
    uint32_t lastId_ = 0;
    PeakLimiter limiter_;  // touched only on the audio thread
};

// The sound device opened on a thread of its own, so that the window does not wait for it: on a
// machine without a sound card SDL can take a tenth of a second to give up on ALSA. Until the
// device is open, the music the game asks for is remembered and starts when the device comes;
// effects asked for meanwhile do not play. The same thread then decodes the effects the game
// preloads, one at a time, so that an effect is not decoded on the main thread when it first
// plays, and the main thread never waits for a decoding. Every call may come from the main thread
// while the device is being opened.
class LateAudio : public AudioBackend {
public:
    using Opener = std::function<std::unique_ptr<SdlMixerAudio>(std::string& error)>;
    // Starts opening the device with `opener` (SdlMixerAudio::open; tests hold it back).
    explicit LateAudio(Opener opener = &SdlMixerAudio::open);
    ~LateAudio() override;  // drops the decodings not started and waits for the thread
    LateAudio(const LateAudio&) = delete;
    LateAudio& operator=(const LateAudio&) = delete;

    // Blocks until the device has opened and the effects preloaded so far are decoded; the
    // device, or null when none opened.
    SdlMixerAudio* waitForDevice();

    void playMusic(const std::string& file, bool loop) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void stopMusic() override;
    bool isMusicPlaying() const override;
    uint32_t playEffect(const std::string& file, float gain = 1.0f) override;
    void stopEffect(uint32_t id) override;
    void stopAllEffects() override;
    void preloadEffect(const std::string& file) override;  // queued for the sound thread
    void unloadEffect(const std::string& file) override;
    void preloadMusic(const std::string& file) override;

private:
    void run(const Opener& opener);

    mutable std::mutex mutex_;
    std::condition_variable wake_;  // an effect to decode, or the end
    std::condition_variable idle_;  // the device opened, or the queue ran dry
    std::unique_ptr<SdlMixerAudio> device_;
    bool opening_ = true;
    std::string decoding_;      // the effect the sound thread is decoding
    bool dropDecoded_ = false;  // unloaded while it was being decoded
    bool stopping_ = false;
    // What the game asked for before the device came.
    std::string musicFile_;
    bool musicLoop_ = false, musicPaused_ = false;
    std::vector<std::string> musicToLoad_;
    std::deque<std::string> effectsToLoad_;
    std::thread thread_;
};

}  // namespace sdl
}  // namespace engine
