#include "engine_gles2/texture_format.h"

namespace engine {
namespace gles2 {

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

GLint unpackAlignmentFor(int width, PixelLayout layout) {
    const std::size_t rowBytes = static_cast<std::size_t>(width) * bytesPerPixel(layout);
    return rowBytes % 4 == 0 ? 4 : (rowBytes % 2 == 0 ? 2 : 1);
}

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

}  // namespace gles2
}  // namespace engine
