// Small TIFF files written by the tests themselves: uncompressed TIFF in the shapes particle
// files embed, with switches to produce the variants and damage a reader must handle.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/formats/image.h"

namespace jstest {

// The defaults give a big-endian RGBA picture in one strip. `compression`, `bits`, `photometric`
// and `planar` only change what the tags claim: the pixels are written the same way whatever they
// say.
struct TiffOptions {
    bool bigEndian = true;
    int samples = 4;            // 3 (RGB) or 4 (RGBA)
    int extraSamples = 2;       // 0 unspecified, 1 associated, 2 unassociated, -1 no tag
    uint32_t rowsPerStrip = 0;  // 0: the whole picture in one strip
    bool longValues = false;    // write sizes and offsets as LONG instead of SHORT
    int compression = 1;
    int bits = 8;
    int photometric = 2;
    int planar = 1;
    uint32_t stripOffsetShift = 0;  // moves every strip offset forward (damage)
    uint32_t stripCountShort = 0;   // shortens every strip byte count (damage)
    // When not 0, replaces the width in its tag only; pixels and strip sizes keep the real width.
    uint32_t widthOverride = 0;
};

// Lays the file out as an 8-byte header, the pixels, a padding byte if needed, the directory, and
// last the values too long for their directory entry.
inline std::vector<uint8_t> makeTiff(const engine::Image& image, const TiffOptions& o) {
    std::vector<uint8_t> f;
    // Both writers overwrite bytes that must already exist, so each resize comes before the puts
    // that fill it. The number 42 becomes 00 2A in big-endian order and 2A 00 in little-endian.
    auto put16 = [&](size_t at, uint32_t v) {
        if (o.bigEndian) {
            f[at] = uint8_t(v >> 8);
            f[at + 1] = uint8_t(v);
        } else {
            f[at] = uint8_t(v);
            f[at + 1] = uint8_t(v >> 8);
        }
    };
    auto put32 = [&](size_t at, uint32_t v) {
        if (o.bigEndian) {
            for (int i = 0; i < 4; ++i)
                f[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
        } else {
            for (int i = 0; i < 4; ++i)
                f[at + size_t(i)] = uint8_t(v >> (8 * i));
        }
    };
    const uint32_t w = uint32_t(image.width), h = uint32_t(image.height);
    const uint32_t spp = uint32_t(o.samples);
    const uint32_t rps = o.rowsPerStrip ? o.rowsPerStrip : h;
    // Rounds up: 5 rows at 2 per strip make 3 strips, the last with 1 row.
    const uint32_t strips = (h + rps - 1) / rps;

    f.resize(8);
    f[0] = f[1] = o.bigEndian ? 'M' : 'I';
    put16(2, 42);
    // Pixels straight after the header.
    for (size_t i = 0; i < size_t(w) * h; ++i) {
        // The source has 4 bytes a pixel, so 3 samples leave alpha out.
        for (uint32_t s = 0; s < spp; ++s)
            f.push_back(image.rgba[i * 4 + s]);
    }
    std::vector<uint32_t> offsets, counts;
    for (uint32_t s = 0; s < strips; ++s) {
        const uint32_t rows = std::min(rps, h - s * rps);
        // Strips lie back to back from byte 8. For 4 pixels a row, 3 samples and 2 rows per strip,
        // the second starts at 8 + 24 = 32.
        offsets.push_back(8 + s * rps * w * spp + o.stripOffsetShift);
        counts.push_back(rows * w * spp - o.stripCountShort);
    }
    struct Entry {
        uint16_t tag, type;
        std::vector<uint32_t> values;
    };
    // Type 3 is SHORT (2 bytes), type 4 is LONG (4 bytes). This switches width, height and rows
    // per strip; strip offsets and byte counts are LONG either way.
    const uint16_t sizeType = o.longValues ? 4 : 3;
    // TIFF wants the entries in ascending tag order; 338 can be appended afterwards because it is
    // the highest.
    std::vector<Entry> entries = {
        {256, sizeType, {o.widthOverride ? o.widthOverride : w}},
        {257, sizeType, {h}},
        {258, 3, std::vector<uint32_t>(spp, uint32_t(o.bits))},
        {259, 3, {uint32_t(o.compression)}},
        {262, 3, {uint32_t(o.photometric)}},
        {273, 4, offsets},
        {277, 3, {spp}},
        {278, sizeType, {rps}},
        {279, 4, counts},
        {284, 3, {uint32_t(o.planar)}},
    };
    if (spp == 4 && o.extraSamples >= 0) entries.push_back({338, 3, {uint32_t(o.extraSamples)}});

    // The directory must begin on an even offset: 3 RGB pixels end at byte 17, so it starts at 18.
    while (f.size() % 2)
        f.push_back(0);
    const size_t ifd = f.size();
    put32(4, uint32_t(ifd));
    // A 2-byte entry count, 12 bytes per entry, and 4 zero bytes saying that no other directory
    // follows.
    f.resize(ifd + 2 + entries.size() * 12 + 4, 0);
    put16(ifd, uint32_t(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        const size_t at = ifd + 2 + i * 12;
        const size_t width = e.type == 3 ? 2 : 4;
        put16(at, e.tag);
        put16(at + 2, e.type);
        put32(at + 4, uint32_t(e.values.size()));
        size_t where = at + 8;
        // Up to 4 bytes of values sit in the entry itself, starting at its first value byte. Four
        // SHORT bit depths need 8, so they go to the end of the file and the entry holds their
        // offset.
        if (e.values.size() * width > 4) {
            where = f.size();
            put32(at + 8, uint32_t(where));
            f.resize(where + e.values.size() * width, 0);
        }
        for (size_t k = 0; k < e.values.size(); ++k) {
            if (width == 2) {
                put16(where + k * 2, e.values[k]);
            } else {
                put32(where + k * 4, e.values[k]);
            }
        }
    }
    return f;
}

}  // namespace jstest
