// The texture key the fuzz seeds are enciphered with and the fuzzers decipher with, so that
// mutations of a valid container get past the CRC now and then.
#pragma once

#include "engine/texture_container.h"

namespace jsfuzz {
constexpr engine::TextureKey kFuzzKey{0x6675757a, 0x7a696e67, 0x2d6b6579, 0x00000001};
}  // namespace jsfuzz
