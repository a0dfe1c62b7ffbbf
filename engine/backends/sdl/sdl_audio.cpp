#include "engine_sdl/sdl_audio.h"

#include <SDL.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "engine/formats/read_file.h"
#include "engine/host/audio_output.h"
#include "engine/log.h"
#include "engine/texture_cache.h"

namespace engine {
namespace sdl {

namespace {

// The channel count at the start; playEffect() doubles it when all are busy, up to kMostChannels.
constexpr int kFirstChannels = 16;

// SDL_mixer reads whatever it is given: a folder or a device under a sound's name is refused here.
// What the first bytes of a sound file say it is: "MP3", "Ogg", "WAV", "FLAC", or "" when unknown.
std::string soundKindOf(const unsigned char* head, size_t size) {
    if (size >= 3 && std::memcmp(head, "ID3", 3) == 0) return "MP3";
    if (size >= 2 && head[0] == 0xFF && (head[1] & 0xE0) == 0xE0) return "MP3";
    if (size >= 4 && std::memcmp(head, "OggS", 4) == 0) return "Ogg";
    if (size >= 4 && std::memcmp(head, "RIFF", 4) == 0) return "WAV";
    if (size >= 4 && std::memcmp(head, "fLaC", 4) == 0) return "FLAC";
    return "";
}

// A regular file within the size limit, and, for a name ending in ".mp3", MP3 inside: SDL_mixer
// reads the other kinds it knows by their contents, and when its decoder for them is not loaded
// it says nothing about the file.
bool readable(const std::string& path, std::string& why) {
    uint64_t size = 0;
    const int fd = openRegularFile(path, FileKind::Sound, &size, why);
    if (fd < 0) return false;
    unsigned char head[12] = {};
    const ssize_t n = read(fd, head, sizeof head);
    close(fd);
    const bool mp3Name = path.size() >= 4 && path.compare(path.size() - 4, 4, ".mp3") == 0;
    if (!mp3Name || n <= 0) return true;
    const std::string kind = soundKindOf(head, static_cast<size_t>(n));
    if (kind.empty() || kind == "MP3") return true;
    why = path + ": the file holds " + kind + " sound, not MP3 as its name says";
    return false;
}
constexpr int kMostChannels = 64;

void dropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// ALSA prints its own lines when it finds no card; the one line the game writes says it better.
void silenceAlsa() {
    // A static initialiser runs once, even when several threads arrive together.
    static const bool done = [] {
        // RTLD_NOLOAD takes the library only if it is already in the process; the second call
        // loads it, so the handler is in place before SDL probes for a card.
        void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD);
        if (!alsa) alsa = dlopen("libasound.so.2", RTLD_NOW);
        if (!alsa) return false;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
        if (set) set(&dropAlsaMessage);
        // Kept loaded: the handler must outlive every ALSA call.
        return set != nullptr;
    }();
    (void)done;
}

bool openMixer(std::string& error) {
    if (Mix_OpenAudio(AudioOutput::kRate, AUDIO_S16SYS, 2, 1024) != 0) {
        error = Mix_GetError();
        return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<SdlMixerAudio> SdlMixerAudio::open(std::string& error) {
    silenceAlsa();
    std::string first;
    bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!started) first = SDL_GetError();
    if (!started || !openMixer(first)) {
        // No sound card (a server, CI): the dummy driver plays into nothing, in real time. It
        // replaces the driver SDL chose without a hint, so this may run off the main thread.
        std::string second;
        bool opened = false;
        if (started) {
            opened = SDL_AudioInit("dummy") == 0 && openMixer(second);
        } else {
            SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
            started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
            opened = started && openMixer(second);
        }
        if (!opened) {
            if (second.empty()) second = SDL_GetError();
            if (started) SDL_QuitSubSystem(SDL_INIT_AUDIO);
            error = "no audio device opens (" + first + "; dummy driver: " + second + ")";
            return nullptr;
        }
        logInfo("no sound device (%s); sound goes to SDL's dummy driver", first.c_str());
    }
    // MP3 support comes from a decoder library SDL_mixer loads here; WAV needs none.
    if ((Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0) {
        logWarning("SDL_mixer has no MP3 decoder (%s); MP3 sounds will not play", Mix_GetError());
    }
    std::unique_ptr<SdlMixerAudio> audio(new SdlMixerAudio());
    const char* driver = SDL_GetCurrentAudioDriver();
    audio->driver_ = driver ? driver : "";
    audio->channelIds_.assign(static_cast<size_t>(Mix_AllocateChannels(kFirstChannels)), 0);
    Mix_VolumeMusic(AudioOutput::mixerVolume(AudioOutput::kMusicGain));
    Mix_SetPostMix(&SdlMixerAudio::limit, audio.get());
    return audio;
}

void SdlMixerAudio::limit(void* self, Uint8* stream, int bytes) {
    // The device format is the one asked for: 16-bit stereo.
    auto* audio = static_cast<SdlMixerAudio*>(self);
    audio->limiter_.process(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(bytes) / 4);
}

SdlMixerAudio::~SdlMixerAudio() {
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& entry : effects_) {
        if (entry.second) Mix_FreeChunk(entry.second);
    }
    for (auto& entry : tracks_) {
        if (entry.second) Mix_FreeMusic(entry.second);
    }
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Uses no object state, so LateAudio can call it without its mutex. The device must be open
// already, because Mix_LoadWAV converts the samples to the device's format. Returns null after
// logging the reason.
Mix_Chunk* SdlMixerAudio::decode(const std::string& file) {
    const std::string path = assetPath(file);
    Mix_Chunk* chunk = nullptr;
    std::string why;
    if (!readable(path, why)) {
        logWarning("sound effect cannot be played: %s", why.c_str());
    } else if (!(chunk = Mix_LoadWAV(path.c_str()))) {
        logWarning("sound effect %s cannot be played: %s", path.c_str(), Mix_GetError());
    }
    return chunk;
}

// Takes ownership of `chunk`, which may be null. The name leaves unloadWhenDone_ before the sweep,
// or the sweep could free the effect that is wanted again.
void SdlMixerAudio::adoptEffect(const std::string& file, Mix_Chunk* chunk) {
    unloadWhenDone_.erase(file);  // wanted again
    freeFinishedEffects();
    // A file that does not load stays null here, so it is reported once and not tried again.
    auto placed = effects_.emplace(file, chunk);
    if (!placed.second && chunk) Mix_FreeChunk(chunk);  // decoded twice: keep the first
}

Mix_Chunk* SdlMixerAudio::effect(const std::string& file) {
    unloadWhenDone_.erase(file);  // wanted again
    freeFinishedEffects();
    auto it = effects_.find(file);
    if (it != effects_.end()) return it->second;
    Mix_Chunk* chunk = decode(file);
    // A failure is stored as null too, so playing a broken file again neither reads it nor logs it
    // a second time.
    effects_[file] = chunk;
    return chunk;
}

bool SdlMixerAudio::isSounding(const Mix_Chunk* chunk) const {
    for (size_t c = 0; c < channelIds_.size(); ++c) {
        const int channel = static_cast<int>(c);
        // Mix_GetChunk still returns the last chunk of a channel that has finished, so Mix_Playing
        // must be asked first.
        if (Mix_Playing(channel) && Mix_GetChunk(channel) == chunk) return true;
    }
    return false;
}

void SdlMixerAudio::unloadEffect(const std::string& file) {
    auto it = effects_.find(file);
    // One that did not load stays known, so that it is not reported again.
    if (it == effects_.end() || !it->second) return;
    // Freeing a chunk that is playing would cut it off, so the name waits for a later
    // freeFinishedEffects().
    if (isSounding(it->second)) {
        unloadWhenDone_.insert(file);
        return;
    }
    Mix_FreeChunk(it->second);
    effects_.erase(it);
}

// Nothing calls this when a sound ends: it runs from effect(), adoptEffect() and stopAllEffects(),
// so a finished effect may stay in memory until one of them is called.
void SdlMixerAudio::freeFinishedEffects() {
    for (auto it = unloadWhenDone_.begin(); it != unloadWhenDone_.end();) {
        auto effect = effects_.find(*it);
        if (effect != effects_.end() && effect->second && isSounding(effect->second)) {
            ++it;
            continue;
        }
        if (effect != effects_.end()) {
            if (effect->second) Mix_FreeChunk(effect->second);
            effects_.erase(effect);
        }
        it = unloadWhenDone_.erase(it);
    }
}

// Tracks are cached like effects, failures included, but stay loaded until the destructor.
Mix_Music* SdlMixerAudio::music(const std::string& file) {
    auto it = tracks_.find(file);
    if (it != tracks_.end()) return it->second;
    const std::string path = assetPath(file);
    Mix_Music* track = nullptr;
    std::string why;
    if (!readable(path, why)) {
        logWarning("music cannot be played: %s", why.c_str());
    } else if (!(track = Mix_LoadMUS(path.c_str()))) {
        logWarning("music %s cannot be played: %s", path.c_str(), Mix_GetError());
    }
    tracks_[file] = track;
    return track;
}

void SdlMixerAudio::playMusic(const std::string& file, bool loop) {
    // Loaded before the halt, so the old music plays on while the file is read. It stops even when
    // the new track turns out to be null.
    Mix_Music* track = music(file);
    Mix_HaltMusic();
    paused_ = false;
    current_ = nullptr;
    if (!track) return;
    // SDL_mixer takes -1 as endless and 1 as a single play.
    if (Mix_PlayMusic(track, loop ? -1 : 1) != 0) {
        if (firstTime("sdl-music-play-" + file)) {
            logWarning("music %s does not start: %s", file.c_str(), Mix_GetError());
        }
        return;
    }
    current_ = track;
}

void SdlMixerAudio::pauseMusic() {
    if (!current_ || !Mix_PlayingMusic()) return;
    Mix_PauseMusic();
    paused_ = true;
}

void SdlMixerAudio::resumeMusic() {
    if (!paused_) return;
    Mix_ResumeMusic();
    paused_ = false;
}

void SdlMixerAudio::stopMusic() {
    Mix_HaltMusic();
    current_ = nullptr;
    paused_ = false;
}

bool SdlMixerAudio::isMusicPlaying() const {
    // Mix_PlayingMusic() stays non-zero while music is paused, hence the separate flag.
    return current_ != nullptr && !paused_ && Mix_PlayingMusic() != 0;
}

double SdlMixerAudio::musicPosition() const {
    if (!current_) return -1.0;
    return Mix_GetMusicPosition(current_);
}

uint32_t SdlMixerAudio::playEffect(const std::string& file, float gain) {
    Mix_Chunk* chunk = effect(file);
    if (!chunk) return 0;
    int channel = Mix_PlayChannel(-1, chunk, 0);
    if (channel < 0 && static_cast<int>(channelIds_.size()) < kMostChannels) {
        // Every channel is busy: a burst of cuts. Mix more at once rather than drop the sound.
        const int more = std::min(kMostChannels, static_cast<int>(channelIds_.size()) * 2);
        channelIds_.resize(static_cast<size_t>(Mix_AllocateChannels(more)), 0);
        channel = Mix_PlayChannel(-1, chunk, 0);
    }
    if (channel < 0) {
        if (firstTime("sdl-effect-channels")) {
            logWarning("all %zu sound channels are busy; an effect was dropped",
                       channelIds_.size());
        }
        return 0;
    }
    Mix_Volume(channel, AudioOutput::mixerVolume(gain * AudioOutput::kEffectGain));
    if (++lastId_ == 0) ++lastId_;  // 0 means "did not play"
    channelIds_[static_cast<size_t>(channel)] = lastId_;
    return lastId_;
}

int SdlMixerAudio::channelOf(uint32_t id) const {
    // Unused channels hold 0 as well, so searching for it would wrongly match one.
    if (id == 0) return -1;
    for (size_t c = 0; c < channelIds_.size(); ++c) {
        if (channelIds_[c] == id) return static_cast<int>(c);
    }
    return -1;
}

bool SdlMixerAudio::isEffectPlaying(uint32_t id) const {
    const int channel = channelOf(id);
    // The id stays in its slot after the sound ends, so finding the channel does not yet mean it
    // is playing.
    return channel >= 0 && Mix_Playing(channel) != 0;
}

void SdlMixerAudio::stopEffect(uint32_t id) {
    // A channel that has gone on to another effect has another id, so that effect is spared.
    const int channel = channelOf(id);
    if (channel >= 0) Mix_HaltChannel(channel);
}

void SdlMixerAudio::stopAllEffects() {
    Mix_HaltChannel(-1);
    // With all channels halted nothing is sounding, so each effect waiting to be unloaded goes
    // now.
    freeFinishedEffects();
}

void SdlMixerAudio::preloadEffect(const std::string& file) {
    effect(file);
}

void SdlMixerAudio::preloadMusic(const std::string& file) {
    music(file);
}

// --- LateAudio ---

LateAudio::LateAudio(Opener opener) {
    // Started in the constructor's body, once the other members are initialised, because run()
    // uses them at once. The opener moves into the thread's function and so outlives this call.
    thread_ = std::thread([this, opener = std::move(opener)] {
        run(opener);
        // SDL keeps per-thread data (its error text) that only its own threads free at exit.
        SDL_TLSCleanup();
    });
}

LateAudio::~LateAudio() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex so that run() cannot miss it between testing its condition and going
        // to sleep. The join waits for an opening or a decode under way; effects still queued are
        // abandoned.
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void LateAudio::run(const Opener& opener) {
    std::string error;
    // Opened without the mutex, so calls made meanwhile return at once with their request held or
    // dropped.
    std::unique_ptr<SdlMixerAudio> device = opener(error);
    if (!device) logWarning("the game plays without sound: %s", error.c_str());
    std::unique_lock<std::mutex> lock(mutex_);
    // Changes together with device_ under one lock: callers see either a pending opening or its
    // result. When it failed, both tests are false and later requests are ignored.
    opening_ = false;
    device_ = std::move(device);
    if (!device_) effectsToLoad_.clear();
    if (device_) {
        // The held requests are replayed with the lock still taken, so no newer call can overtake
        // them. Only the last track asked for is started: A, then B during the opening plays just
        // B.
        for (const std::string& file : musicToLoad_)
            device_->preloadMusic(file);
        if (!musicFile_.empty()) {
            device_->playMusic(musicFile_, musicLoop_);
            if (musicPaused_) device_->pauseMusic();
        }
    }
    musicToLoad_.clear();
    musicFile_.clear();
    idle_.notify_all();
    if (!device_) return;
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !effectsToLoad_.empty(); });
        if (stopping_) break;
        // Names the file that is in neither the queue nor the device, so that preloadEffect() and
        // unloadEffect() can still recognise it.
        decoding_ = effectsToLoad_.front();
        effectsToLoad_.pop_front();
        if (!device_->hasTried(decoding_)) {
            dropDecoded_ = false;
            lock.unlock();
            // Reading decoding_ unlocked is sound because only this thread writes it. Meanwhile
            // playEffect() may decode the same file itself; adoptEffect() then keeps the first
            // chunk.
            Mix_Chunk* chunk = SdlMixerAudio::decode(decoding_);
            lock.lock();
            // Set when the file was unloaded during its decode, and cleared again if it was then
            // preloaded once more.
            if (dropDecoded_) {
                if (chunk) Mix_FreeChunk(chunk);
            } else {
                device_->adoptEffect(decoding_, chunk);
            }
        }
        // Cleared only after the chunk is handed over, so waitForDevice() cannot return before the
        // effect is in the device.
        decoding_.clear();
        if (effectsToLoad_.empty()) idle_.notify_all();
    }
}

// Blocks until the opening is over and the effects queued are decoded. Returns null when no device
// opened; otherwise LateAudio still owns the result.
SdlMixerAudio* LateAudio::waitForDevice() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] {
        return !opening_ && (!device_ || (effectsToLoad_.empty() && decoding_.empty()));
    });
    return device_.get();
}

void LateAudio::playMusic(const std::string& file, bool loop) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (device_) return device_->playMusic(file, loop);
    if (!opening_) return;
    musicFile_ = file;
    musicLoop_ = loop;
    musicPaused_ = false;
}

void LateAudio::pauseMusic() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (device_) return device_->pauseMusic();
    if (!musicFile_.empty()) musicPaused_ = true;
}

void LateAudio::resumeMusic() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (device_) return device_->resumeMusic();
    musicPaused_ = false;
}

void LateAudio::stopMusic() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (device_) return device_->stopMusic();
    musicFile_.clear();
    musicPaused_ = false;
}

bool LateAudio::isMusicPlaying() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (device_) return device_->isMusicPlaying();
    // While the device opens, a waiting track already counts as playing unless it was paused.
    return !musicFile_.empty() && !musicPaused_;
}

uint32_t LateAudio::playEffect(const std::string& file, float gain) {
    std::lock_guard<std::mutex> lock(mutex_);
    return device_ ? device_->playEffect(file, gain) : 0;
}

void LateAudio::stopEffect(uint32_t id) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (device_) device_->stopEffect(id);
}

void LateAudio::stopAllEffects() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (device_) device_->stopAllEffects();
}

void LateAudio::preloadEffect(const std::string& file) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!opening_ && !device_) return;
        if (file == decoding_) dropDecoded_ = false;
        // One already decoded is kept (and no longer unloaded once it ends).
        if (device_ && device_->hasTried(file)) return device_->preloadEffect(file);
        if (file == decoding_) return;
        // A file may be queued twice; run() skips it the second time, as the device has tried it
        // by then.
        effectsToLoad_.push_back(file);
    }
    wake_.notify_one();
}

// The file may be queued, in the middle of its decode or in the device, so all three places are
// dealt with under one lock.
void LateAudio::unloadEffect(const std::string& file) {
    std::lock_guard<std::mutex> lock(mutex_);
    effectsToLoad_.erase(std::remove(effectsToLoad_.begin(), effectsToLoad_.end(), file),
                         effectsToLoad_.end());
    if (file == decoding_) dropDecoded_ = true;
    if (device_) device_->unloadEffect(file);
}

void LateAudio::preloadMusic(const std::string& file) {
    std::lock_guard<std::mutex> lock(mutex_);
    // With a device the track loads right here on the caller's thread; during the opening it is
    // left for run().
    if (device_) return device_->preloadMusic(file);
    if (opening_) musicToLoad_.push_back(file);
}

}  // namespace sdl
}  // namespace engine
