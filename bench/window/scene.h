// The scene every program of the window benchmark draws, in plain numbers so that the peers' small
// programs (bench/peers) can follow it exactly: N sprites cut from the 128 x 128 cells of a
// 1024 x 1024 RGBA atlas, thrown on parabolas (g = 900 units/s^2, fixed step 1/60 s), turning and
// pulsing in scale between 0.45 and 1.1 every frame; the tiny variant scales them by 1/16.
#pragma once

#include <time.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace windowbench {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kCell = 128, kCells = 8;
constexpr float kGravity = 900.0f, kStep = 1.0f / 60.0f;

// What a benchmark program is told: SPRITES [--tiny] [--frames N] [--warmup N].
struct RunOptions {
    int count = 0;
    bool tiny = false;
    int frames = 300, warmup = 60;
};

inline bool parseRun(int argc, char** argv, RunOptions& out) {
    if (argc < 2) return false;
    out.count = std::atoi(argv[1]);
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--tiny") == 0) out.tiny = true;
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
            out.frames = std::atoi(argv[++i]);
        if (std::strcmp(argv[i], "--warmup") == 0 && i + 1 < argc)
            out.warmup = std::atoi(argv[++i]);
    }
    return out.count >= 0 && out.frames > 0 && out.warmup >= 0;
}

// The calling thread's CPU time in seconds.
inline double threadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Straight (not premultiplied) RGBA: a soft-edged disc per cell, each cell its own colour.
inline std::vector<uint8_t> atlasPixels() {
    const int size = kCell * kCells;
    std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4, 0);
    for (int c = 0; c < kCells * kCells; ++c) {
        const int ox = (c % kCells) * kCell, oy = (c / kCells) * kCell;
        for (int y = 0; y < kCell; ++y) {
            for (int x = 0; x < kCell; ++x) {
                const float dx = (x + 0.5f) / (kCell / 2.0f) - 1,
                            dy = (y + 0.5f) / (kCell / 2.0f) - 1;
                const float d = std::sqrt(dx * dx + dy * dy);
                uint8_t* p = &rgba[(static_cast<size_t>(oy + y) * size + ox + x) * 4];
                p[0] = static_cast<uint8_t>(60 + c * 3);
                p[1] = static_cast<uint8_t>(255 - c * 3);
                p[2] = static_cast<uint8_t>(128 + (x ^ y) % 64);
                p[3] = static_cast<uint8_t>(d >= 1 ? 0 : (d > 0.8f ? 255 * (1 - d) / 0.2f : 230));
            }
        }
    }
    return rgba;
}

// One thrown sprite; y grows upwards from the bottom of the view.
struct Body {
    float x, y, vx, vy, angle, spin, phase;
    int cell;
};

class Thrower {
public:
    explicit Thrower(int count) : bodies_(static_cast<size_t>(count)) {
        for (int i = 0; i < count; ++i) {
            Body& b = bodies_[static_cast<size_t>(i)];
            throwUp(b);
            // Spread along their flight so the first frame is already full.
            const int ahead = static_cast<int>(next() * 100);
            for (int k = 0; k < ahead; ++k)
                fly(b);
            b.cell = i % (kCells * kCells);
            b.phase = next() * 6.2831853f;
        }
    }
    // One fixed step for every body; a body that falls below the view is thrown again.
    void step() {
        time_ += kStep;
        for (Body& b : bodies_) {
            fly(b);
            if (b.y < -80.0f) throwUp(b);
        }
    }
    // Scale of body b now, 0.45 to 1.1 (times 1/16 when tiny).
    float scale(const Body& b, bool tiny) const {
        const float s = 0.775f + 0.325f * std::sin(b.phase + time_ * 3.0f);
        return tiny ? s / 16.0f : s;
    }
    std::vector<Body>& bodies() { return bodies_; }

private:
    void fly(Body& b) {
        b.vy -= kGravity * kStep;
        b.x += b.vx * kStep;
        b.y += b.vy * kStep;
        b.angle += b.spin * kStep;
    }
    void throwUp(Body& b) {
        b.x = 100.0f + next() * (kWidth - 200.0f);
        b.y = -60.0f;
        b.vx = (next() - 0.5f) * 400.0f;
        b.vy = 700.0f + next() * 500.0f;
        b.angle = next() * 360.0f;
        b.spin = (next() - 0.5f) * 360.0f;
    }
    // A fixed sequence, the same in every program.
    float next() {
        seed_ = seed_ * 1664525u + 1013904223u;
        return static_cast<float>(seed_ >> 8) / 16777216.0f;
    }
    std::vector<Body> bodies_;
    uint32_t seed_ = 12345u;
    float time_ = 0;
};

}  // namespace windowbench
