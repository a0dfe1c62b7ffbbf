// The synthesiser's building blocks: oscillators, envelopes, noise and filters, all sample by
// sample and deterministic.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace ag {

constexpr float kRate = 44100.f;
constexpr float kTau = 6.28318530718f;
constexpr float kHalfTau = 3.14159265359f;

inline float midiHz(float m) {
    return 440.f * std::pow(2.f, (m - 69.f) / 12.f);
}

struct Noise {
    uint32_t s;
    explicit Noise(uint32_t seed) : s(seed * 2654435761u + 1u) {}
    float next() {
        s = s * 1664525u + 1013904223u;
        return (s >> 8) * (2.f / 16777216.f) - 1.f;
    }
    float uni() { return 0.5f * (next() + 1.f); }
};

// Robert Bristow-Johnson's biquad cookbook filters.
struct Biquad {
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    enum Type { LP, HP, BP };
    void set(Type t, float f, float q) {
        f = std::fmin(std::fmax(f, 10.f), kRate * 0.45f);
        float w = kTau * f / kRate, cw = std::cos(w), sw = std::sin(w), al = sw / (2 * q);
        float a0;
        if (t == LP) {
            b0 = (1 - cw) / 2, b1 = 1 - cw, b2 = (1 - cw) / 2;
        } else if (t == HP) {
            b0 = (1 + cw) / 2, b1 = -(1 + cw), b2 = (1 + cw) / 2;
        } else {
            b0 = al, b1 = 0, b2 = -al;
        }
        a0 = 1 + al;
        a1 = -2 * cw / a0;
        a2 = (1 - al) / a0;
        b0 /= a0;
        b1 /= a0;
        b2 /= a0;
    }
    float run(float x) {
        float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// Attack, then exponential decay with the given time constant.
inline float adEnv(float t, float attack, float decay) {
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

// Attack, hold to `len`, linear release.
inline float arEnv(float t, float attack, float len, float release) {
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    if (t < len) return 1;
    if (t < len + release) return 1 - (t - len) / release;
    return 0;
}

// Band-limited-ish saw and square from a phase in turns (poly-BLEP corrections).
inline float blep(float t, float dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}
inline float sawAt(float ph, float dt) {
    return 2 * ph - 1 - blep(ph, dt);
}
inline float squareAt(float ph, float dt) {
    float v = ph < 0.5f ? 1.f : -1.f;
    float p2 = ph + 0.5f;
    p2 -= std::floor(p2);
    return v + blep(ph, dt) - blep(p2, dt);
}

// Mixes `src` into `dst` starting at `at` seconds.
inline void mixIn(std::vector<float>& dst, const std::vector<float>& src, float at,
                  float gain = 1) {
    size_t o = size_t(std::fmax(0.f, at) * kRate);
    for (size_t i = 0; i < src.size() && o + i < dst.size(); ++i)
        dst[o + i] += src[i] * gain;
}

}  // namespace ag
