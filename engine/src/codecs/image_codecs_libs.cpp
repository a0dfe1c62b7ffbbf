// PNG and JPEG through the system's libraries: libpng's simplified API (it converts every colour
// type to 8-bit RGBA and reports errors as text, with no longjmp in our code) and libjpeg(-turbo),
// whose error longjmp is confined to one function holding no C++ objects.
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

// jpeglib.h needs FILE declared first.
#include <jerror.h>
#include <jpeglib.h>
#include <png.h>

#include "image_codecs.h"

namespace engine {
namespace codecs {

namespace {

constexpr uint32_t kMaxSide = 8192;

struct JpegErrorManager {
    jpeg_error_mgr base;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool truncated;
};

void jpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// libjpeg prints warnings to stderr by default; a file that ends early is an error for us.
void jpegEmitMessage(j_common_ptr cinfo, int level) {
    auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) err->truncated = true;
}

struct JpegState {
    jpeg_decompress_struct cinfo;
    JpegErrorManager err;
};

// Everything that changes between setjmp and longjmp lives in `state` and `image`, outside this
// frame, so their values stay well defined after a jump.
bool runJpeg(JpegState& state, const uint8_t* data, size_t size, Image& image) {
    jpeg_decompress_struct& cinfo = state.cinfo;
    if (setjmp(state.err.jump)) return false;
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    if (cinfo.image_width == 0 || cinfo.image_height == 0 || cinfo.image_width > kMaxSide ||
        cinfo.image_height > kMaxSide) {
        std::snprintf(state.err.message, sizeof state.err.message,
                      "JPEG size %ux%u is outside 1..8192 on a side", cinfo.image_width,
                      cinfo.image_height);
        return false;
    }
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    image.width = int(cinfo.output_width);
    image.height = int(cinfo.output_height);
    image.rgba.resize(size_t(image.width) * size_t(image.height) * 4);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = image.rgba.data() + size_t(cinfo.output_scanline) * size_t(image.width) * 4;
        jpeg_read_scanlines(&cinfo, &row, 1);
        if (cmyk) {
            // Adobe writes CMYK inverted (255 = no ink), which is what nearly every file holds.
            for (int x = 0; x < image.width; ++x) {
                uint8_t* p = row + x * 4;
                const unsigned k = p[3];
                p[0] = uint8_t(p[0] * k / 255);
                p[1] = uint8_t(p[1] * k / 255);
                p[2] = uint8_t(p[2] * k / 255);
                p[3] = 255;
            }
        }
        if (state.err.truncated) {
            std::snprintf(state.err.message, sizeof state.err.message,
                          "JPEG data ends early (truncated file)");
            return false;
        }
    }
    jpeg_finish_decompress(&cinfo);
    return !state.err.truncated;
}

void describeForPng(const Image& image, png_image& png) {
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(image.width);
    png.height = png_uint_32(image.height);
    png.format = PNG_FORMAT_RGBA;
}

}  // namespace

bool decodePng(const uint8_t* data, size_t size, Image& out, std::string& error) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data, size)) {
        error = std::string("PNG header is unreadable: ") + png.message;
        png_image_free(&png);
        return false;
    }
    if (png.width == 0 || png.height == 0 || png.width > kMaxSide || png.height > kMaxSide) {
        error = "PNG size " + std::to_string(png.width) + "x" + std::to_string(png.height) +
                " is outside 1..8192 on a side";
        png_image_free(&png);
        return false;
    }
    png.format = PNG_FORMAT_RGBA;
    Image image;
    image.width = int(png.width);
    image.height = int(png.height);
    image.rgba.resize(size_t(png.width) * png.height * 4);
    if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
        error = std::string("PNG data is damaged: ") + png.message;
        png_image_free(&png);
        return false;
    }
    // libpng takes pixel data beyond the header's size as a mere warning and decodes the rows the
    // header names: the picture is then not the one the file holds.
    if ((png.warning_or_error & PNG_IMAGE_WARNING) != 0 &&
        (std::strstr(png.message, "image data") || std::strstr(png.message, "compressed data"))) {
        error = "PNG data does not match the header's size " + std::to_string(png.width) + "x" +
                std::to_string(png.height) + ": " + png.message;
        png_image_free(&png);
        return false;
    }
    png_image_free(&png);
    out = std::move(image);
    return true;
}

bool decodeJpeg(const uint8_t* data, size_t size, Image& out, std::string& error) {
    JpegState state;
    std::memset(&state, 0, sizeof state);
    state.cinfo.err = jpeg_std_error(&state.err.base);
    state.err.base.error_exit = jpegErrorExit;
    state.err.base.emit_message = jpegEmitMessage;
    Image image;
    const bool ok = runJpeg(state, data, size, image);
    jpeg_destroy_decompress(&state.cinfo);
    if (!ok) {
        error = std::string("JPEG data is unreadable: ") +
                (state.err.message[0] ? state.err.message : "JPEG data ends early");
        return false;
    }
    out = std::move(image);
    return true;
}

bool encodePng(const Image& straight, std::vector<uint8_t>& out, std::string& error) {
    const Image* src = &straight;
    png_image png;
    describeForPng(*src, png);
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, src->rgba.data(), 0, nullptr)) {
        error = std::string("cannot encode the PNG: ") + png.message;
        png_image_free(&png);
        return false;
    }
    std::vector<uint8_t> bytes(size);
    if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, src->rgba.data(), 0, nullptr)) {
        error = std::string("cannot encode the PNG: ") + png.message;
        png_image_free(&png);
        return false;
    }
    png_image_free(&png);
    bytes.resize(size);
    out = std::move(bytes);
    return true;
}

bool writePng(const std::string& path, const Image& straight, std::string& error) {
    const Image* src = &straight;
    png_image png;
    describeForPng(*src, png);
    if (!png_image_write_to_file(&png, path.c_str(), 0, src->rgba.data(), 0, nullptr)) {
        error = path + ": cannot write the PNG: " + png.message;
        png_image_free(&png);
        return false;
    }
    png_image_free(&png);
    return true;
}

}  // namespace codecs
}  // namespace engine
