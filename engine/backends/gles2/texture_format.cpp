#include "engine_gles2/texture_format.h"

#include <algorithm>
#include <cstring>

namespace engine {
namespace gles2 {

// The result also serves as the internal format, which GLES 2 requires to equal the format.
GLenum glFormatOf(PixelLayout layout) {
    return layout == PixelLayout::RGB565 ? GL_RGB : GL_RGBA;
}

GLenum glTypeOf(PixelLayout layout) {
    switch (layout) {
        case PixelLayout::RGB565:
            return GL_UNSIGNED_SHORT_5_6_5;
        case PixelLayout::RGBA4444:
            return GL_UNSIGNED_SHORT_4_4_4_4;
        case PixelLayout::RGBA8888:
            break;
    }
    return GL_UNSIGNED_BYTE;
}

// GLES 2 samples a texture whose sides are not powers of two only with clamped edges and a filter
// without mipmaps; other settings would make it read as black.
void setSampling() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

GLint unpackAlignmentFor(int width, PixelLayout layout) {
    const std::size_t rowBytes = static_cast<std::size_t>(width) * bytesPerPixel(layout);
    // A row of 3 RGB565 texels is 6 bytes and gives 2; an alignment of 4 would make GL step 8
    // bytes per row and skew the picture.
    return rowBytes % 4 == 0 ? 4 : (rowBytes % 2 == 0 ? 2 : 1);
}

// The result refers to either `pixels` or `scratch`, so both must outlive its use. The copy is
// made only when the layout changes and the original has to survive.
const Image& packForUpload(Image& pixels, TexturePixelFormat wanted, bool keepOriginal,
                           Image& scratch) {
    const PixelLayout layout = chooseLayout(pixels, wanted);
    if (layout == pixels.layout) return pixels;
    if (!keepOriginal) {
        packPixels(pixels, layout);
        return pixels;
    }
    scratch = pixels;
    packPixels(scratch, layout);
    return scratch;
}

bool uploadFileInBands(const std::string& path, PixelLayout layout, int& width, int& height,
                       const std::function<void()>& betweenBands, std::string& error,
                       std::shared_ptr<Coverage>* coverage) {
    if (coverage) coverage->reset();
    // 32 rows of a 2048-texel sheet in RGBA8 are 256 KB.
    constexpr int kBandRows = 32;
    const GLenum glFormat = glFormatOf(layout), glType = glTypeOf(layout);
    width = height = 0;
    return readPictureBands(
        path, layout, kBandRows,
        [&](int w, int h) {
            width = w;
            height = h;
            if (coverage && layout != PixelLayout::RGB565)
                *coverage = std::make_shared<Coverage>(w, h);
            glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(glFormat), w, h, 0, glFormat, glType,
                         nullptr);
            if (glGetError() == GL_NO_ERROR) return true;
            error = path + ": the GL could not make a texture of " + std::to_string(w) + "x" +
                    std::to_string(h);
            return false;
        },
        [&](int y, int rows, const uint8_t* bytes) {
            if (coverage && *coverage) (*coverage)->addRows(y, rows, bytes, layout);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, width, rows, glFormat, glType, bytes);
            if (betweenBands) betweenBands();
            return true;
        },
        error);
}

Coverage::Coverage(int w, int h)
    : width(std::max(w, 0)),
      height(std::max(h, 0)),
      columns((width + kBlock - 1) / kBlock),
      rows((height + kBlock - 1) / kBlock),
      wordsPerRow((columns + 63) / 64),
      visible(static_cast<std::size_t>(wordsPerRow) * static_cast<std::size_t>(rows), 0),
      opaque(visible.size(), 0) {
    // Every block wholly inside the picture starts opaque; a texel with alpha below 255 clears
    // its block as the rows arrive.
    const int fullColumns = width / kBlock, fullRows = height / kBlock;
    for (int row = 0; row < fullRows; ++row) {
        uint64_t* words = &opaque[static_cast<std::size_t>(row) * wordsPerRow];
        for (int c = 0; c < fullColumns; ++c)
            words[c / 64] |= uint64_t{1} << (c % 64);
    }
}

void Coverage::addRows(int y, int count, const uint8_t* texels, PixelLayout layout) {
    const std::size_t texelBytes = layout == PixelLayout::RGBA4444 ? 2 : 4;
    for (int r = 0; r < count; ++r) {
        const int row = y + r;
        if (row < 0 || row >= height) continue;
        const uint8_t* texel =
            texels + static_cast<std::size_t>(r) * static_cast<std::size_t>(width) * texelBytes;
        uint64_t* words = &visible[static_cast<std::size_t>(row / kBlock) * wordsPerRow];
        uint64_t* solid = &opaque[static_cast<std::size_t>(row / kBlock) * wordsPerRow];
        for (int x = 0; x < width; ++x, texel += texelBytes) {
            bool any = false, full = false;
            uint8_t sampled[4];
            if (texelBytes == 2) {
                // Four bits a channel, alpha in the lowest; a texel of alpha 0 is all zeros.
                uint16_t v = 0;
                std::memcpy(&v, texel, 2);
                any = v != 0;
                full = (v & 0xF) == 0xF;
                for (int c = 0; c < 4; ++c)
                    sampled[c] = static_cast<uint8_t>(((v >> (12 - 4 * c)) & 0xF) * 17);
            } else {
                any = (texel[0] | texel[1] | texel[2] | texel[3]) != 0;
                full = texel[3] == 255;
                std::memcpy(sampled, texel, 4);
            }
            if (!anyTexelAdded) {
                anyTexelAdded = true;
                std::memcpy(uniformTexel, sampled, 4);
            } else if (uniform && std::memcmp(uniformTexel, sampled, 4) != 0) {
                uniform = false;
            }
            const int c = x / kBlock;
            if (any) words[c / 64] |= uint64_t{1} << (c % 64);
            if (!full) solid[c / 64] &= ~(uint64_t{1} << (c % 64));
        }
    }
}

bool Coverage::visibleColumns(int left, int right, int y0, int y1, int& x0, int& x1) const {
    y0 = std::max(y0, 0);
    y1 = std::min(y1, height);
    left = std::max(left, 0);
    right = std::min(right, width - 1);
    if (y0 >= y1 || left > right) return false;
    const int c0 = left / kBlock, c1 = right / kBlock;
    const int w0 = c0 / 64, w1 = c1 / 64;
    // The blocks of the rows together, a word at a time, those outside [c0, c1] masked off.
    int first = c1 + 1, last = c0 - 1;
    for (int w = w0; w <= w1; ++w) {
        uint64_t any = 0;
        for (int row = y0 / kBlock; row <= (y1 - 1) / kBlock; ++row)
            any |= visible[static_cast<std::size_t>(row) * wordsPerRow + w];
        if (w == w0) any &= ~uint64_t{0} << (c0 % 64);
        if (w == w1 && c1 % 64 != 63) any &= (uint64_t{1} << (c1 % 64 + 1)) - 1;
        if (!any) continue;
        if (first > c1) first = w * 64 + __builtin_ctzll(any);
        last = w * 64 + 63 - __builtin_clzll(any);
    }
    if (last < first) return false;
    x0 = std::max(first * kBlock, left);
    x1 = std::min((last + 1) * kBlock - 1, right);
    return true;
}

bool Coverage::opaqueColumns(int left, int right, int y0, int y1, int& x0, int& x1) const {
    // Edges are clamped: a tap beyond the picture reads its edge texels.
    y0 = std::max(y0, 0);
    y1 = std::min(y1, height);
    if (y0 >= y1) return false;
    left = std::max(left, 0);
    right = std::min(right, width - 1);
    if (left > right) return false;
    // Only blocks wholly inside [left, right] count.
    const int c0 = (left + kBlock - 1) / kBlock, c1 = (right + 1) / kBlock - 1;
    int bestFirst = 0, bestLength = 0, runFirst = 0, runLength = 0;
    for (int c = c0; c <= c1; ++c) {
        bool solid = true;
        for (int row = y0 / kBlock; solid && row <= (y1 - 1) / kBlock; ++row)
            solid = (opaque[static_cast<std::size_t>(row) * wordsPerRow + c / 64] >> (c % 64)) & 1;
        if (!solid) {
            runLength = 0;
            continue;
        }
        if (runLength == 0) runFirst = c;
        if (++runLength > bestLength) {
            bestLength = runLength;
            bestFirst = runFirst;
        }
    }
    if (bestLength == 0) return false;
    x0 = bestFirst * kBlock;
    x1 = (bestFirst + bestLength) * kBlock - 1;
    return true;
}

std::shared_ptr<Coverage> Coverage::of(const Image& pixels) {
    if (pixels.layout == PixelLayout::RGB565 || pixels.width <= 0 || pixels.height <= 0 ||
        pixels.rgba.size() <
            static_cast<std::size_t>(pixels.width) * pixels.height * bytesPerPixel(pixels.layout))
        return nullptr;
    auto coverage = std::make_shared<Coverage>(pixels.width, pixels.height);
    coverage->addRows(0, pixels.height, pixels.rgba.data(), pixels.layout);
    return coverage;
}

}  // namespace gles2
}  // namespace engine
