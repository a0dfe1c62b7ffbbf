// The pixel formats textures go to the GPU in. Mesa's software driver keeps every texel in the
// process's memory, so a picture that needs no alpha goes up as 16-bit RGB565, half the bytes of
// RGBA8, and a texture may ask for a format of its own (engine/texture.h).
#pragma once

#include <GLES2/gl2.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/formats/image.h"
#include "engine/texture.h"

namespace engine {
namespace gles2 {

GLenum glFormatOf(PixelLayout layout);
GLenum glTypeOf(PixelLayout layout);
// Bilinear filtering without mipmaps and edges clamped, for the texture bound to GL_TEXTURE_2D:
// how every picture of the game is sampled.
void setSampling();
// What GL_UNPACK_ALIGNMENT the rows of a `width`-texel picture in `layout` allow.
GLint unpackAlignmentFor(int width, PixelLayout layout);

// The pixels in the layout they are uploaded in (chooseLayout()): packed in place, or into
// `scratch` when the original must stay as it is (a picture from memory keeps its pixels).
const Image& packForUpload(Image& pixels, TexturePixelFormat wanted, bool keepOriginal,
                           Image& scratch);

// Reads a picture file into the texture bound to GL_TEXTURE_2D of the current context, in bands
// of rows (engine/image.h readPictureBands), in `layout`: no copy of the whole picture is made, so
// reading a sheet costs its texels and a band, not its texels twice. `betweenBands` runs after each
// band (the upload thread pauses there). The rows go up with the context's unpack alignment, which
// must suit them. False with the reason when the file cannot be read; the texture may then hold
// part of it.
// With `coverage`, the coverage of a picture with alpha is built from the same bands.
struct Coverage;
bool uploadFileInBands(const std::string& path, PixelLayout layout, int& width, int& height,
                       const std::function<void()>& betweenBands, std::string& error,
                       std::shared_ptr<Coverage>* coverage = nullptr);

// Which blocks of a picture's texels hold any texel that draws something (not all four bytes 0,
// premultiplied), so that a big sprite need not fill the parts of its quad that would draw
// nothing, and which blocks are wholly opaque (every alpha 255), so that those parts can be
// drawn without blending.
struct Coverage {
    static constexpr int kBlock = 4;  // texels a side
    int width = 0, height = 0;        // texels
    int columns = 0, rows = 0;        // blocks
    int wordsPerRow = 0;
    std::vector<uint64_t> visible;  // a bit a block, rows of blocks from the top
    // A bit a block as `visible`; a block that reaches past the picture's edge is never opaque.
    std::vector<uint64_t> opaque;
    // Whether every texel added so far is the same, and that texel as the GL samples it (RGBA,
    // premultiplied, eight bits a channel; a RGBA4444 texel's four bits widened exactly).
    bool uniform = true;
    uint8_t uniformTexel[4] = {0, 0, 0, 0};
    bool anyTexelAdded = false;

    Coverage(int w, int h);
    // Rows [y, y + count) of the picture, in RGBA8888 or RGBA4444 (premultiplied, as uploaded).
    void addRows(int y, int count, const uint8_t* texels,
                 PixelLayout layout = PixelLayout::RGBA8888);
    // Within texel columns [left, right], the first and last texel column of the blocks holding
    // anything in texel rows [y0, y1); false when they hold nothing. What lies outside the
    // picture is ignored.
    bool visibleColumns(int left, int right, int y0, int y1, int& x0, int& x1) const;
    // Within texel columns [left, right], the first and last texel column of the longest run of
    // blocks that are opaque in every texel row of [y0, y1); false when there is none. Rows and
    // columns outside the picture are left out (a clamped edge reads the texels inside it).
    bool opaqueColumns(int left, int right, int y0, int y1, int& x0, int& x1) const;
    // Of a whole RGBA8888 or RGBA4444 picture; null for RGB565, which has nothing to trim.
    static std::shared_ptr<Coverage> of(const Image& pixels);
};

}  // namespace gles2
}  // namespace engine
