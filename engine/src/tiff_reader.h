// Private to the image loader: the one TIFF flavour particle files embed (uncompressed, 8-bit
// RGB or RGBA, one plane). Anything else is refused with a reason rather than guessed at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/formats/image.h"

namespace engine {

bool isTiff(const uint8_t* data, size_t size);
bool decodeTiff(const uint8_t* data, size_t size, Image& out, std::string& error);

}  // namespace engine
