// The PNG and JPEG codecs the picture code uses. The build picks one implementation by file:
// codecs/image_codecs_libs.cpp (libpng, libjpeg) natively, codecs/image_codecs_stb.cpp (stb, from
// engine/compat) in the browser. Decoders give 8-bit RGBA and a one-line reason on failure, sides
// of 1..8192; encoders take checked, straight-alpha RGBA.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/formats/image.h"

namespace engine {
namespace codecs {

bool decodePng(const uint8_t* data, size_t size, Image& out, std::string& error);
bool decodeJpeg(const uint8_t* data, size_t size, Image& out, std::string& error);
bool encodePng(const Image& straight, std::vector<uint8_t>& out, std::string& error);
// Errors name the path.
bool writePng(const std::string& path, const Image& straight, std::string& error);

}  // namespace codecs
}  // namespace engine
