// The game's generator follows POSIX lrand48 after srand48, draw for draw.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/random.h"

// Seeds both generators alike and compares 1000 draws; each new seed must fully replace the state
// left by the last.
TEST(Random, MatchesTheSystemLrand48SequenceForKnownSeeds) {
    for (long seed : {0L, 1L, 42L, 1735000000L, -7L}) {
        srand48(seed);
        engine::seedRandom(seed);
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(engine::nextRandom(), lrand48()) << "seed " << seed << " draw " << i;
    }
}

TEST(Random, KnownFirstDrawsAfterSeedOne) {
    // Fixed numbers pin the sequence without asking the system's generator, and nextUniform() must
    // exclude 1.
    engine::seedRandom(1);
    EXPECT_EQ(engine::nextRandom(), 89400484L);
    EXPECT_EQ(engine::nextRandom(), 976015093L);
    const double u = engine::nextUniform();
    EXPECT_GE(u, 0.0);
    EXPECT_LT(u, 1.0);
}
