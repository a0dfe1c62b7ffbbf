// The encrypted texture container: the cipher's known answers, a faithful round trip, and a clear
// refusal of every kind of damaged or foreign file.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/formats/image.h"
#include "engine/texture_container.h"
#include "support/log_expectations.h"

namespace {

using engine::Image;
using engine::TextureKey;

// The four parts differ from one another, so a key whose parts were used in the wrong order would
// not give the expected results.
const TextureKey kKey{0x00112233u, 0x44556677u, 0x8899AABBu, 0xCCDDEEFFu};

// Plain and cipher text are lists of 32-bit words of equal length, because the cipher works in
// place on whole words and does not change their number.
struct KnownAnswer {
    TextureKey key;
    std::vector<uint32_t> plain;
    std::vector<uint32_t> cipher;
};

TEST(Xxtea, MatchesKnownAnswers) {
    const KnownAnswer cases[] = {
        {{0, 0, 0, 0}, {0, 0}, {0x053704ABu, 0x575D8C80u}},
        {kKey, {0x01234567u, 0x89ABCDEFu}, {0x34354989u, 0xDD7D1A7Au}},
        {kKey,
         {0x01234567u, 0x89ABCDEFu, 0x01234567u, 0x89ABCDEFu},
         {0x2B4AB1A4u, 0x0E487B6Du, 0x9A3AACC7u, 0xE4132216u}},
    };
    for (const KnownAnswer& c : cases) {
        // Works on a copy so that c.plain stays available for the last comparison. The same buffer
        // is enciphered and then deciphered, so each answer checks both directions; the cases
        // cover two words, the fewest this cipher can take, and four.
        std::vector<uint32_t> words = c.plain;
        engine::xxtea::encrypt(words.data(), words.size(), c.key);
        EXPECT_EQ(words, c.cipher);
        engine::xxtea::decrypt(words.data(), words.size(), c.key);
        EXPECT_EQ(words, c.plain);
    }
}

// A picture with different values in every channel, so swapped or shifted bytes show.
Image patterned(int w, int h, bool premultiplied) {
    Image image;
    image.width = w;
    image.height = h;
    image.premultiplied = premultiplied;
    image.rgba.resize(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Rows follow each other from the top with no gap, four bytes to a pixel. The casts
            // below wrap on purpose: at x = 37 the first channel is 259, stored as 3.
            uint8_t* p = &image.rgba[(size_t(y) * w + x) * 4];
            p[0] = uint8_t(x * 7);
            p[1] = uint8_t(y * 13);
            p[2] = uint8_t(x ^ y);
            p[3] = uint8_t(255 - (x + y) % 256);
        }
    }
    return image;
}

TEST(TextureContainer, RoundTripKeepsPixelsSizeAndAlphaKind) {
    // The sizes run from a single pixel to pictures with a side of 256 or 300, and both kinds of
    // alpha appear, so neither flag value can pass by being the default.
    const struct {
        int w, h;
        bool premultiplied;
    } cases[] = {{1, 1, false}, {37, 23, true}, {256, 3, false}, {5, 300, true}};
    for (const auto& c : cases) {
        const Image in = patterned(c.w, c.h, c.premultiplied);
        const std::vector<uint8_t> file = engine::encodeTextureContainer(in, kKey);
        // An empty result is how the encoder reports a refusal, as the next test shows.
        ASSERT_FALSE(file.empty());
        EXPECT_TRUE(engine::isTextureContainer(file.data(), file.size()));
        // The header is 32 bytes and the payload is padded to whole 32-bit words, so the total is
        // a multiple of four whatever length the compressed stream has.
        EXPECT_EQ(file.size() % 4, 0u);
        Image out;
        std::string error;
        ASSERT_TRUE(engine::decodeTextureContainer(file.data(), file.size(), kKey, out, error))
            << error;
        EXPECT_EQ(out.width, c.w);
        EXPECT_EQ(out.height, c.h);
        EXPECT_EQ(out.premultiplied, c.premultiplied);
        EXPECT_TRUE(out.rgba == in.rgba) << c.w << "x" << c.h;
    }
}

TEST(TextureContainer, EncoderRefusesInconsistentImages) {
    jstest::ExpectLog refused(engine::LogLevel::Error, "pixels do not match");
    Image bad = patterned(4, 4, false);
    // A 4x4 picture needs 64 bytes, so with one removed it has 63 and no longer matches its stated
    // size.
    bad.rgba.pop_back();
    EXPECT_TRUE(engine::encodeTextureContainer(bad, kKey).empty());
    EXPECT_TRUE(engine::encodeTextureContainer(Image(), kKey).empty());
}

// Stores the value with its lowest byte first, whatever the machine's own order: 21 becomes 15 00
// 00 00 in hex. The buffer is not grown, so four bytes must already exist at the given position.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (8 * i));
}
void put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

// Assembles a container around an arbitrary stream with a correct CRC, so that the checks behind
// the CRC (inflate, sizes, padding) can be reached.
std::vector<uint8_t> assemble(uint32_t w, uint32_t h, const std::vector<uint8_t>& stream,
                              uint8_t padByte = 0, uint16_t flags = 0) {
    // Rounds the stream up to whole words, with a minimum of 8 bytes because the cipher needs at
    // least two words. A stream of 811 bytes gives 812, and one of 3 bytes gives 8.
    size_t padded = std::max<size_t>((stream.size() + 3) / 4 * 4, 8);
    std::vector<uint8_t> file(32 + padded, 0);
    std::memcpy(file.data(), "JSTX", 4);
    // The fields after the magic are the version at 4, flags at 6, width at 8, height at 12, pixel
    // format at 16, stream length at 20 and CRC at 24. The reserved word at 28 keeps the zero it
    // was created with, and the payload starts at 32. The damage cases write to these same
    // offsets.
    put16(file, 4, 1);
    put16(file, 6, flags);
    put32(file, 8, w);
    put32(file, 12, h);
    put32(file, 16, 1);
    // This is the length before padding; it is what lets a reader tell the stream's own bytes from
    // the padding after it.
    put32(file, 20, uint32_t(stream.size()));
    std::vector<uint8_t> plain(padded, 0);
    std::memcpy(plain.data(), stream.data(), stream.size());
    // Only a padded payload has a spare last byte. Without the condition, a stream that fills its
    // words exactly would lose its own final byte.
    if (padded > stream.size()) plain.back() = padByte;
    // The CRC is taken over the stream before enciphering and leaves the padding out. That is why
    // a non-zero padding byte gets past it and reaches the padding check.
    put32(file, 24, uint32_t(crc32(0L, plain.data(), uInt(stream.size()))));
    std::vector<uint32_t> words(padded / 4);
    std::memcpy(words.data(), plain.data(), padded);  // the machines we build on are little-endian
    engine::xxtea::encrypt(words.data(), words.size(), kKey);
    std::memcpy(file.data() + 32, words.data(), padded);
    return file;
}

std::vector<uint8_t> zlibOf(const std::vector<uint8_t>& raw, int level = 6) {
    // compressBound gives the largest size the result can have; compress2 then replaces n with the
    // size actually used, to which the buffer is cut.
    uLongf n = compressBound(uLong(raw.size()));
    std::vector<uint8_t> out(n);
    compress2(out.data(), &n, raw.data(), uLong(raw.size()), level);
    out.resize(n);
    return out;
}

TEST(TextureContainer, PayloadIsEncipheredUnderTheKey) {
    const Image picture = patterned(16, 16, false);
    const std::vector<uint8_t> file = engine::encodeTextureContainer(picture, kKey);
    ASSERT_GT(file.size(), 40u);
    // A readable zlib stream would start with its header, 78 9C at the level the encoder uses.
    EXPECT_FALSE(file[32] == 0x78 && file[33] == 0x9C);
    const std::vector<uint8_t> other =
        engine::encodeTextureContainer(picture, TextureKey{1, 2, 3, 4});
    // The two files must be equally long before their payloads are compared, since memcmp reads
    // the same number of bytes from both. Their lengths agree because the picture is the same and
    // the cipher keeps the length.
    ASSERT_EQ(other.size(), file.size());
    EXPECT_NE(0, std::memcmp(other.data() + 32, file.data() + 32, file.size() - 32));
}

// Files may store rows as they are (flag bit 1 clear) or as differences from the row above.
// Every row of a container through TextureContainerRows, `band` rows at a time.
bool readInBands(const std::vector<uint8_t>& file, int band, std::vector<uint8_t>& rows,
                 std::string& error) {
    engine::TextureContainerRows reader;
    if (!reader.open(file.data(), file.size(), kKey, error)) return false;
    rows.assign(size_t(reader.width()) * size_t(reader.height()) * 4, 0);
    while (reader.rowsRead() < reader.height()) {
        // The last band may be smaller: four rows read three at a time come as 3 and then 1.
        const int n = std::min(band, reader.height() - reader.rowsRead());
        // rowsRead() is the number of rows already delivered, so the destination is the first row
        // not yet filled. The loop ends because a successful read moves that count on.
        if (!reader.read(rows.data() + size_t(reader.rowsRead()) * size_t(reader.width()) * 4, n,
                         error))
            return false;
    }
    return true;
}

TEST(TextureContainer, ReadsPlainAndDifferencedRows) {
    const Image picture = patterned(6, 4, false);
    std::vector<uint8_t> deltas = picture.rgba;
    const size_t stride = 6 * 4;
    // Goes from the last byte back to the second row, so that the row above still holds its
    // original values when it is subtracted; going forward would subtract differences from pixels.
    // With a stride of 24 the loop covers bytes 95 down to 24 and leaves the first row as it is.
    // Results wrap modulo 256, which adding the row above undoes.
    for (size_t i = deltas.size(); i-- > stride;)
        deltas[i] = uint8_t(deltas[i] - deltas[i - stride]);
    const struct {
        const char* what;
        std::vector<uint8_t> file;
    } cases[] = {
        {"plain rows", assemble(6, 4, zlibOf(picture.rgba))},
        {"differenced rows", assemble(6, 4, zlibOf(deltas), 0, 2)},
    };
    for (const auto& c : cases) {
        Image out;
        std::string error;
        ASSERT_TRUE(engine::decodeTextureContainer(c.file.data(), c.file.size(), kKey, out, error))
            << c.what << ": " << error;
        EXPECT_TRUE(out.rgba == picture.rgba) << c.what;
        // Read a band at a time, the rows come out the same, whatever the band.
        for (int band : {1, 3, 4}) {
            // With four rows, a band of 1 makes each later row depend on one delivered by an
            // earlier call, 3 leaves a short last band, and 4 reads everything at once.
            // Differenced rows come out right only if the reader keeps the previous row between
            // calls.
            std::vector<uint8_t> rows;
            ASSERT_TRUE(readInBands(c.file, band, rows, error)) << c.what << ": " << error;
            EXPECT_TRUE(rows == picture.rgba) << c.what << " in bands of " << band;
        }
    }
}

// One way of spoiling a file. The function receives its own copy of the good file, so no case sees
// another's damage; those that need a special stream ignore the copy and assemble a new file.
struct Damage {
    const char* what;
    std::function<std::vector<uint8_t>(std::vector<uint8_t>)> make;
    const char* reason;  // a piece of the expected error
};

TEST(TextureContainer, RefusesEveryKindOfDamageWithOneReason) {
    const Image picture = patterned(20, 10, false);
    const std::vector<uint8_t> good = engine::encodeTextureContainer(picture, kKey);
    const std::vector<uint8_t> pixels(20 * 10 * 4, 9);
    auto truncate = [](size_t n) {
        return [n](std::vector<uint8_t> f) {
            // The minimum keeps this from lengthening the file, which resize would otherwise do
            // with zeros.
            f.resize(std::min(n, f.size()));
            return f;
        };
    };
    auto truncateBy = [](size_t n) {
        return [n](std::vector<uint8_t> f) {
            f.resize(f.size() - n);
            return f;
        };
    };
    // Changes a header field and leaves the payload and its CRC alone. The CRC does not cover the
    // header, so a width of 21 passes it and is caught later, when 800 bytes inflate where 21*10*4
    // = 840 are needed.
    auto set32 = [](size_t at, uint32_t v) {
        return [at, v](std::vector<uint8_t> f) {
            put32(f, at, v);
            return f;
        };
    };
    auto flip = [](size_t at) {
        return [at](std::vector<uint8_t> f) {
            f[at] ^= 0xFF;
            return f;
        };
    };
    // The picture needs 800 bytes; these streams are intact but inflate to 804 and 796, so the
    // size check alone can refuse them.
    std::vector<uint8_t> longer = zlibOf(std::vector<uint8_t>(20 * 10 * 4 + 4, 1));
    std::vector<uint8_t> shorter = zlibOf(std::vector<uint8_t>(20 * 10 * 4 - 4, 1));
    std::vector<uint8_t> trailing = zlibOf(pixels);
    // The extra byte follows a complete stream but is counted in the stated length and the CRC, so
    // it is noticed only once inflating has ended.
    trailing.push_back(0x42);
    // Stored (level 0): 811 bytes, so the last word has three bytes of padding.
    const std::vector<uint8_t> stored = zlibOf(pixels, 0);
    std::vector<uint8_t> cutStream = zlibOf(pixels);
    cutStream.resize(cutStream.size() / 2);

    // The wrong magic differs from the right one in its first byte alone. The two sides of
    // 0x80000000 multiply, with four bytes a pixel, to 2 to the power 64, which wraps to zero even
    // in 64 bits, so each side has to be checked before the product is used.
    const Damage cases[] = {
        {"empty", truncate(0), "shorter than its 32-byte header"},
        {"cut in the magic", truncate(3), "shorter than its 32-byte header"},
        {"cut in the header", truncate(31), "shorter than its 32-byte header"},
        {"header only", truncate(32), "runs past the end"},
        {"cut after one word", truncate(36), "runs past the end"},
        {"last byte missing", truncateBy(1), "runs past the end"},
        {"last word missing", truncateBy(4), "runs past the end"},
        {"bytes appended",
         [](std::vector<uint8_t> f) {
             f.insert(f.end(), 4, 0);
             return f;
         },
         "bytes after its"},
        {"wrong magic", set32(0, 0x58545350), "magic"},
        {"version 2",
         [](std::vector<uint8_t> f) {
             put16(f, 4, 2);
             return f;
         },
         "version 2"},
        {"unknown flag",
         [](std::vector<uint8_t> f) {
             put16(f, 6, 0x8000);
             return f;
         },
         "unknown flags"},
        {"reserved set", set32(28, 1), "reserved"},
        {"pixel format 2", set32(16, 2), "pixel format 2"},
        {"zero width", set32(8, 0), "outside 1..8192"},
        {"width 8193", set32(8, 8193), "outside 1..8192"},
        {"w*h*4 overflows 32 bits",
         [](std::vector<uint8_t> f) {
             put32(f, 8, 0x80000000u);
             put32(f, 12, 0x80000000u);
             return f;
         },
         "outside 1..8192"},
        {"stream longer than the file", set32(20, 0x7FFFFFF0u), "runs past the end"},
        {"empty stream", set32(20, 0), "empty zlib stream"},
        {"flipped CRC byte", flip(25), "CRC mismatch"},
        {"flipped payload byte (first)", flip(32), "CRC mismatch"},
        {"flipped payload byte (middle)", flip(32 + (good.size() - 32) / 2), "CRC mismatch"},
        {"flipped payload byte (last)", flip(good.size() - 1), "CRC mismatch"},
        {"wider than the pixels", set32(8, 21), "inflates to"},
        {"garbage stream",
         [](std::vector<uint8_t>) { return assemble(20, 10, std::vector<uint8_t>(64, 0xAB)); },
         "zlib stream is damaged"},
        {"stream cut short", [&](std::vector<uint8_t>) { return assemble(20, 10, cutStream); },
         "zlib stream is damaged"},
        {"more pixels than the size",
         [&](std::vector<uint8_t>) { return assemble(20, 10, longer); },
         "more than width*height*4"},
        {"fewer pixels than the size",
         [&](std::vector<uint8_t>) { return assemble(20, 10, shorter); }, "inflates to 796"},
        {"bytes after the zlib stream",
         [&](std::vector<uint8_t>) { return assemble(20, 10, trailing); },
         "after the end of its zlib stream"},
        {"padding not zero", [&](std::vector<uint8_t>) { return assemble(20, 10, stored, 0x5A); },
         "padding is not zero"},
    };
    for (const Damage& c : cases) {
        const std::vector<uint8_t> file = c.make(good);
        Image out;
        // No case has this width, so finding it unchanged shows that the failed decode did not
        // write its size to the output.
        out.width = 77;
        std::string error;
        EXPECT_FALSE(engine::decodeTextureContainer(file.data(), file.size(), kKey, out, error))
            << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.what;
        EXPECT_EQ(out.width, 77) << c.what << ": the output must stay untouched";
        // Read in bands, the same damage is found, at the latest with the last row.
        std::vector<uint8_t> rows;
        std::string rowError;
        EXPECT_FALSE(readInBands(file, 3, rows, rowError)) << c.what << " (in bands)";
        EXPECT_NE(rowError.find(c.reason), std::string::npos)
            << c.what << " (in bands): " << rowError;
    }
}

TEST(TextureContainer, WrongKeyIsReportedAsSuch) {
    const std::vector<uint8_t> file = engine::encodeTextureContainer(patterned(8, 8, true), kKey);
    TextureKey wrong = kKey;
    // A single changed bit in one part of the key is enough to make the deciphered bytes fail
    // their check, and the message then has to mention the key as a possible cause.
    wrong[3] ^= 1;
    Image out;
    std::string error;
    EXPECT_FALSE(engine::decodeTextureContainer(file.data(), file.size(), wrong, out, error));
    EXPECT_NE(error.find("wrong texture key"), std::string::npos) << error;
}

TEST(TextureContainer, EveryHeaderByteIsChecked) {
    const std::vector<uint8_t> good = engine::encodeTextureContainer(patterned(9, 7, false), kKey);
    for (size_t at = 0; at < 32; ++at) {
        std::vector<uint8_t> file = good;
        // Flipping all eight bits is certain to change the byte. Some results are plausible on
        // their own: the width's low byte turns from 9 into 246, which is within the limits, so it
        // is refused only because the pixels do not fill that size.
        file[at] ^= 0xFF;
        Image out;
        std::string error;
        EXPECT_FALSE(engine::decodeTextureContainer(file.data(), file.size(), kKey, out, error))
            << "header byte " << at;
        EXPECT_FALSE(error.empty());
    }
}

// Sheets are read with the process-wide key, which the game sets in four parts at start-up.
TEST(TextureContainer, DecodeImageUsesTheProcessKey) {
    // The key belongs to the whole process, so it is saved here and put back at the end; otherwise
    // later tests in the same run would decode with this test's key.
    const TextureKey saved = engine::textureKey();
    const Image picture = patterned(6, 5, true);
    const std::vector<uint8_t> file = engine::encodeTextureContainer(picture, kKey);
    for (int i = 0; i < 4; ++i)
        engine::setTextureKeyPart(kKey[size_t(i)], i);
    {
        jstest::ExpectLog refused(engine::LogLevel::Error, "outside 0..3");
        engine::setTextureKeyPart(0xDEADBEEF, 4);  // out of range: ignored
    }
    Image out;
    std::string error;
    // decodeImage is given no key, so success shows that it recognised the container, used the
    // four parts set above, and was not affected by the refused fifth.
    EXPECT_TRUE(engine::decodeImage(file.data(), file.size(), out, error)) << error;
    EXPECT_TRUE(out.rgba == picture.rgba);
    // Replaces one part out of four, so the failure below shows that a later change of a single
    // part takes effect at the next decode.
    engine::setTextureKeyPart(kKey[2] + 1, 2);
    EXPECT_FALSE(engine::decodeImage(file.data(), file.size(), out, error));
    EXPECT_NE(error.find("CRC mismatch"), std::string::npos) << error;
    for (int i = 0; i < 4; ++i)
        engine::setTextureKeyPart(saved[size_t(i)], i);
}

}  // namespace
