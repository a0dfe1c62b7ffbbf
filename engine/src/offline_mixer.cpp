#include "engine/host/offline_mixer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "engine/host/audio_output.h"

namespace engine {
namespace {

struct Voice {
    const Pcm* pcm = nullptr;
    size_t at = 0;  // next frame of the sound
    int volume = 128;
    bool loop = false;
    uint32_t id = 0;
};

// SDL_mixer's sum: each voice is scaled by its volume (0..128) and added with saturation.
void addVoice(std::vector<int32_t>& mix, size_t from, size_t to, Voice& voice) {
    const std::vector<int16_t>& src = voice.pcm->samples;
    const size_t length = voice.pcm->frames();
    for (size_t f = from; f < to && length > 0; ++f) {
        if (voice.at >= length) {
            if (!voice.loop) break;
            voice.at = 0;
        }
        for (int c = 0; c < 2; ++c) {
            int32_t& out = mix[2 * f + static_cast<size_t>(c)];
            const int32_t sample = src[2 * voice.at + static_cast<size_t>(c)] * voice.volume / 128;
            out = std::clamp(out + sample, -32768, 32767);
        }
        ++voice.at;
    }
}

bool finished(const Voice& voice) {
    return !voice.pcm || (!voice.loop && voice.at >= voice.pcm->frames());
}

}  // namespace

OfflineMix mixOffline(const std::vector<AudioEvent>& events, double seconds,
                      const PcmSource& source) {
    OfflineMix result;
    const size_t total = static_cast<size_t>(std::max(0.0, seconds) * AudioOutput::kRate);
    std::vector<int32_t> mix(2 * total, 0);
    const int musicVolume = AudioOutput::mixerVolume(AudioOutput::kMusicGain);

    Voice music;
    bool musicPaused = false;
    std::vector<Voice> effects;
    std::map<std::string, bool> reported;
    const auto decoded = [&](const std::string& file) {
        const Pcm* pcm = source(file);
        if (!pcm && !reported[file]) {
            reported[file] = true;
            result.missing.push_back(file);
        }
        return pcm;
    };

    // Music first, then effects in the order they started, as SDL_mixer adds them.
    const auto render = [&](size_t from, size_t to) {
        if (from >= to) return;
        if (music.pcm && !musicPaused) addVoice(mix, from, to, music);
        for (Voice& v : effects)
            addVoice(mix, from, to, v);
        effects.erase(std::remove_if(effects.begin(), effects.end(), finished), effects.end());
    };

    size_t now = 0;
    for (const AudioEvent& e : events) {
        const double at = std::max(0.0, e.time) * AudioOutput::kRate;
        const size_t frame = std::min(total, static_cast<size_t>(std::llround(at)));
        if (frame > now) {
            render(now, frame);
            now = frame;
        }
        if (e.op == "music") {
            music = Voice{decoded(e.file), 0, musicVolume, e.loop, 0};
            musicPaused = false;
        } else if (e.op == "pauseMusic") {
            musicPaused = music.pcm != nullptr;
        } else if (e.op == "resumeMusic") {
            musicPaused = false;
        } else if (e.op == "stopMusic") {
            music = Voice{};
            musicPaused = false;
        } else if (e.op == "effect") {
            if (const Pcm* pcm = decoded(e.file)) {
                const int volume = AudioOutput::mixerVolume(e.gain * AudioOutput::kEffectGain);
                effects.push_back(Voice{pcm, 0, volume, false, e.id});
            }
        } else if (e.op == "stopEffect") {
            effects.erase(std::remove_if(effects.begin(), effects.end(),
                                         [&](const Voice& v) { return v.id == e.id; }),
                          effects.end());
        } else if (e.op == "stopAllEffects") {
            effects.clear();
        }
    }
    render(now, total);

    result.samples.resize(mix.size());
    for (size_t i = 0; i < mix.size(); ++i) {
        result.samples[i] = static_cast<int16_t>(mix[i]);
        result.peakBeforeLimiter = std::max(result.peakBeforeLimiter, std::abs(mix[i]));
    }
    PeakLimiter limiter;
    limiter.process(result.samples.data(), result.frames());
    result.limitedFrames = limiter.limitedFrames();
    for (int16_t s : result.samples)
        result.peak = std::max(result.peak, std::abs(static_cast<int>(s)));
    return result;
}

}  // namespace engine
