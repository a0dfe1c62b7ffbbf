// The process-wide random generator all the game's random choices draw from: the 48-bit linear
// congruential generator of POSIX lrand48 (same sequence after srand48(seed)), so that a seed and
// an input script reproduce a game exactly.
#pragma once

#include <cstdint>

namespace engine {

// Same state as srand48(seed).
void seedRandom(long seed);
// Next draw in 0 .. 2^31 - 1, as lrand48().
long nextRandom();
// nextRandom() / 2^31, in [0, 1).
double nextUniform();

}  // namespace engine
