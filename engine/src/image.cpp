// Picture decoding and PNG writing. PNG goes through libpng's simplified API (it converts every
// colour type to 8-bit RGBA and reports errors as text, with no longjmp in our code); JPEG through
// libjpeg(-turbo), whose error longjmp is confined to one function holding no C++ objects.
#include "engine/formats/image.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <functional>

#if defined(__EMSCRIPTEN__)
// The browser build has no libpng or libjpeg: stb decodes and encodes instead.
#include "engine_web/stb_codecs.h"
#else
// jpeglib.h needs FILE declared first.
#include <jerror.h>
#include <jpeglib.h>
#include <png.h>
#endif

#include "engine/formats/read_file.h"
#include "engine/texture_container.h"
#include "tiff_reader.h"

namespace engine {
namespace {

#if !defined(__EMSCRIPTEN__)
constexpr uint32_t kMaxSide = 8192;
#endif

bool isPng(const uint8_t* d, size_t n) {
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return n >= 8 && std::memcmp(d, sig, 8) == 0;
}
bool isJpeg(const uint8_t* d, size_t n) {
    return n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF;
}

#if defined(__EMSCRIPTEN__)
bool decodePng(const uint8_t* data, size_t size, Image& out, std::string& error) {
    return stbcodec::decodePicture("PNG", data, size, out, error);
}
bool decodeJpeg(const uint8_t* data, size_t size, Image& out, std::string& error) {
    return stbcodec::decodePicture("JPEG", data, size, out, error);
}
#else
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

#endif

// PNG writers want straight alpha.
const Image* straightAlpha(const Image& image, Image& scratch) {
    if (!image.premultiplied) return &image;
    scratch = image;
    unpremultiplyAlpha(scratch);
    return &scratch;
}

bool checkWritable(const Image& image, std::string& error) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != size_t(image.width) * size_t(image.height) * 4) {
        error = "the image is empty or its pixels do not match " + std::to_string(image.width) +
                "x" + std::to_string(image.height);
        return false;
    }
    return true;
}

#if !defined(__EMSCRIPTEN__)
void describeForPng(const Image& image, png_image& png) {
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(image.width);
    png.height = png_uint_32(image.height);
    png.format = PNG_FORMAT_RGBA;
}
#endif

}  // namespace

const char* layoutName(PixelLayout layout) {
    switch (layout) {
        case PixelLayout::RGB565:
            return "RGB565";
        case PixelLayout::RGBA4444:
            return "RGBA4444";
        case PixelLayout::RGBA8888:
            break;
    }
    return "RGBA8888";
}

bool isOpaque(const Image& image) {
    if (image.layout != PixelLayout::RGBA8888) return image.layout == PixelLayout::RGB565;
    const uint8_t* p = image.rgba.data();
    const size_t n = image.rgba.size() / 4;
    // The alphas ANDed in runs, so the scan does not branch on every pixel.
    size_t i = 0;
    while (i < n) {
        const size_t end = std::min(n, i + 4096);
        uint8_t all = 255;
        for (; i < end; ++i)
            all &= p[i * 4 + 3];
        if (all != 255) return false;
    }
    return true;
}

void packRows(const uint8_t* rgba, int width, int firstRow, int rows, PixelLayout layout,
              uint8_t* out) {
    if (layout == PixelLayout::RGBA8888 || width <= 0 || rows <= 0) return;
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(rows);
    // Texel i is read (bytes 4i..4i+3) before it is written (bytes 2i, 2i+1), so `out` may be
    // the front of `rgba`: no later texel is overwritten.
    // Bayer thresholds in 16ths of a level step, centred on zero: both layouts dither, so smooth
    // gradients do not turn into bands.
    static const int kBayer[4][4] = {
        {-15, 1, -11, 5}, {9, -7, 13, -3}, {-9, 7, -13, 3}, {15, -1, 11, -5}};
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* p = rgba + i * 4;
        const int x = static_cast<int>(i % static_cast<size_t>(width));
        const int y = firstRow + static_cast<int>(i / static_cast<size_t>(width));
        const int d = kBayer[y & 3][x & 3];
        // value * top / 255 plus the threshold (d / 32 of a step), rounded, in 0..top.
        auto level = [d](int v, int top) {
            const int l = (v * top * 32 + d * 255 + 255 * 16) / (255 * 32);
            return std::min(top, std::max(0, l));
        };
        uint16_t texel = 0;
        if (layout == PixelLayout::RGB565) {
            texel = static_cast<uint16_t>(level(p[0], 31) << 11 | level(p[1], 63) << 5 |
                                          level(p[2], 31));
        } else {
            const int a = level(p[3], 15);
            texel = static_cast<uint16_t>(std::min(level(p[0], 15), a) << 12 |
                                          std::min(level(p[1], 15), a) << 8 |
                                          std::min(level(p[2], 15), a) << 4 | a);
        }
        std::memcpy(out + i * 2, &texel, 2);
    }
}

void packPixels(Image& image, PixelLayout layout) {
    if (layout == PixelLayout::RGBA8888 || image.layout != PixelLayout::RGBA8888) return;
    const size_t n = image.rgba.size() / 4;
    const int w = std::max(image.width, 1);
    packRows(image.rgba.data(), w, 0, static_cast<int>(n / static_cast<size_t>(w)), layout,
             image.rgba.data());
    image.rgba.resize(n * 2);
    image.rgba.shrink_to_fit();
    image.layout = layout;
}

void flipRows(Image& image) {
    if (image.layout != PixelLayout::RGBA8888) return;
    const size_t row = static_cast<size_t>(image.width) * 4;
    if (row == 0 || image.rgba.size() < row * static_cast<size_t>(image.height)) return;
    std::vector<uint8_t> swap(row);
    for (int y = 0; y < image.height / 2; ++y) {
        uint8_t* a = image.rgba.data() + static_cast<size_t>(y) * row;
        uint8_t* b = image.rgba.data() + static_cast<size_t>(image.height - 1 - y) * row;
        std::memcpy(swap.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swap.data(), row);
    }
}

namespace {

void premultiplyTexels(uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i, p += 4) {
        const unsigned a = p[3];
        if (a == 255) continue;
        p[0] = uint8_t((p[0] * a + 127) / 255);
        p[1] = uint8_t((p[1] * a + 127) / 255);
        p[2] = uint8_t((p[2] * a + 127) / 255);
    }
}

}  // namespace

void premultiplyAlpha(Image& image) {
    if (image.premultiplied || image.layout != PixelLayout::RGBA8888) return;
    premultiplyTexels(image.rgba.data(), image.rgba.size() / 4);
    image.premultiplied = true;
}

void unpremultiplyAlpha(Image& image) {
    if (!image.premultiplied || image.layout != PixelLayout::RGBA8888) return;
    uint8_t* p = image.rgba.data();
    const size_t n = image.rgba.size() / 4;
    for (size_t i = 0; i < n; ++i, p += 4) {
        const unsigned a = p[3];
        if (a == 255) continue;
        if (a == 0) {
            p[0] = p[1] = p[2] = 0;
            continue;
        }
        for (int c = 0; c < 3; ++c) {
            const unsigned v = (p[c] * 255u + a / 2) / a;
            p[c] = uint8_t(v > 255 ? 255 : v);
        }
    }
    image.premultiplied = false;
}

bool decodeImage(const uint8_t* data, size_t size, Image& out, std::string& error) {
    if (!data || size == 0) {
        error = "the data is empty";
        return false;
    }
    if (isPng(data, size)) return decodePng(data, size, out, error);
    if (isJpeg(data, size)) return decodeJpeg(data, size, out, error);
    if (isTiff(data, size)) return decodeTiff(data, size, out, error);
    if (isTextureContainer(data, size)) {
        return decodeTextureContainer(data, size, textureKey(), out, error);
    }
    error = "not a PNG, JPEG, TIFF or texture container (unknown signature)";
    return false;
}

bool loadImageFile(const std::string& path, Image& out, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path, FileKind::Picture, bytes, error)) return false;
    std::string reason;
    if (!decodeImage(bytes.data(), bytes.size(), out, reason)) {
        error = path + ": " + reason;
        return false;
    }
    return true;
}

bool readPictureBands(const std::string& path, PixelLayout layout, int bandRows,
                      const std::function<bool(int width, int height)>& begin,
                      const std::function<bool(int y, int rows, const uint8_t* bytes)>& band,
                      std::string& error) {
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path, FileKind::Picture, bytes, error)) return false;
    bandRows = std::max(bandRows, 1);
    if (!isTextureContainer(bytes.data(), bytes.size())) {
        // Other formats are decoded whole, then handed over in the same bands.
        Image image;
        std::string reason;
        if (!decodeImage(bytes.data(), bytes.size(), image, reason)) {
            error = path + ": " + reason;
            return false;
        }
        bytes = std::vector<uint8_t>();
        premultiplyAlpha(image);
        packPixels(image, layout);
        if (!begin(image.width, image.height)) return false;
        const size_t stride = static_cast<size_t>(image.width) * bytesPerPixel(image.layout);
        for (int y = 0; y < image.height; y += bandRows) {
            const int rows = std::min(bandRows, image.height - y);
            if (!band(y, rows, image.rgba.data() + static_cast<size_t>(y) * stride)) return false;
        }
        return true;
    }
    TextureContainerRows container;
    std::string reason;
    if (!container.open(bytes.data(), bytes.size(), textureKey(), reason)) {
        error = path + ": " + reason;
        return false;
    }
    bytes = std::vector<uint8_t>();  // the container keeps the deciphered stream it needs
    const int width = container.width(), height = container.height();
    if (!begin(width, height)) return false;
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * 4 * static_cast<size_t>(bandRows));
    for (int y = 0; y < height; y += bandRows) {
        const int rows = std::min(bandRows, height - y);
        if (!container.read(rgba.data(), rows, reason)) {
            error = path + ": " + reason;
            return false;
        }
        const size_t texels = static_cast<size_t>(width) * static_cast<size_t>(rows);
        if (!container.premultiplied()) premultiplyTexels(rgba.data(), texels);
        packRows(rgba.data(), width, y, rows, layout, rgba.data());
        if (!band(y, rows, rgba.data())) return false;
    }
    return true;
}

#if defined(__EMSCRIPTEN__)
bool writePng(const std::string& path, const Image& image, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!encodePng(image, bytes, error)) {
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

bool encodePng(const Image& image, std::vector<uint8_t>& out, std::string& error) {
    if (!checkWritable(image, error)) return false;
    Image scratch;
    return stbcodec::encodePng(*straightAlpha(image, scratch), out, error);
}
#else
bool writePng(const std::string& path, const Image& image, std::string& error) {
    if (!checkWritable(image, error)) {
        error = path + ": " + error;
        return false;
    }
    Image scratch;
    const Image* src = straightAlpha(image, scratch);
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

bool encodePng(const Image& image, std::vector<uint8_t>& out, std::string& error) {
    if (!checkWritable(image, error)) return false;
    Image scratch;
    const Image* src = straightAlpha(image, scratch);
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

#endif

}  // namespace engine
