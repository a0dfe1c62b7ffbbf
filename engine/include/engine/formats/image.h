// Decoded pictures in memory: 8-bit RGBA rows, top row first. Loaders premultiply alpha, which
// is what the renderer's default blend function expects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

// How an image's bytes hold its pixels: 8-bit RGBA as decoded, or 16-bit texels in the
// machine's byte order, packed for a GPU that keeps them so (only textures are packed).
enum class PixelLayout : uint8_t { RGBA8888, RGB565, RGBA4444 };

struct Image {
    int width = 0;
    int height = 0;
    bool premultiplied = false;
    PixelLayout layout = PixelLayout::RGBA8888;
    std::vector<uint8_t> rgba;  // width * height * bytesPerPixel(layout) bytes, top row first
};

inline std::size_t bytesPerPixel(PixelLayout layout) {
    return layout == PixelLayout::RGBA8888 ? 4 : 2;
}
const char* layoutName(PixelLayout layout);
// True when every pixel of an 8-bit RGBA image has alpha 255 (a packed image: when its layout
// has no alpha).
bool isOpaque(const Image& image);
// Packs a premultiplied 8-bit RGBA image into a 16-bit layout in place (no-op for RGBA8888 or an
// image packed already). Both dither with a 4 x 4 ordered pattern, so gradients do not turn into
// bands (levels a layout holds exactly stay as they are); RGBA4444 keeps colour at most alpha.
void packPixels(Image& image, PixelLayout layout);
// The same for `rows` rows of a picture `width` texels wide, from its row `firstRow` on (which
// places the dither); `out` may be `rgba` itself.
void packRows(const uint8_t* rgba, int width, int firstRow, int rows, PixelLayout layout,
              uint8_t* out);

// The functions below take 8-bit RGBA images and leave packed ones alone.
// Turns the rows upside down in place: GL reads the bottom row first, images keep the top first.
void flipRows(Image& image);
// Multiplies colour by alpha in place (no-op when already premultiplied).
void premultiplyAlpha(Image& image);
// Divides colour by alpha in place (no-op when not premultiplied); what file writers need.
void unpremultiplyAlpha(Image& image);

// Decodes PNG, JPEG, uncompressed 8-bit RGB(A) TIFF (as particle files embed) or the game's
// encrypted texture container, recognised by signature, not by name. On failure returns false and
// sets `error` to one line naming what is wrong (the caller adds the file name).
bool decodeImage(const uint8_t* data, size_t size, Image& out, std::string& error);
// Reads and decodes a file; the error names the file.
bool loadImageFile(const std::string& path, Image& out, std::string& error);
// Reads a picture file a band of rows at a time, premultiplied and packed in `layout`, for an
// upload that needs no copy of all its pixels: `begin` hears the size, then `band` gets each band
// (its first row, its number of rows, the bytes), top first. The game's texture container is
// inflated as the bands are asked for; other formats are decoded whole first. False when the file
// cannot be read (the error names it) or a callback returns false.
bool readPictureBands(const std::string& path, PixelLayout layout, int bandRows,
                      const std::function<bool(int width, int height)>& begin,
                      const std::function<bool(int y, int rows, const uint8_t* bytes)>& band,
                      std::string& error);
// Writes an 8-bit RGBA PNG (un-premultiplying first when the image is premultiplied).
bool writePng(const std::string& path, const Image& image, std::string& error);
// The same PNG bytes in memory, for data embedded in other files.
bool encodePng(const Image& image, std::vector<uint8_t>& out, std::string& error);

}  // namespace engine
