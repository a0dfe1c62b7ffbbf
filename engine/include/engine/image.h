// Decoded pictures in memory: 8-bit RGBA rows, top row first. Loaders premultiply alpha, which
// is what the renderer's default blend function expects.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct Image {
    int width = 0;
    int height = 0;
    bool premultiplied = false;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes, top row first
};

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
// Writes an 8-bit RGBA PNG (un-premultiplying first when the image is premultiplied).
bool writePng(const std::string& path, const Image& image, std::string& error);
// The same PNG bytes in memory, for data embedded in other files.
bool encodePng(const Image& image, std::vector<uint8_t>& out, std::string& error);

}  // namespace engine
