// PNG and JPEG through stb_image and stb_image_write, for the browser build, where libpng and
// libjpeg are not built. Same contract as the desktop's decoders: RGBA out, a one-line reason on
// failure, sides of 1..8192.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/formats/image.h"

namespace engine {
namespace stbcodec {

bool decodePicture(const char* kind, const uint8_t* data, size_t size, Image& out,
                   std::string& error);
// 8-bit straight-alpha RGBA to PNG bytes.
bool encodePng(const Image& image, std::vector<uint8_t>& out, std::string& error);

}  // namespace stbcodec
}  // namespace engine
