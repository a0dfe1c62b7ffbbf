// Picture decoding and PNG writing. The PNG and JPEG codecs themselves are chosen by file in the
// build (image_codecs.h).
#include "engine/formats/image.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

#include "engine/formats/read_file.h"
#include "engine/texture_container.h"
#include "image_codecs.h"
#include "tiff_reader.h"

namespace engine {
namespace {

bool isPng(const uint8_t* d, size_t n) {
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return n >= 8 && std::memcmp(d, sig, 8) == 0;
}
bool isJpeg(const uint8_t* d, size_t n) {
    return n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF;
}

// PNG writers want straight alpha.
const Image* straightAlpha(const Image& image, Image& scratch) {
    // The result points at either the caller's image or `scratch`, so both must live as long as it
    // is used. The copy is made only for premultiplied images.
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

}  // namespace

const char* layoutName(PixelLayout layout) {
    switch (layout) {
        case PixelLayout::RGB565:
            return "RGB565";
        case PixelLayout::RGBA4444:
            return "RGBA4444";
        case PixelLayout::RGBA8888:
            // Leaves the switch for the shared return, which also gives values outside the enum a
            // name.
            break;
    }
    return "RGBA8888";
}

bool isOpaque(const Image& image) {
    // Packed layouts are judged by type alone: RGB565 has no alpha, while RGBA4444 counts as not
    // opaque whatever its texels hold.
    if (image.layout != PixelLayout::RGBA8888) return image.layout == PixelLayout::RGB565;
    const uint8_t* p = image.rgba.data();
    const size_t n = image.rgba.size() / 4;
    // The alphas ANDed in runs, so the scan does not branch on every pixel.
    size_t i = 0;
    while (i < n) {
        const size_t end = std::min(n, i + 4096);
        // The AND stays 255 only if every alpha in the run is 255. An image without pixels skips
        // the loop and counts as opaque.
        uint8_t all = 255;
        for (; i < end; ++i)
            all &= p[i * 4 + 3];
        if (all != 255) return false;
    }
    return true;
}

void packRows(const uint8_t* rgba, int width, int firstRow, int rows, PixelLayout layout,
              uint8_t* out) {
    // For RGBA8888 nothing is written to `out`; callers that pass the same buffer twice already
    // have their result there.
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
        // The row is counted from the top of the picture, not of the band, so the dither pattern
        // runs on unbroken from one band to the next.
        const int y = firstRow + static_cast<int>(i / static_cast<size_t>(width));
        const int d = kBayer[y & 3][x & 3];
        // value * top / 255 plus the threshold (d / 32 of a step), rounded, in 0..top.
        auto level = [d](int v, int top) {
            // With v = 128 and top = 31 the exact level is 15.56: d = -15 gives 127231 / 8160 =
            // 15, and d = 15 gives 134881 / 8160 = 16. The values 0 and 255 give 0 and top at
            // every threshold, so solid black, white and full alpha stay free of dither.
            const int l = (v * top * 32 + d * 255 + 255 * 16) / (255 * 32);
            return std::min(top, std::max(0, l));
        };
        uint16_t texel = 0;
        if (layout == PixelLayout::RGB565) {
            texel = static_cast<uint16_t>(level(p[0], 31) << 11 | level(p[1], 63) << 5 |
                                          level(p[2], 31));
        } else {
            // Colours are capped at the alpha level, because a premultiplied colour may not exceed
            // its alpha: red 200 with alpha 0 packs as 0.
            const int a = level(p[3], 15);
            texel = static_cast<uint16_t>(std::min(level(p[0], 15), a) << 12 |
                                          std::min(level(p[1], 15), a) << 8 |
                                          std::min(level(p[2], 15), a) << 4 | a);
        }
        // `out` is a byte pointer that need not be aligned for 16-bit access, hence the copy. The
        // texel is stored in the machine's own byte order.
        std::memcpy(out + i * 2, &texel, 2);
    }
}

void packPixels(Image& image, PixelLayout layout) {
    // Packing goes one way: an image that is already packed is left alone, even if another layout
    // is asked for.
    if (layout == PixelLayout::RGBA8888 || image.layout != PixelLayout::RGBA8888) return;
    const size_t n = image.rgba.size() / 4;
    // Keeps the division below from failing on a width of 0.
    const int w = std::max(image.width, 1);
    packRows(image.rgba.data(), w, 0, static_cast<int>(n / static_cast<size_t>(w)), layout,
             image.rgba.data());
    // Cut down only after packing, which still reads the four-byte texels from this same buffer.
    image.rgba.resize(n * 2);
    image.rgba.shrink_to_fit();
    image.layout = layout;
}

void flipRows(Image& image) {
    if (image.layout != PixelLayout::RGBA8888) return;
    const size_t row = static_cast<size_t>(image.width) * 4;
    // Refuses a buffer shorter than the stated size, since the row pointers below would run past
    // its end.
    if (row == 0 || image.rgba.size() < row * static_cast<size_t>(image.height)) return;
    std::vector<uint8_t> swap(row);
    // Rows are swapped from the outside in; with an odd height the middle row stays where it is.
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
        // Adding 127 rounds to nearest: 200 at alpha 128 becomes 25727 / 255 = 100.
        p[0] = uint8_t((p[0] * a + 127) / 255);
        p[1] = uint8_t((p[1] * a + 127) / 255);
        p[2] = uint8_t((p[2] * a + 127) / 255);
    }
}

}  // namespace

void premultiplyAlpha(Image& image) {
    // The flag makes a second call harmless; multiplying twice would darken the picture.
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
        // At alpha 0 the colour cannot be recovered, and dividing by it is impossible, so the
        // texel becomes transparent black.
        if (a == 0) {
            p[0] = p[1] = p[2] = 0;
            continue;
        }
        for (int c = 0; c < 3; ++c) {
            // Not an exact inverse: 200 at alpha 128 was stored as 100 and comes back as 25564 /
            // 128 = 199. The cap handles colours above their alpha, such as 200 at alpha 100,
            // which would give 510.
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
    if (isPng(data, size)) return codecs::decodePng(data, size, out, error);
    if (isJpeg(data, size)) return codecs::decodeJpeg(data, size, out, error);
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
    // The decoders know nothing of the path, so their reason is collected separately and prefixed
    // here.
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

bool writePng(const std::string& path, const Image& image, std::string& error) {
    if (!checkWritable(image, error)) {
        error = path + ": " + error;
        return false;
    }
    Image scratch;
    return codecs::writePng(path, *straightAlpha(image, scratch), error);
}

bool encodePng(const Image& image, std::vector<uint8_t>& out, std::string& error) {
    if (!checkWritable(image, error)) return false;
    Image scratch;
    return codecs::encodePng(*straightAlpha(image, scratch), out, error);
}

}  // namespace engine
