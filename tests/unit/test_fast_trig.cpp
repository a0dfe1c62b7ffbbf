// The particle step's own sine and cosine agree with the C library over the angles particles use.
#include <gtest/gtest.h>

#include <cmath>

#include "../../engine/src/fast_trig.h"

TEST(FastTrig, MatchesTheLibraryAcrossSeveralTurns) {
    float worst = 0;
    for (int i = -20000; i <= 20000; ++i) {
        const float x = static_cast<float>(i) * 0.001f * 3.14159265f;  // -20 pi .. 20 pi
        float s, c;
        engine::sinCos(x, &s, &c);
        worst = std::max(worst, std::fabs(s - std::sin(x)));
        worst = std::max(worst, std::fabs(c - std::cos(x)));
    }
    EXPECT_LT(worst, 2e-6f);
}
