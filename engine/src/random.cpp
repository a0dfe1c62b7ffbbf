#include "engine/random.h"

namespace engine {
namespace {
// The POSIX drand48 family: X(n+1) = (a X(n) + c) mod 2^48.
constexpr uint64_t kMultiplier = 0x5DEECE66DULL;
constexpr uint64_t kIncrement = 0xB;
constexpr uint64_t kMask = (1ULL << 48) - 1;
uint64_t gState = (0x1234ABCD330EULL) & kMask;  // the state before any srand48
}  // namespace

void seedRandom(long seed) {
    gState = ((static_cast<uint64_t>(static_cast<uint32_t>(seed)) << 16) | 0x330EULL) & kMask;
}

long nextRandom() {
    gState = (kMultiplier * gState + kIncrement) & kMask;
    return static_cast<long>(gState >> 17);
}

double nextUniform() {
    return static_cast<double>(nextRandom()) / 2147483648.0;
}

}  // namespace engine
