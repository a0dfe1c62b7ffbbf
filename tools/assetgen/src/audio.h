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
    bool loop = false;        // played round and round: its end runs on into its start
};

using SoundFn = std::function<Sound(const Entry&)>;
std::map<std::string, SoundFn> allSounds();
void addEffectSounds(std::map<std::string, SoundFn>& t);
void addMusic(std::map<std::string, SoundFn>& t);

// How loud each kind of sound is made. Effects are set by their loudest 400 ms and loops by
// their gated mean (see loudness.h); the peak ceiling keeps room for the sounds the game plays
// over one another (cuts in quick succession over the music).
struct LoudnessKind {
    const char* name;
    float lufs;    // the target
    float peakDb;  // the highest sample allowed once at the target, dBFS
};
const std::vector<LoudnessKind>& loudnessKinds();
// The kind a manifest entry names with `loudness=`, or null.
const LoudnessKind* loudnessKind(const std::string& name);
// What the kind's target is measured on: the loudest window of an effect, the mean of a loop.
double measuredLoudness(const Sound& s);
// Scales a sound to its kind's loudness, `makeUpDb` above it for what the encoder will take
// away (see encode.h); false when its peak would then pass the kind's ceiling.
bool levelSound(Sound& s, const LoudnessKind& kind, double makeUpDb, std::string& error);
std::vector<uint8_t> wavBytes(const Sound& s);

// What makes a sound unfit to ship, or "" when nothing does: a sample that is not a finite
// number (the WAV writer would turn it into a full-scale click), a DC offset, or an end that
// stops while still sounding (it clicks) unless the sound loops.
std::string soundFault(const Sound& s);
constexpr float kMaxDcOffset = 0.001f;  // -60 dBFS
constexpr float kEndSeconds = 0.02f;    // the end is the last 20 ms ...
constexpr float kEndLevelDb = -50;      // ... and its loudest sample must lie below this

}  // namespace ag
