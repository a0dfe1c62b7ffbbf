/*
 * Decodes an uncompressed 8-bit RGB or RGBA TIFF held in memory into an image with four bytes a
 * pixel. decodeTiff finds the first directory, gathers the tags it knows into Field values through
 * readField, checks them together and only then copies the strips. Reader does no bounds checks of
 * its own, so an offset from the file has to be compared with the data size before it is used. A
 * refused file leaves a reason in error and the caller's image unchanged.
 */
#include "tiff_reader.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace engine {
namespace {

constexpr uint32_t kMaxSide = 8192;

enum Tag : uint16_t {
    kImageWidth = 256,
    kImageLength = 257,
    kBitsPerSample = 258,
    kCompression = 259,
    kPhotometric = 262,
    kStripOffsets = 273,
    kOrientation = 274,
    kSamplesPerPixel = 277,
    kRowsPerStrip = 278,
    kStripByteCounts = 279,
    kPlanarConfig = 284,
    kPredictor = 317,
    kExtraSamples = 338,
    kSampleFormat = 339,
};

// Reads integers in the file's byte order; every access is bounds-checked by the caller.
struct Reader {
    const uint8_t* data;
    size_t size;
    bool bigEndian;

    // Needs at + 2 <= size, and u32 needs at + 4 <= size. Bytes 01 00 give 256 in a big-endian
    // file and 1 in a little-endian one.
    uint16_t u16(size_t at) const {
        return bigEndian ? uint16_t((data[at] << 8) | data[at + 1])
                         : uint16_t(data[at] | (data[at + 1] << 8));
    }
    uint32_t u32(size_t at) const {
        const uint32_t b0 = data[at], b1 = data[at + 1], b2 = data[at + 2], b3 = data[at + 3];
        return bigEndian ? (b0 << 24) | (b1 << 16) | (b2 << 8) | b3
                         : b0 | (b1 << 8) | (b2 << 16) | (b3 << 24);
    }
};

struct Field {
    // Stays false for a tag the file lacks, which is how single knows to use its fallback. Once
    // readField sets it, values holds at least one number.
    bool present = false;
    std::vector<uint32_t> values;
};

// Reads the integer values of one directory entry (BYTE, SHORT or LONG), inline or at its offset.
bool readField(const Reader& r, size_t entry, Field& field, std::string& error) {
    const uint16_t tag = r.u16(entry);
    const uint16_t type = r.u16(entry + 2);
    const uint32_t count = r.u32(entry + 4);
    size_t width = 0;
    switch (type) {
        case 1:
            width = 1;
            break;
        case 3:
            width = 2;
            break;
        case 4:
            width = 4;
            break;
        default:
            error = "TIFF tag " + std::to_string(tag) + " has type " + std::to_string(type) +
                    ", expected an integer type";
            return false;
    }
    // Bounds the allocation below, whatever count the file claims, and keeps values[0] valid for
    // single.
    if (count == 0 || count > 65536) {
        error = "TIFF tag " + std::to_string(tag) + " has " + std::to_string(count) + " values";
        return false;
    }
    const uint64_t bytes = uint64_t(count) * width;
    size_t at = entry + 8;
    // Up to 4 bytes of values sit in the entry itself; more are stored elsewhere and the entry
    // holds their offset. Two SHORTs fit inline, but three take 6 bytes and do not.
    if (bytes > 4) {
        at = r.u32(entry + 8);
        // Compares by subtracting from the size, since adding a large offset and length could wrap
        // around.
        if (at > r.size || bytes > r.size - at) {
            error = "TIFF tag " + std::to_string(tag) + " points past the end of the data";
            return false;
        }
    }
    field.present = true;
    field.values.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const size_t p = at + i * width;
        field.values[i] = width == 1 ? r.data[p] : width == 2 ? r.u16(p) : r.u32(p);
    }
    return true;
}

uint32_t single(const Field& f, uint32_t fallback) {
    return f.present ? f.values[0] : fallback;
}

}  // namespace

bool isTiff(const uint8_t* data, size_t size) {
    // The signatures contain a zero byte, so they are compared with memcmp over 4 bytes and not as
    // C strings.
    if (!data || size < 4) return false;
    return (std::memcmp(data, "MM\0*", 4) == 0) || (std::memcmp(data, "II*\0", 4) == 0);
}

bool decodeTiff(const uint8_t* data, size_t size, Image& out, std::string& error) {
    if (!isTiff(data, size) || size < 8) {
        error = "not a TIFF file";
        return false;
    }
    const Reader r{data, size, data[0] == 'M'};
    const uint32_t ifd = r.u32(4);
    // The directory cannot start inside the 8-byte header, and its 2-byte entry count must fit in
    // the data.
    if (ifd < 8 || ifd > size || size - ifd < 2) {
        error = "TIFF directory offset is outside the data";
        return false;
    }
    const uint16_t entries = r.u16(ifd);
    // Each entry takes 12 bytes: a directory at offset 8 with 14 entries needs 8 + 2 + 168 = 178
    // bytes. This check covers the fixed part of every entry read below.
    if (uint64_t(ifd) + 2 + uint64_t(entries) * 12 > size) {
        error = "TIFF directory runs past the end of the data";
        return false;
    }

    Field width, height, bits, compression, photometric, offsets, orientation, samples,
        rowsPerStrip, counts, planar, predictor, extra, sampleFormat;
    for (uint16_t i = 0; i < entries; ++i) {
        const size_t entry = ifd + 2 + size_t(i) * 12;
        Field* target = nullptr;
        switch (r.u16(entry)) {
            case kImageWidth:
                target = &width;
                break;
            case kImageLength:
                target = &height;
                break;
            case kBitsPerSample:
                target = &bits;
                break;
            case kCompression:
                target = &compression;
                break;
            case kPhotometric:
                target = &photometric;
                break;
            case kStripOffsets:
                target = &offsets;
                break;
            case kOrientation:
                target = &orientation;
                break;
            case kSamplesPerPixel:
                target = &samples;
                break;
            case kRowsPerStrip:
                target = &rowsPerStrip;
                break;
            case kStripByteCounts:
                target = &counts;
                break;
            case kPlanarConfig:
                target = &planar;
                break;
            case kPredictor:
                target = &predictor;
                break;
            case kExtraSamples:
                target = &extra;
                break;
            case kSampleFormat:
                target = &sampleFormat;
                break;
            default:
                break;  // descriptive tags (resolution, software, ...) do not change pixels
        }
        // An unusable value in a known tag refuses the file, while unknown tags are skipped
        // without a look at their type. If a tag appears twice, the later entry wins.
        if (target && !readField(r, entry, *target, error)) return false;
    }

    const uint32_t w = single(width, 0), h = single(height, 0);
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) {
        error = "TIFF size " + std::to_string(w) + "x" + std::to_string(h) +
                " is missing or outside 1..8192 on a side";
        return false;
    }
    const uint32_t spp = single(samples, 1);
    if (spp != 3 && spp != 4) {
        error = "TIFF has " + std::to_string(spp) + " samples a pixel, expected RGB or RGBA";
        return false;
    }
    // The fallback 0 makes a file without this tag fail too.
    if (single(photometric, 0) != 2) {
        error = "TIFF photometric interpretation is not RGB";
        return false;
    }
    if (single(compression, 1) != 1) {
        error = "TIFF is compressed (scheme " + std::to_string(single(compression, 1)) +
                "); only uncompressed TIFF is read";
        return false;
    }
    for (uint32_t b : bits.values) {
        if (b != 8) {
            error = "TIFF samples are " + std::to_string(b) + "-bit, expected 8-bit";
            return false;
        }
    }
    // One value stands for all samples; otherwise there must be one for each, such as 8, 8, 8 for
    // RGB.
    if (!bits.present || (bits.values.size() != 1 && bits.values.size() != spp)) {
        error = "TIFF bits per sample are missing or do not match the samples a pixel";
        return false;
    }
    // Here a missing tag falls back to 1, the plain case, so only a file that states something
    // else is refused.
    if (single(planar, 1) != 1 || single(predictor, 1) != 1 || single(sampleFormat, 1) != 1 ||
        single(orientation, 1) != 1) {
        error = "TIFF uses planes, a predictor, non-integer samples or a turned orientation";
        return false;
    }
    // The fourth sample is alpha: unassociated (2) or unspecified (0) is straight alpha,
    // associated (1) is already premultiplied.
    const uint32_t alphaKind = spp == 4 ? single(extra, 0) : 0;
    if (spp == 4 && (alphaKind > 2 || (extra.present && extra.values.size() != 1))) {
        error = "TIFF extra samples are not a single alpha channel";
        return false;
    }
    if (!offsets.present || !counts.present) {
        error = "TIFF has no strip offsets or strip byte counts";
        return false;
    }
    // Without the tag, the whole picture is one strip. Zero or a value above the height is treated
    // the same way.
    uint32_t rps = single(rowsPerStrip, h);
    if (rps == 0 || rps > h) rps = h;
    // Rounds up so that a short last strip counts: 10 rows at 4 a strip give 13 / 4 = 3 strips,
    // holding 4, 4 and 2 rows.
    const size_t strips = (size_t(h) + rps - 1) / rps;
    if (offsets.values.size() != strips || counts.values.size() != strips) {
        error = "TIFF strip tables do not match its height and rows per strip";
        return false;
    }

    const size_t rowBytes = size_t(w) * spp;
    Image image;
    image.width = int(w);
    image.height = int(h);
    image.premultiplied = alphaKind == 1;
    image.rgba.resize(size_t(w) * h * 4);
    uint8_t* dst = image.rgba.data();
    for (size_t s = 0; s < strips; ++s) {
        const size_t rows = std::min<size_t>(rps, h - s * rps);
        const size_t need = rows * rowBytes;
        const size_t at = offsets.values[s];
        // The strip must hold at least its rows; extra bytes are allowed and ignored. Strips may
        // lie anywhere in the data, so each is checked on its own before the copy.
        if (counts.values[s] < need || at > size || need > size - at) {
            error = "TIFF strip " + std::to_string(s) +
                    " is shorter than its rows or runs past "
                    "the end of the data";
            return false;
        }
        const uint8_t* src = data + at;
        for (size_t i = 0; i < rows * w; ++i, src += spp, dst += 4) {
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
            // RGB input has no alpha, so its pixels become fully opaque.
            dst[3] = spp == 4 ? src[3] : 255;
        }
    }
    out = std::move(image);
    return true;
}

}  // namespace engine
