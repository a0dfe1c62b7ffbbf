// PNG and JPEG through stb_image and stb_image_write (engine/compat), for the browser build,
// where libpng and libjpeg are not built.
#include <cstdio>
#include <string>
#include <vector>

#include "image_codecs.h"
#include "stb_codecs.h"

namespace engine {
namespace codecs {

bool decodePng(const uint8_t* data, size_t size, Image& out, std::string& error) {
    return stbcodec::decodePicture("PNG", data, size, out, error);
}

bool decodeJpeg(const uint8_t* data, size_t size, Image& out, std::string& error) {
    return stbcodec::decodePicture("JPEG", data, size, out, error);
}

bool encodePng(const Image& straight, std::vector<uint8_t>& out, std::string& error) {
    return stbcodec::encodePng(straight, out, error);
}

bool writePng(const std::string& path, const Image& straight, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!stbcodec::encodePng(straight, bytes, error)) {
        error = path + ": " + error;
        return false;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    const bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if ((file && std::fclose(file) != 0) || !written) {
        error = path + ": cannot write the PNG";
        return false;
    }
    return true;
}

}  // namespace codecs
}  // namespace engine
