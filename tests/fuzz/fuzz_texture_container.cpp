// Picture files from anywhere: the texture container (both as found and with the input wrapped
// as a correctly enciphered payload, so inflate and the size checks are reached) and every image
// signature decodeImage recognises.
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/formats/image.h"
#include "engine/texture_container.h"
#include "fuzz_key.h"

namespace {

void check(bool ok, const engine::Image& image, const std::string& error) {
    if (ok) {
        if (image.width <= 0 || image.height <= 0 ||
            image.rgba.size() != size_t(image.width) * size_t(image.height) * 4) {
            __builtin_trap();
        }
    } else if (error.empty()) {
        __builtin_trap();
    }
}

void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// A container whose header and CRC are right for `stream`, whatever the stream holds.
std::vector<uint8_t> wrap(uint32_t w, uint32_t h, const uint8_t* stream, size_t n) {
    const size_t padded = std::max<size_t>((n + 3) / 4 * 4, 8);
    std::vector<uint8_t> file(32 + padded, 0);
    std::memcpy(file.data(), "JSTX", 4);
    file[4] = 1;
    put32(&file[8], w);
    put32(&file[12], h);
    put32(&file[16], 1);
    put32(&file[20], uint32_t(n));
    if (n) std::memcpy(&file[32], stream, n);
    put32(&file[24], uint32_t(crc32(0L, &file[32], uInt(n))));
    std::vector<uint32_t> words(padded / 4);
    for (size_t i = 0; i < words.size(); ++i) {
        const uint8_t* b = &file[32 + i * 4];
        words[i] = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) |
                   (uint32_t(b[3]) << 24);
    }
    engine::xxtea::encrypt(words.data(), words.size(), jsfuzz::kFuzzKey);
    for (size_t i = 0; i < words.size(); ++i)
        put32(&file[32 + i * 4], words[i]);
    return file;
}

void readInBands(const std::vector<uint8_t>& file, int band, bool wholeOk,
                 const engine::Image& whole) {
    engine::TextureContainerRows reader;
    std::string error;
    bool ok = reader.open(file.data(), file.size(), jsfuzz::kFuzzKey, error);
    std::vector<uint8_t> rows;
    if (ok) rows.assign(size_t(reader.width()) * size_t(reader.height()) * 4, 0);
    while (ok && reader.rowsRead() < reader.height()) {
        const int n = std::min(band, reader.height() - reader.rowsRead());
        ok = reader.read(rows.data() + size_t(reader.rowsRead()) * size_t(reader.width()) * 4, n,
                         error);
    }
    if (ok != wholeOk || (!ok && error.empty()) || (ok && rows != whole.rgba)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    for (int i = 0; i < 4; ++i)
        engine::setTextureKeyPart(jsfuzz::kFuzzKey[size_t(i)], i);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Image image;
    std::string error;
    check(engine::decodeImage(data, size, image, error), image, error);

    engine::Image direct;
    error.clear();
    check(engine::decodeTextureContainer(data, size, jsfuzz::kFuzzKey, direct, error), direct,
          error);

    if (size >= 2) {
        // Two bytes choose a small size; the rest is taken as the zlib stream.
        const std::vector<uint8_t> file =
            wrap(1u + data[0] % 64, 1u + data[1] % 64, data + 2, size - 2);
        engine::Image wrapped;
        error.clear();
        const bool whole = engine::decodeTextureContainer(file.data(), file.size(),
                                                          jsfuzz::kFuzzKey, wrapped, error);
        check(whole, wrapped, error);
        // Read a band at a time, the same file gives the same rows, or fails too.
        readInBands(file, 1 + data[0] % 7, whole, wrapped);
    }
    return 0;
}
