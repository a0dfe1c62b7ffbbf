// The pixel formats textures go to the GPU in. Mesa's software driver keeps every texel in the
// process's memory, so a picture that needs no alpha goes up as 16-bit RGB565, half the bytes of
// RGBA8, and a texture may ask for a format of its own (engine/texture.h).
#pragma once

#include <GLES2/gl2.h>

#include <cstddef>
#include <cstdint>

#include "engine/image.h"
#include "engine/texture.h"

namespace engine {
namespace gles2 {

GLenum glFormatOf(PixelLayout layout);
GLenum glTypeOf(PixelLayout layout);
// What GL_UNPACK_ALIGNMENT the rows of a `width`-texel picture in `layout` allow.
GLint unpackAlignmentFor(int width, PixelLayout layout);

// The pixels in the layout they are uploaded in (chooseLayout()): packed in place, or into
// `scratch` when the original must stay as it is (a picture from memory keeps its pixels).
const Image& packForUpload(Image& pixels, TexturePixelFormat wanted, bool keepOriginal,
                           Image& scratch);

}  // namespace gles2
}  // namespace engine
