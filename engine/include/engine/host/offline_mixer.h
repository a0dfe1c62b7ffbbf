// Mixes what the game played, after the fact, into the 44.1 kHz 16-bit stereo a player hears:
// the recording audio backend's events (with the times they happened at and the gain each effect
// was started with) and the decoded sound files, summed the way SDL_mixer sums them, at the
// output's levels and through its limiter (engine/audio_output.h). Videos take their soundtrack
// from it and the loudness checks measure it. Decoding is not done here: the desktop backend's
// sdl::SoundDecoder gives the files as SDL_mixer plays them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/host/audio_recorder.h"

namespace engine {

// A decoded sound: interleaved stereo 16-bit at AudioOutput::kRate.
struct Pcm {
    std::vector<int16_t> samples;
    size_t frames() const { return samples.size() / 2; }
};

struct OfflineMix {
    std::vector<int16_t> samples;      // interleaved stereo, AudioOutput::kRate
    int peak = 0;                      // largest sample magnitude of the output
    int peakBeforeLimiter = 0;         // of the sum before the limiter (saturated at 32767)
    uint64_t limitedFrames = 0;        // frames the limiter turned down
    std::vector<std::string> missing;  // files the decoder had no sound for (silent here)
    size_t frames() const { return samples.size() / 2; }
};

// Gives the decoded sound of a file the game named, or null when it has none (the mix leaves it
// silent and lists it). The pointer stays valid for the whole mix.
using PcmSource = std::function<const Pcm*(const std::string& file)>;

// Mixes `seconds` of sound from the events (in the order they were recorded; each event's `time`
// is when it happened). Music: "music" starts a track from its beginning (looping when asked),
// "pauseMusic"/"resumeMusic" hold and continue it, "stopMusic" ends it. Effects: "effect" starts
// one at its gain, "stopEffect" ends the one with that id, "stopAllEffects" ends them all.
OfflineMix mixOffline(const std::vector<AudioEvent>& events, double seconds,
                      const PcmSource& source);

}  // namespace engine
