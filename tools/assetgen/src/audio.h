// The game's sounds, synthesised from oscillators, noise and filters: effects and music loops,
// written as WAV and turned into MP3 by the lame encoder.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "manifest.h"

namespace ag {

struct Sound {
    int rate = 44100;
    int channels = 1;
    std::vector<float> data;  // interleaved
};

using SoundFn = std::function<Sound(const Entry&)>;
std::map<std::string, SoundFn> allSounds();
void addEffectSounds(std::map<std::string, SoundFn>& t);
void addMusic(std::map<std::string, SoundFn>& t);

// Scales so the loudest sample sits at `peak` (below 1, so nothing clips).
void normalize(Sound& s, float peak);
std::vector<uint8_t> wavBytes(const Sound& s);

}  // namespace ag
