// The effect sounds' voices: struck bells, soft tones, filtered noise and gliding sines, each
// mixed into a mono buffer that grows so every voice rings out in full.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "audio.h"
#include "synth.h"

namespace ag {
namespace sfx {

using Buf = std::vector<float>;

inline Buf buf(float seconds) {
    return Buf(size_t(seconds * kRate), 0.f);
}

// Seconds for an exponential decay of the given time constant to fall by 60 dB.
inline float ringOut(float decay) {
    return 6.91f * decay;
}

// Makes room for `n` samples from `o`.
inline void room(Buf& b, size_t o, size_t n) {
    if (b.size() < o + n) b.resize(o + n, 0.f);
}

// A smooth rise over `attack`, then an exponential decay with time constant `decay` until it is
// 60 dB down (burstLength), the last fifth tapered to silence so the voice never clicks.
float burstEnv(float t, float attack, float decay);
inline float burstLength(float attack, float decay) {
    return attack + ringOut(decay);
}

// A bell: sine with inharmonic partials, struck; `dur` sets how long it sings.
void bell(Buf& b, float at, float hz, float dur, float gain);
// A soft square or saw tone through a low-pass, for jingles.
void tone(Buf& b, float at, float hz, float dur, float gain, float bright = 2500, bool saw = false,
          float vib = 0);
// Filtered noise whose corner glides from f0 to f1, fading out over `dur`.
void noiseBurst(Buf& b, float at, float dur, Biquad::Type type, float f0, float f1, float q,
                float gain, float attack, uint32_t seed);
// A sine that glides from f0 to f1 over `dur`, ringing on at f1 until it has died away.
void chirp(Buf& b, float at, float f0, float f1, float dur, float gain, float decay);
// A raised-cosine fade over the last `seconds`.
void fadeOut(Buf& b, float seconds);
// Bends the loudest moments down smoothly (tanh), keeping the level of the rest: a crunch or a
// blast then carries its loudness with less peak.
void saturate(Buf& b, float drive);
// Holds the peaks to `crestDb` above the loudest 400 ms as it was (see loudness.h) with a gain
// that dips 1.5 ms ahead of each peak and recovers over 30 ms: short transients lose their tips,
// not their character, and the sound leaves room for others played over it.
void limitCrest(Buf& b, float crestDb);
Sound mono(Buf b);

}  // namespace sfx

void addBladeSounds(std::map<std::string, SoundFn>& t);

}  // namespace ag
