// The game's encrypted compressed texture container (".jstx"). Sheets ship in it so that their art
// is not lifted by casual copying; it is no protection against a determined reader.
//
// Layout (all integers little-endian):
//   0  4  magic "JSTX"
//   4  2  version (1)
//   6  2  flags (bit 0: pixels are premultiplied; bit 1: every row but the first is stored as
//         its byte-wise difference, modulo 256, from the row above, which halves the size of
//         shaded art and the time to decipher it)
//   8  4  width in pixels
//  12  4  height in pixels
//  16  4  pixel format (1 = RGBA8888)
//  20  4  length of the zlib stream before padding
//  24  4  CRC-32 of the zlib stream (detects a wrong key or a damaged payload)
//  28  4  reserved (0)
//  32  .. the zlib stream padded with zero bytes to whole 32-bit words (at least two words),
//         enciphered with XXTEA under the 128-bit texture key
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/formats/image.h"

namespace engine {

using TextureKey = std::array<uint32_t, 4>;

// The key every container is read with. Set in four 32-bit parts before the first sheet loads.
void setTextureKeyPart(uint32_t value, int index);
TextureKey textureKey();

namespace xxtea {
// Corrected block TEA on n >= 2 words in place.
void encrypt(uint32_t* words, size_t n, const TextureKey& key);
void decrypt(uint32_t* words, size_t n, const TextureKey& key);
}  // namespace xxtea

constexpr uint8_t kTextureContainerMagic[4] = {'J', 'S', 'T', 'X'};
constexpr uint16_t kTextureContainerVersion = 1;

bool isTextureContainer(const uint8_t* data, size_t size);
// Compresses and enciphers an RGBA image (rows stored as differences).
std::vector<uint8_t> encodeTextureContainer(const Image& image, const TextureKey& key);
// Deciphers and inflates; false with a one-line reason on a wrong key, truncation or damage.
bool decodeTextureContainer(const uint8_t* data, size_t size, const TextureKey& key, Image& out,
                            std::string& error);

// A container read a band of rows at a time, so that a texture can go up without a copy of all
// its pixels: opening checks and deciphers the whole (compressed, small) stream; the rows are
// inflated as they are asked for. The same damage is found as by decodeTextureContainer, the
// stream's end with the last row.
class TextureContainerRows {
public:
    TextureContainerRows();
    ~TextureContainerRows();
    TextureContainerRows(const TextureContainerRows&) = delete;
    TextureContainerRows& operator=(const TextureContainerRows&) = delete;

    bool open(const uint8_t* data, size_t size, const TextureKey& key, std::string& error);
    int width() const;
    int height() const;
    bool premultiplied() const;
    // The next `rows` rows, 8-bit RGBA, top first, into `out` (rows x width x 4 bytes).
    bool read(uint8_t* out, int rows, std::string& error);
    int rowsRead() const { return rowsRead_; }

private:
    struct Stream;
    std::unique_ptr<Stream> stream_;
    int rowsRead_ = 0;
};

}  // namespace engine
