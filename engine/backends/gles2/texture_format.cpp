/*
 * Matches pixel layouts to what GL accepts, converts images to the layout chosen for them, and
 * fills a texture from a picture file a band at a time. The sampling and upload functions act on
 * whichever texture is bound to GL_TEXTURE_2D, so the caller binds one first.
 */
#include "engine_gles2/texture_format.h"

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
                       const std::function<void()>& betweenBands, std::string& error) {
    // 32 rows of a 2048-texel sheet in RGBA8 are 256 KB.
    constexpr int kBandRows = 32;
    const GLenum glFormat = glFormatOf(layout), glType = glTypeOf(layout);
    // A failure before the size is known leaves 0 x 0.
    width = height = 0;
    return readPictureBands(
        path, layout, kBandRows,
        [&](int w, int h) {
            width = w;
            height = h;
            // Reserves the whole texture without data; the bands fill it in below.
            glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(glFormat), w, h, 0, glFormat, glType,
                         nullptr);
            if (glGetError() == GL_NO_ERROR) return true;
            error = path + ": the GL could not make a texture of " + std::to_string(w) + "x" +
                    std::to_string(h);
            return false;
        },
        [&](int y, int rows, const uint8_t* bytes) {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, width, rows, glFormat, glType, bytes);
            // The callback must leave this texture bound, as the next band goes to the current
            // binding.
            if (betweenBands) betweenBands();
            return true;
        },
        error);
}

}  // namespace gles2
}  // namespace engine
