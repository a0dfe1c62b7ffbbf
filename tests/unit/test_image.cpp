// Picture decoding by signature (PNG, JPEG, the TIFF particle files embed), alpha premultiplying
// and PNG writing.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

// jpeglib.h needs FILE declared first.
#include <jpeglib.h>
#include <zlib.h>

#include "engine/formats/image.h"
#include "engine/texture.h"
#include "engine/texture_container.h"
#include "support/encoders.h"
#include "support/tiff_writer.h"

namespace {

using engine::Image;
using jstest::makeTiff;
using jstest::TiffOptions;

// Builds a straight-alpha test picture whose four channels all vary, so that swapped channels,
// rows or columns show up. Red runs across and green down, while blue and alpha climb in steps
// that wrap at 256. In a 33-wide picture the pixel at x = 1, y = 0 is 7, 0, 3, 11.
Image gradient(int w, int h) {
    Image image;
    image.width = w;
    image.height = h;
    // Widening w first makes the whole product size_t arithmetic instead of int.
    image.rgba.resize(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &image.rgba[(size_t(y) * w + x) * 4];
            // The max keeps a picture one pixel wide from dividing by zero; the row below does the
            // same for height.
            p[0] = uint8_t(x * 255 / std::max(1, w - 1));
            p[1] = uint8_t(y * 255 / std::max(1, h - 1));
            p[2] = uint8_t((x * 3 + y * 5) & 0xFF);
            p[3] = uint8_t((x * 11 + y * 17) & 0xFF);
        }
    }
    return image;
}

// A single flat colour loses little to JPEG's lossy coding, so callers can compare with a small
// tolerance. The call at the end is qualified because this helper hides the library one of the
// same name.
std::vector<uint8_t> jpegOf(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    Image solid;
    solid.width = w;
    solid.height = h;
    solid.rgba.resize(size_t(w) * h * 4);
    for (size_t i = 0; i < solid.rgba.size(); i += 4) {
        solid.rgba[i] = r;
        solid.rgba[i + 1] = g;
        solid.rgba[i + 2] = b;
        solid.rgba[i + 3] = 255;
    }
    return jstest::jpegOf(solid);
}

TEST(Image, PremultiplyRoundsToNearest) {
    struct Case {
        uint8_t in[4];
        uint8_t out[4];
    };
    // The cases tell rounding from truncation: 128 * 1 / 255 is 0.502 and must give 1, and 3 * 254
    // / 255 is 2.99 and must give 3. Alpha 0 clears the colour and alpha 255 leaves it alone.
    const Case cases[] = {
        {{200, 100, 50, 128}, {100, 50, 25, 128}}, {{255, 255, 255, 0}, {0, 0, 0, 0}},
        {{10, 20, 30, 255}, {10, 20, 30, 255}},    {{255, 1, 128, 1}, {1, 0, 1, 1}},
        {{3, 254, 255, 254}, {3, 253, 254, 254}},
    };
    for (const Case& c : cases) {
        Image image;
        image.width = image.height = 1;
        image.rgba.assign(c.in, c.in + 4);
        engine::premultiplyAlpha(image);
        // The flag is what lets the second call below do nothing; multiplying again would turn 200
        // at alpha 128 from 100 into 50.
        EXPECT_TRUE(image.premultiplied);
        EXPECT_EQ(image.rgba, std::vector<uint8_t>(c.out, c.out + 4))
            << int(c.in[0]) << "," << int(c.in[1]) << "," << int(c.in[2]) << "," << int(c.in[3]);
        engine::premultiplyAlpha(image);  // already premultiplied: unchanged
        EXPECT_EQ(image.rgba, std::vector<uint8_t>(c.out, c.out + 4));
    }
}

TEST(Image, UnpremultiplyInvertsAndClamps) {
    struct Case {
        uint8_t in[4];
        uint8_t out[4];
    };
    // Each colour becomes c * 255 / a, rounded: 100 at alpha 128 is 199.2, so 199, although 200
    // may have been the source. 10 at alpha 100 is 25.5, so 26, and 200 at alpha 100 would be 510
    // and stops at 255. Alpha 0 has nothing to divide by and gives zeros.
    const Case cases[] = {
        {{100, 50, 25, 128}, {199, 100, 50, 128}},
        {{9, 9, 9, 0}, {0, 0, 0, 0}},
        {{200, 10, 0, 100}, {255, 26, 0, 100}},  // colour above alpha is damage: clamp
        {{10, 20, 30, 255}, {10, 20, 30, 255}},
    };
    for (const Case& c : cases) {
        Image image;
        image.width = image.height = 1;
        // The pixels are given as already multiplied, so the flag is set by hand; the call has to
        // clear it.
        image.premultiplied = true;
        image.rgba.assign(c.in, c.in + 4);
        engine::unpremultiplyAlpha(image);
        EXPECT_FALSE(image.premultiplied);
        EXPECT_EQ(image.rgba, std::vector<uint8_t>(c.out, c.out + 4)) << int(c.in[0]);
    }
}

TEST(Image, PngRoundTripIsExact) {
    // Odd, unequal sides would expose a swapped width and height or a wrong row stride.
    const Image in = gradient(33, 17);
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(engine::encodePng(in, png, error)) << error;
    Image out;
    ASSERT_TRUE(engine::decodeImage(png.data(), png.size(), out, error)) << error;
    EXPECT_EQ(out.width, 33);
    EXPECT_EQ(out.height, 17);
    EXPECT_FALSE(out.premultiplied);
    EXPECT_TRUE(out.rgba == in.rgba);
}

TEST(Image, WritePngStoresStraightAlphaAndLoadsBack) {
    Image straight = gradient(8, 8);
    Image premultiplied = straight;
    engine::premultiplyAlpha(premultiplied);
    const std::string path = ::testing::TempDir() + "js_image_test.png";
    std::string error;
    ASSERT_TRUE(engine::writePng(path, premultiplied, error)) << error;
    Image loaded;
    ASSERT_TRUE(engine::loadImageFile(path, loaded, error)) << error;
    // Removed before the comparisons, so a failing one leaves no file behind.
    std::remove(path.c_str());
    ASSERT_EQ(loaded.rgba.size(), straight.rgba.size());
    // Premultiplying loses precision at low alpha; compare where alpha keeps it.
    for (size_t i = 0; i < straight.rgba.size(); i += 4) {
        const int a = straight.rgba[i + 3];
        EXPECT_EQ(loaded.rgba[i + 3], a);
        // One step of a premultiplied colour is worth 255 / a steps of the straight one. At alpha
        // 64 that allows a difference of about 5, at alpha 255 only 2. Below 64 the step grows too
        // coarse to say much, but alpha itself must still match exactly.
        if (a < 64) continue;
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(loaded.rgba[i + c], straight.rgba[i + c], 255.0 / a + 1) << i;
        }
    }
}

TEST(Image, JpegDecodesToOpaqueRgba) {
    const std::vector<uint8_t> jpeg = jpegOf(19, 11, 200, 40, 90);
    Image out;
    std::string error;
    ASSERT_TRUE(engine::decodeImage(jpeg.data(), jpeg.size(), out, error)) << error;
    EXPECT_EQ(out.width, 19);
    EXPECT_EQ(out.height, 11);
    // Colour gets a tolerance because JPEG is lossy. JPEG data carries no alpha here, so the
    // decoder has to fill in exactly 255.
    for (size_t i = 0; i < out.rgba.size(); i += 4) {
        EXPECT_NEAR(out.rgba[i], 200, 4);
        EXPECT_NEAR(out.rgba[i + 1], 40, 4);
        EXPECT_NEAR(out.rgba[i + 2], 90, 4);
        EXPECT_EQ(out.rgba[i + 3], 255);
    }
}

// One way of writing the same picture as TIFF. The premultiplied member is the flag expected on
// the decoded image, not an input to the writer.
struct TiffCase {
    const char* what;
    TiffOptions options;
    bool premultiplied;
};

TEST(Image, TiffVariantsDecode) {
    const Image picture = gradient(7, 5);
    const TiffCase cases[] = {
        {"big-endian RGBA, unassociated alpha", TiffOptions{}, false},
        {"little-endian",
         [] {
             TiffOptions o;
             o.bigEndian = false;
             return o;
         }(),
         false},
        {"associated alpha",
         [] {
             TiffOptions o;
             // In TIFF, an ExtraSamples value of 1 means the colour is already multiplied by
             // alpha. The decoder must report that through the flag and pass the bytes on
             // unchanged.
             o.extraSamples = 1;
             return o;
         }(),
         true},
        {"no extra-samples tag",
         [] {
             TiffOptions o;
             // Without the tag nothing says what the fourth sample is; it is expected to be kept
             // as straight alpha.
             o.extraSamples = -1;
             return o;
         }(),
         false},
        {"two rows a strip",
         [] {
             TiffOptions o;
             // Five rows at two a strip make strips of 2, 2 and 1 rows, so the decoder has to join
             // strips and accept a shorter last one.
             o.rowsPerStrip = 2;
             return o;
         }(),
         false},
        {"long tag values",
         [] {
             TiffOptions o;
             o.longValues = true;
             return o;
         }(),
         false},
    };
    for (const TiffCase& c : cases) {
        const std::vector<uint8_t> tiff = makeTiff(picture, c.options);
        Image out;
        std::string error;
        ASSERT_TRUE(engine::decodeImage(tiff.data(), tiff.size(), out, error))
            << c.what << ": " << error;
        EXPECT_EQ(out.width, 7) << c.what;
        EXPECT_EQ(out.height, 5) << c.what;
        EXPECT_EQ(out.premultiplied, c.premultiplied) << c.what;
        // Compared inside EXPECT_TRUE so that a failure prints the case name instead of two long
        // byte vectors.
        EXPECT_TRUE(out.rgba == picture.rgba) << c.what;
    }
}

TEST(Image, RgbTiffIsOpaque) {
    const Image picture = gradient(4, 3);
    TiffOptions o;
    // Three samples a pixel leave no room for alpha, so the 255 checked below must come from the
    // decoder; the gradient's own alpha starts at 0.
    o.samples = 3;
    const std::vector<uint8_t> tiff = makeTiff(picture, o);
    Image out;
    std::string error;
    ASSERT_TRUE(engine::decodeImage(tiff.data(), tiff.size(), out, error)) << error;
    for (size_t i = 0; i < out.rgba.size(); i += 4) {
        EXPECT_EQ(out.rgba[i], picture.rgba[i]);
        EXPECT_EQ(out.rgba[i + 2], picture.rgba[i + 2]);
        EXPECT_EQ(out.rgba[i + 3], 255);
    }
}

TEST(Image, UnsupportedOrDamagedTiffIsRefused) {
    const Image picture = gradient(6, 4);
    // The reason is a fragment the error must contain. It proves that the file was refused for the
    // property changed here and not for some other damage.
    struct Case {
        const char* what;
        TiffOptions options;
        const char* reason;
    };
    const Case cases[] = {
        {"LZW",
         [] {
             TiffOptions o;
             // TIFF compression scheme 5 is LZW.
             o.compression = 5;
             return o;
         }(),
         "compressed"},
        {"16-bit",
         [] {
             TiffOptions o;
             o.bits = 16;
             return o;
         }(),
         "16-bit"},
        {"greyscale",
         [] {
             TiffOptions o;
             // Photometric interpretation 1 is greyscale with black as zero.
             o.photometric = 1;
             return o;
         }(),
         "not RGB"},
        {"planar",
         [] {
             TiffOptions o;
             // Planar configuration 2 stores each channel in a plane of its own instead of
             // interleaving the samples.
             o.planar = 2;
             return o;
         }(),
         "planes"},
        {"strip past the end",
         [] {
             TiffOptions o;
             // The picture has only 6 * 4 * 4 = 96 bytes of pixels, so an offset moved by 1000
             // points far beyond the data.
             o.stripOffsetShift = 1000;
             return o;
         }(),
         "past the end"},
        {"short strip",
         [] {
             TiffOptions o;
             // The strip then declares fewer bytes than its rows need, which must be noticed
             // before the rows are copied.
             o.stripCountShort = 1;
             return o;
         }(),
         "shorter"},
        {"too wide",
         [] {
             TiffOptions o;
             o.widthOverride = 9000;
             return o;
         }(),
         "1..8192"},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> tiff = makeTiff(picture, c.options);
        Image out;
        std::string error;
        EXPECT_FALSE(engine::decodeImage(tiff.data(), tiff.size(), out, error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

// A file cut anywhere fails cleanly, or (cut inside PNG's closing chunk) still gives the very
// same picture: never a partial one.
TEST(Image, TruncatedFilesNeverDecodeGarbage) {
    const Image picture = gradient(12, 9);
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(engine::encodePng(picture, png, error));
    const std::vector<std::vector<uint8_t>> files = {png, makeTiff(picture, TiffOptions{}),
                                                     jpegOf(12, 9, 1, 2, 3)};
    for (const auto& file : files) {
        // The lengths cut inside the signature, just after PNG's eight signature bytes, inside the
        // header, halfway, and near the end. PNG's closing chunk is 12 bytes long, so size - 13
        // also loses the last byte of the chunk before it, while size - 1 damages only the closing
        // chunk.
        for (size_t n : {size_t(0), size_t(1), size_t(4), size_t(8), size_t(20), file.size() / 2,
                         file.size() - 13, file.size() - 1}) {
            Image out;
            // Cleared so that a message from an earlier cut cannot satisfy the check for a
            // non-empty error.
            error.clear();
            if (engine::decodeImage(file.data(), n, out, error)) {
                // Only a PNG can pass both checks: the JPEG holds a flat colour, so decoding it
                // after a cut would fail the comparison with the gradient.
                EXPECT_GT(n, file.size() - 12) << "cut to " << n << " of " << file.size();
                EXPECT_TRUE(out.rgba == picture.rgba) << "cut to " << n;
            } else {
                EXPECT_FALSE(error.empty());
            }
        }
    }
}

TEST(Image, DamagedPngDataIsRefused) {
    const Image picture = gradient(16, 16);
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(engine::encodePng(picture, png, error));
    png[png.size() / 2] ^= 0x55;  // inside IDAT: its CRC no longer matches
    Image out;
    EXPECT_FALSE(engine::decodeImage(png.data(), png.size(), out, error));
    EXPECT_NE(error.find("PNG"), std::string::npos) << error;
}

// The header's size rewritten (and its CRC made right again) so that the pixel data no longer
// fits it: more rows than the data holds, or fewer.
TEST(Image, PngWhoseHeaderSizeDiffersFromItsDataIsRefused) {
    const Image picture = gradient(16, 16);
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(engine::encodePng(picture, png, error));
    // The true height is 16, so these are far too few, one too few, one too many and far too many
    // rows.
    for (uint32_t rows : {1u, 15u, 17u, 4096u}) {
        std::vector<uint8_t> file = png;
        // The height sits at offset 20, after the 8-byte signature, the chunk's length and type,
        // and the width. It is big-endian: 4096 is written as 00 00 10 00.
        for (int i = 0; i < 4; ++i)
            file[20 + i] = uint8_t(rows >> (24 - 8 * i));
        // The chunk's CRC covers its 4 type bytes and 13 data bytes, from offset 12, and is stored
        // after them at 29. Left stale, it would get the file refused for the checksum and the
        // size mismatch would go untested.
        const uint32_t crc = uint32_t(crc32(0L, &file[12], 17));
        for (int i = 0; i < 4; ++i)
            file[29 + i] = uint8_t(crc >> (24 - 8 * i));
        Image out;
        error.clear();
        EXPECT_FALSE(engine::decodeImage(file.data(), file.size(), out, error)) << rows;
        EXPECT_NE(error.find("PNG data"), std::string::npos) << rows << ": " << error;
    }
}

TEST(Image, OversizedPngIsRefusedBeforeAllocating) {
    Image wide;
    // Just over the limit of 8192 in one direction only. With a single row the picture is merely
    // 32800 bytes, and the encoder accepts it, so the refusal has to come from the decoder.
    wide.width = 8200;
    wide.height = 1;
    wide.rgba.assign(size_t(8200) * 4, 0);
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(engine::encodePng(wide, png, error));
    Image out;
    EXPECT_FALSE(engine::decodeImage(png.data(), png.size(), out, error));
    EXPECT_NE(error.find("outside 1..8192"), std::string::npos) << error;
}

TEST(Image, UnknownSignatureAndMissingFileNameTheProblem) {
    // With its terminator this is 11 bytes, longer than PNG's signature, so it is refused for its
    // content and not for being short.
    const uint8_t text[] = "GIF89a....";
    Image out;
    std::string error;
    EXPECT_FALSE(engine::decodeImage(text, sizeof text, out, error));
    EXPECT_NE(error.find("unknown signature"), std::string::npos) << error;
    EXPECT_FALSE(engine::loadImageFile("/nonexistent/dir/fruit.png", out, error));
    EXPECT_NE(error.find("/nonexistent/dir/fruit.png"), std::string::npos) << error;
    const std::string path = ::testing::TempDir() + "js_not_a_picture.png";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is loaded.
    std::ofstream(path) << "hello";
    EXPECT_FALSE(engine::loadImageFile(path, out, error));
    EXPECT_NE(error.find(path), std::string::npos);
    EXPECT_NE(error.find("unknown signature"), std::string::npos);
    std::remove(path.c_str());
}

TEST(Image, WritersRefuseInconsistentImages) {
    Image bad = gradient(4, 4);
    // A 4 by 4 picture needs 64 bytes; with only 10 the writers must refuse instead of reading
    // past the end of the buffer.
    bad.rgba.resize(10);
    std::vector<uint8_t> png;
    std::string error;
    EXPECT_FALSE(engine::encodePng(bad, png, error));
    EXPECT_FALSE(engine::writePng(::testing::TempDir() + "js_bad.png", bad, error));
    // Here the image is sound and only the directory is missing, so the error has to name the
    // path.
    EXPECT_FALSE(engine::writePng("/nonexistent/dir/x.png", gradient(2, 2), error));
    EXPECT_NE(error.find("/nonexistent/dir/x.png"), std::string::npos);
}

}  // namespace

namespace {

// Builds a picture one row high. It is marked premultiplied, so the callers' colours must not
// exceed their alpha. One row also means that only one row of the dither pattern is in play.
engine::Image onePixelRow(const std::vector<std::array<uint8_t, 4>>& pixels) {
    engine::Image image;
    image.width = static_cast<int>(pixels.size());
    image.height = 1;
    image.premultiplied = true;
    for (const auto& p : pixels)
        image.rgba.insert(image.rgba.end(), p.begin(), p.end());
    return image;
}

// Reads the i-th 16-bit pixel of a packed picture in the machine's byte order. Copying avoids
// reading the byte buffer through a pointer of another type.
uint16_t texel(const engine::Image& image, size_t i) {
    uint16_t t = 0;
    std::memcpy(&t, image.rgba.data() + i * 2, 2);
    return t;
}

}  // namespace

TEST(Image, Rgb565DithersBetweenTheTwoNearestLevels) {
    // White and black are exact; a grey between levels takes the two levels around it, in a
    // pattern that averages to it, so a smooth gradient does not turn into bands.
    std::vector<std::array<uint8_t, 4>> row{{255, 255, 255, 255}, {0, 0, 0, 255}};
    for (int x = 0; x < 16; ++x)
        row.push_back({132, 130, 4, 255});
    engine::Image image = onePixelRow(row);
    EXPECT_TRUE(engine::isOpaque(image));
    engine::packPixels(image, engine::PixelLayout::RGB565);
    EXPECT_EQ(image.layout, engine::PixelLayout::RGB565);
    // 2 + 16 pixels at two bytes each: packing shrinks the buffer in place of leaving the
    // four-byte size.
    ASSERT_EQ(image.rgba.size(), 36u);
    EXPECT_EQ(texel(image, 0), 0xFFFF);
    EXPECT_EQ(texel(image, 1), 0x0000);
    double red = 0, green = 0, blue = 0;
    for (size_t x = 2; x < 18; ++x) {
        // Red is in the top 5 bits, green in the middle 6 and blue in the low 5.
        const uint16_t t = texel(image, x);
        // 132 is 16.05 of 31, 130 is 32.1 of 63, 4 is 0.49 of 31.
        EXPECT_TRUE((t >> 11) == 16 || (t >> 11) == 17) << x;
        EXPECT_TRUE(((t >> 5) & 63) == 32 || ((t >> 5) & 63) == 33) << x;
        EXPECT_LE(t & 31, 1) << x;
        red += t >> 11;
        green += (t >> 5) & 63;
        blue += t & 31;
    }
    // One row of the pattern: its four thresholds repeat across the sixteen.
    EXPECT_NEAR(red / 16, 132 * 31 / 255.0, 0.3);
    EXPECT_NEAR(green / 16, 130 * 63 / 255.0, 0.3);
    EXPECT_NEAR(blue / 16, 4 * 31 / 255.0, 0.3);
    // The question must still be answered correctly for a packed picture; RGB565 has no alpha
    // bits, so it is opaque.
    EXPECT_TRUE(engine::isOpaque(image));
}

TEST(Image, Rgba4444KeepsExactLevelsAndColourAtMostAlpha) {
    // Levels of 17 are exact in four bits and must not be dithered; a translucent pixel's colour
    // never exceeds its alpha once packed.
    std::vector<std::array<uint8_t, 4>> row;
    // Level x of 15 stands for exactly 17 * x of 255, so red runs through all sixteen levels and
    // green, 34, is level 2.
    for (int x = 0; x < 16; ++x)
        row.push_back({static_cast<uint8_t>(17 * x), 34, 0, 255});
    // Colour equal to alpha is the edge case: if the two were rounded by different thresholds,
    // colour could land one level above alpha.
    for (int x = 0; x < 16; ++x)
        row.push_back({100, 99, 100, 100});
    engine::Image image = onePixelRow(row);
    EXPECT_FALSE(engine::isOpaque(image));
    engine::packPixels(image, engine::PixelLayout::RGBA4444);
    ASSERT_EQ(image.rgba.size(), 64u);
    // From the top, the four-bit fields are red, green, blue and alpha, so x = 3 has to give
    // 0x320F.
    for (size_t x = 0; x < 16; ++x)
        EXPECT_EQ(texel(image, x), (x << 12) | (2 << 8) | 0 << 4 | 15) << x;
    int sum = 0;
    for (size_t x = 16; x < 32; ++x) {
        const uint16_t t = texel(image, x);
        const int a = t & 15;
        EXPECT_LE(t >> 12, a);
        EXPECT_LE((t >> 8) & 15, a);
        EXPECT_LE((t >> 4) & 15, a);
        sum += a;
    }
    // 100 of 255 is 5.88 levels: the pattern averages to it.
    EXPECT_NEAR(sum / 16.0, 100 * 15 / 255.0, 0.5);
    // Packed pictures are left alone by the 8-bit helpers and by packing again.
    const std::vector<uint8_t> before = image.rgba;
    engine::premultiplyAlpha(image);
    engine::flipRows(image);
    engine::packPixels(image, engine::PixelLayout::RGB565);
    EXPECT_EQ(image.rgba, before);
    EXPECT_EQ(image.layout, engine::PixelLayout::RGBA4444);
}

TEST(Image, TexturesChooseTheirUploadLayout) {
    engine::Image opaque = onePixelRow({{1, 2, 3, 255}});
    engine::Image translucent = onePixelRow({{1, 2, 3, 254}});
    using engine::PixelLayout;
    using engine::TexturePixelFormat;
    // Left to choose, an opaque picture takes RGB565, and an alpha of 254 in one pixel is enough
    // to keep all 8 bits. A format asked for by name wins over what the alpha suggests.
    EXPECT_EQ(engine::chooseLayout(opaque, TexturePixelFormat::Automatic), PixelLayout::RGB565);
    EXPECT_EQ(engine::chooseLayout(translucent, TexturePixelFormat::Automatic),
              PixelLayout::RGBA8888);
    EXPECT_EQ(engine::chooseLayout(opaque, TexturePixelFormat::RGBA8888), PixelLayout::RGBA8888);
    EXPECT_EQ(engine::chooseLayout(translucent, TexturePixelFormat::RGBA4444),
              PixelLayout::RGBA4444);
    engine::packPixels(translucent, PixelLayout::RGBA4444);
    EXPECT_EQ(engine::chooseLayout(translucent, TexturePixelFormat::RGBA8888),
              PixelLayout::RGBA4444)
        << "a packed picture goes up as it is";
}

namespace {

// A picture read in bands (the way a texture is read straight into GL) is the same picture as one
// read whole, premultiplied and packed, band edges and the dither's rows included; a damaged file
// stops the bands with its name.
TEST(PictureBands, EveryBandIsThePictureReadWholeAndPacked) {
    // The key belongs to the whole process, so it is kept here and its four parts are put back at
    // the end for the tests that follow.
    const engine::TextureKey processKey = engine::textureKey();
    engine::setTextureKeyPart(0x01020304u, 0);
    const Image picture = gradient(21, 13);
    const std::string dir = ::testing::TempDir();
    const std::string container = dir + "js_bands.jstx", png = dir + "js_bands.png";
    const std::vector<uint8_t> bytes =
        engine::encodeTextureContainer(picture, engine::textureKey());
    std::ofstream(container, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::string error;
    ASSERT_TRUE(engine::writePng(png, picture, error)) << error;

    // The readers below are given only a path, so the container can be read because it was encoded
    // with the key now set for the process.
    for (const std::string& path : {container, png}) {
        for (engine::PixelLayout layout :
             {engine::PixelLayout::RGBA8888, engine::PixelLayout::RGBA4444,
              engine::PixelLayout::RGB565}) {
            Image whole;
            ASSERT_TRUE(engine::loadImageFile(path, whole, error)) << error;
            // Premultiplying has to come before packing, since premultiplyAlpha leaves packed
            // pictures alone and the colours would stay straight.
            engine::premultiplyAlpha(whole);
            engine::packPixels(whole, layout);
            // For 13 rows these give single rows, bands of 5, 5 and 3 with a short last one, and
            // the whole picture at once.
            for (int band : {1, 5, 13}) {
                std::vector<uint8_t> read;
                int width = 0, height = 0, nextRow = 0;
                ASSERT_TRUE(engine::readPictureBands(
                    path, layout, band,
                    [&](int w, int h) {
                        // The size has to arrive before the first band, because the row callback
                        // uses width to work out how many bytes it was handed.
                        width = w;
                        height = h;
                        return true;
                    },
                    [&](int y, int rows, const uint8_t* data) {
                        // Bands must come from the top down without gaps or overlaps: 0, 5 and 10
                        // for bands of five.
                        EXPECT_EQ(y, nextRow);
                        nextRow = y + rows;
                        // Rows are expected back to back with no padding: 21 pixels take 42 bytes
                        // in the 16-bit layouts and 84 in RGBA8888.
                        read.insert(
                            read.end(), data,
                            data + size_t(rows) * size_t(width) * engine::bytesPerPixel(layout));
                        return true;
                    },
                    error))
                    << error;
                EXPECT_EQ(width, 21);
                EXPECT_EQ(height, 13);
                EXPECT_TRUE(read == whole.rgba)
                    << path << " in " << engine::layoutName(layout) << ", bands of " << band;
            }
        }
    }

    std::vector<uint8_t> cut = bytes;
    // Flips one byte in the middle of the container and leaves its length as it was.
    cut[cut.size() / 2] ^= 0xFF;
    std::ofstream(container, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(cut.data()), std::streamsize(cut.size()));
    // Both callbacks accept everything, so the failure can come only from the reader itself.
    EXPECT_FALSE(engine::readPictureBands(
        container, engine::PixelLayout::RGBA8888, 4, [](int, int) { return true; },
        [](int, int, const uint8_t*) { return true; }, error));
    EXPECT_NE(error.find("js_bands.jstx"), std::string::npos) << error;
    std::remove(container.c_str());
    std::remove(png.c_str());
    for (int i = 0; i < 4; ++i)
        engine::setTextureKeyPart(processKey[size_t(i)], i);
}

}  // namespace
