// A finger sweeping the whole screen in strokes of half a second, as a player cutting everything
// that flies would; shared by the level-40 benchmarks.
#pragma once

#include <cmath>

#include "engine_headless/headless.h"

inline void sweepFinger(engine::headless::Platform& platform, long frame) {
    const double turns = 6.283185307179586 * static_cast<double>(frame) / 60.0;
    const float x = static_cast<float>(640 + 600 * std::sin(0.9 * turns));
    const float y = static_cast<float>(360 + 330 * std::sin(1.3 * turns));
    if (frame % 30 == 0) {
        platform.touchDown(x, y);
    } else if (frame % 30 == 29) {
        platform.touchUp(x, y);
    } else {
        platform.touchMove(x, y);
    }
}
