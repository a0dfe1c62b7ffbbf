#include "stb_codecs.h"

#include <climits>
#include <cstdlib>
#include <cstring>

// The browser build needs PNG and JPEG only, and never reads files through stb.
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STB_IMAGE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

namespace engine {
namespace stbcodec {

namespace {
constexpr int kMaxSide = 8192;

void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}
}  // namespace

bool decodePicture(const char* kind, const uint8_t* data, size_t size, Image& out,
                   std::string& error) {
    if (size > size_t(INT_MAX)) {
        error = std::string(kind) + " data is larger than 2 GiB";
        return false;
    }
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(data, int(size), &width, &height, &channels)) {
        error = std::string(kind) + " header is unreadable: " + stbi_failure_reason();
        return false;
    }
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        error = std::string(kind) + " size " + std::to_string(width) + "x" +
                std::to_string(height) + " is outside 1..8192 on a side";
        return false;
    }
    stbi_uc* pixels = stbi_load_from_memory(data, int(size), &width, &height, &channels, 4);
    if (!pixels) {
        error = std::string(kind) + " data is damaged: " + stbi_failure_reason();
        return false;
    }
    Image image;
    image.width = width;
    image.height = height;
    image.rgba.assign(pixels, pixels + size_t(width) * size_t(height) * 4);
    stbi_image_free(pixels);
    out = std::move(image);
    return true;
}

bool encodePng(const Image& image, std::vector<uint8_t>& out, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!stbi_write_png_to_func(appendBytes, &bytes, image.width, image.height, 4,
                                image.rgba.data(), image.width * 4)) {
        error = "cannot encode the PNG";
        return false;
    }
    out = std::move(bytes);
    return true;
}

}  // namespace stbcodec
}  // namespace engine
