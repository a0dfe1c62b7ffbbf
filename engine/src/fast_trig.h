// Sine and cosine for the particle step: a quadrant reduction and short polynomials, accurate to
// about 1e-7 over the angles particles reach, several times cheaper than the C library and the
// same on every platform.
#pragma once

namespace engine {

inline void sinCos(float x, float* s, float* c) {
    // x = k * pi/2 + r with |r| <= pi/4; pi/2 split in two for an exact-enough reduction.
    const float scaled = x * 0.636619772f;
    const float k = static_cast<float>(static_cast<int>(scaled + (scaled >= 0 ? 0.5f : -0.5f)));
    const float r = (x - k * 1.5703125f) - k * 4.83826794897e-4f;
    const float r2 = r * r;
    const float sr =
        r * (1.0f + r2 * (-1.66666546e-1f + r2 * (8.33216087e-3f + r2 * -1.95152959e-4f)));
    const float cr =
        1.0f + r2 * (-0.5f + r2 * (4.16666418e-2f + r2 * (-1.38873163e-3f + r2 * 2.44331571e-5f)));
    // Quadrant by selects rather than a switch: particle angles are random, so branches on them
    // would mispredict half of the time.
    const int q = static_cast<int>(k) & 3;
    const bool odd = (q & 1) != 0;
    const float sv = odd ? cr : sr;
    const float cv = odd ? sr : cr;
    *s = (q & 2) ? -sv : sv;
    *c = ((q + 1) & 2) ? -cv : cv;
}

}  // namespace engine
