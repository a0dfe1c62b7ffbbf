// Particle-designer property lists: every key lands in its own field whether written as <real> or
// <integer>, missing keys read as zero, and embedded pictures (base64, maybe gzip, PNG or TIFF)
// decode to the very pixels that were put in.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/formats/base64.h"
#include "engine/formats/plist.h"
#include "engine/particle_config.h"
#include "support/encoders.h"
#include "support/tiff_writer.h"

namespace {

using engine::BlendFunc;
using engine::Image;
using engine::ParticleConfig;

// Feeds property lists written as text to the particle configuration parser and checks the fields,
// the texture choice and the error messages that come out. `plist` wraps the dictionary entries of
// a test into a document, and `parse` runs the two stages, text to value tree and tree to
// configuration. Pictures are built in memory, packed in several ways and compared byte for byte
// after decoding. The path given to the parser matters even though the text comes from memory,
// because error messages, texture paths and texture keys are built from it.
std::string plist(const std::string& dictBody) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" +
           dictBody + "\n</dict>\n</plist>\n";
}

// A failure in the first stage means that the test's own text is wrong, so it is reported as a
// test failure. Returning plain false would let the tests that expect a refusal pass for the wrong
// reason.
bool parse(const std::string& text, ParticleConfig& out, std::string& error,
           const std::string& path = "particles/fire.plist") {
    engine::PlistValue root;
    if (!engine::parsePlist(text.data(), text.size(), path, root, error)) {
        ADD_FAILURE() << "fixture does not parse: " << error;
        return false;
    }
    return engine::parseParticleConfig(root, path, out, error);
}

// Nearly every body starts with this entry, since a configuration with neither a texture file nor
// an embedded picture is refused.
const char* kTextureFile = "<key>textureFileName</key><string>fire.png</string>";

// Pairs a key as it is spelled in the file with a function that reads the field it must end up in.
struct FloatKey {
    const char* key;
    std::function<float(const ParticleConfig&)> get;
};

// Written independently of the loader's own table, so a key sent to the wrong field shows.
const std::vector<FloatKey>& floatKeys() {
    // Built on first use and then shared. The position in this list decides the value and the
    // spelling a key gets in the first test, so writing and checking must use the same order.
    static const std::vector<FloatKey> keys = {
        {"duration", [](const ParticleConfig& c) { return c.duration; }},
        {"particleLifespan", [](const ParticleConfig& c) { return c.particleLifespan; }},
        {"particleLifespanVariance",
         [](const ParticleConfig& c) { return c.particleLifespanVariance; }},
        {"angle", [](const ParticleConfig& c) { return c.angle; }},
        {"angleVariance", [](const ParticleConfig& c) { return c.angleVariance; }},
        {"speed", [](const ParticleConfig& c) { return c.speed; }},
        {"speedVariance", [](const ParticleConfig& c) { return c.speedVariance; }},
        {"sourcePositionx", [](const ParticleConfig& c) { return c.sourcePosition.x; }},
        {"sourcePositiony", [](const ParticleConfig& c) { return c.sourcePosition.y; }},
        {"sourcePositionVariancex",
         [](const ParticleConfig& c) { return c.sourcePositionVariance.x; }},
        {"sourcePositionVariancey",
         [](const ParticleConfig& c) { return c.sourcePositionVariance.y; }},
        {"gravityx", [](const ParticleConfig& c) { return c.gravity.x; }},
        {"gravityy", [](const ParticleConfig& c) { return c.gravity.y; }},
        {"radialAcceleration", [](const ParticleConfig& c) { return c.radialAcceleration; }},
        {"radialAccelVariance", [](const ParticleConfig& c) { return c.radialAccelVariance; }},
        {"tangentialAcceleration",
         [](const ParticleConfig& c) { return c.tangentialAcceleration; }},
        {"tangentialAccelVariance",
         [](const ParticleConfig& c) { return c.tangentialAccelVariance; }},
        {"maxRadius", [](const ParticleConfig& c) { return c.maxRadius; }},
        {"maxRadiusVariance", [](const ParticleConfig& c) { return c.maxRadiusVariance; }},
        {"minRadius", [](const ParticleConfig& c) { return c.minRadius; }},
        {"minRadiusVariance", [](const ParticleConfig& c) { return c.minRadiusVariance; }},
        {"rotatePerSecond", [](const ParticleConfig& c) { return c.rotatePerSecond; }},
        {"rotatePerSecondVariance",
         [](const ParticleConfig& c) { return c.rotatePerSecondVariance; }},
        {"startParticleSize", [](const ParticleConfig& c) { return c.startParticleSize; }},
        {"startParticleSizeVariance",
         [](const ParticleConfig& c) { return c.startParticleSizeVariance; }},
        {"finishParticleSize", [](const ParticleConfig& c) { return c.finishParticleSize; }},
        {"finishParticleSizeVariance",
         [](const ParticleConfig& c) { return c.finishParticleSizeVariance; }},
        {"rotationStart", [](const ParticleConfig& c) { return c.rotationStart; }},
        {"rotationStartVariance", [](const ParticleConfig& c) { return c.rotationStartVariance; }},
        {"rotationEnd", [](const ParticleConfig& c) { return c.rotationEnd; }},
        {"rotationEndVariance", [](const ParticleConfig& c) { return c.rotationEndVariance; }},
        {"startColorRed", [](const ParticleConfig& c) { return c.startColor.r; }},
        {"startColorGreen", [](const ParticleConfig& c) { return c.startColor.g; }},
        {"startColorBlue", [](const ParticleConfig& c) { return c.startColor.b; }},
        {"startColorAlpha", [](const ParticleConfig& c) { return c.startColor.a; }},
        {"startColorVarianceRed", [](const ParticleConfig& c) { return c.startColorVariance.r; }},
        {"startColorVarianceGreen", [](const ParticleConfig& c) { return c.startColorVariance.g; }},
        {"startColorVarianceBlue", [](const ParticleConfig& c) { return c.startColorVariance.b; }},
        {"startColorVarianceAlpha", [](const ParticleConfig& c) { return c.startColorVariance.a; }},
        {"finishColorRed", [](const ParticleConfig& c) { return c.finishColor.r; }},
        {"finishColorGreen", [](const ParticleConfig& c) { return c.finishColor.g; }},
        {"finishColorBlue", [](const ParticleConfig& c) { return c.finishColor.b; }},
        {"finishColorAlpha", [](const ParticleConfig& c) { return c.finishColor.a; }},
        {"finishColorVarianceRed", [](const ParticleConfig& c) { return c.finishColorVariance.r; }},
        {"finishColorVarianceGreen",
         [](const ParticleConfig& c) { return c.finishColorVariance.g; }},
        {"finishColorVarianceBlue",
         [](const ParticleConfig& c) { return c.finishColorVariance.b; }},
        {"finishColorVarianceAlpha",
         [](const ParticleConfig& c) { return c.finishColorVariance.a; }},
    };
    return keys;
}

TEST(ParticleConfig, EveryNumberLandsInItsFieldAsIntegerOrReal) {
    std::string body = kTextureFile;
    for (size_t i = 0; i < floatKeys().size(); ++i) {
        // The longest key has 26 characters and with its tags makes a line of about 60, so the
        // buffer has room to spare.
        char entry[160];
        // Even keys as integers, odd keys as reals, each with its own value.
        if (i % 2 == 0) {
            // The value is the position plus one: `duration` at 0 is written as the integer 1,
            // `particleLifespan` at 1 as the real 2.25. As no two keys share a value, swapped
            // fields cannot go unnoticed.
            std::snprintf(entry, sizeof entry, "<key>%s</key><integer>%zu</integer>\n",
                          floatKeys()[i].key, i + 1);
        } else {
            std::snprintf(entry, sizeof entry, "<key>%s</key><real>%zu.25</real>\n",
                          floatKeys()[i].key, i + 1);
        }
        body += entry;
    }
    // The remaining keys end up as enums, whole numbers, flags or text. Some whole numbers are
    // deliberately written as reals, and the flags appear both as the integer 1 and as a boolean
    // element, since the parser must accept either form.
    body += R"(<key>emitterType</key><real>1</real>
        <key>maxParticles</key><real>250.0</real>
        <key>positionType</key><integer>2</integer>
        <key>blendFuncSource</key><integer>770</integer>
        <key>blendFuncDestination</key><real>1</real>
        <key>yCoordFlipped</key><integer>1</integer>
        <key>absolutePosition</key><true/>
        <key>rotationIsDir</key><integer>1</integer>
        <key>configName</key><string>melon burst</string>)";
    ParticleConfig c;
    std::string error;
    ASSERT_TRUE(parse(plist(body), c, error)) << error;
    for (size_t i = 0; i < floatKeys().size(); ++i) {
        // Quarters are exact in binary floating point, so an exact comparison is right here.
        const float expected = float(i + 1) + (i % 2 == 0 ? 0.0f : 0.25f);
        EXPECT_EQ(floatKeys()[i].get(c), expected) << floatKeys()[i].key;
    }
    EXPECT_EQ(c.emitterType, engine::EmitterType::Radial);
    EXPECT_EQ(c.maxParticles, 250);
    EXPECT_EQ(c.positionType, engine::ParticlePositionType::Grouped);
    // The file stores the blend factors as OpenGL numbers: 770 is the source alpha factor and 1 is
    // the factor one.
    EXPECT_EQ(c.blendFunc, (BlendFunc{engine::gl::SRC_ALPHA, engine::gl::ONE}));
    EXPECT_TRUE(c.yCoordFlipped);
    EXPECT_TRUE(c.absolutePosition);
    EXPECT_TRUE(c.rotationIsDir);
    EXPECT_EQ(c.configName, "melon burst");
    EXPECT_FALSE(c.hasEmbeddedImage);
    EXPECT_EQ(c.textureFileName, "fire.png");
    // The texture name is taken relative to the folder of the property list. For a texture from a
    // file the key is the same as the path.
    EXPECT_EQ(c.texturePath, "particles/fire.png");
    EXPECT_EQ(c.textureKey, "particles/fire.png");
}

TEST(ParticleConfig, MissingAndEmptyValuesReadAsZero) {
    ParticleConfig c;
    std::string error;
    // An element without content counts as zero, just like a missing key; `duration` and
    // `maxParticles` take that route while the other numbers are absent altogether.
    ASSERT_TRUE(parse(plist(std::string(kTextureFile) +
                            "<key>duration</key><integer/><key>maxParticles</key><integer/>"
                            "<key>yCoordFlipped</key><integer>-1</integer>"),
                      c, error))
        << error;
    for (const FloatKey& k : floatKeys())
        EXPECT_EQ(k.get(c), 0.0f) << k.key;
    // Zero is a valid choice for both enums, so a missing type means gravity and a missing
    // position type means free.
    EXPECT_EQ(c.emitterType, engine::EmitterType::Gravity);
    EXPECT_EQ(c.maxParticles, 0);
    EXPECT_EQ(c.positionType, engine::ParticlePositionType::Free);
    // No default blend is filled in: a file that names no factors yields a pair of zeros.
    EXPECT_EQ(c.blendFunc, (BlendFunc{0, 0}));
    EXPECT_FALSE(c.yCoordFlipped);  // only 1 flips
    EXPECT_FALSE(c.absolutePosition);
    EXPECT_EQ(c.configName, "");
}

TEST(ParticleConfig, DurationMinusOneMeansForever) {
    ParticleConfig c;
    std::string error;
    ASSERT_TRUE(parse(plist(std::string(kTextureFile) + "<key>duration</key><real>-1.00</real>"), c,
                      error));
    // The parser hands -1 on unchanged; giving it a meaning is left to whoever uses the
    // configuration.
    EXPECT_EQ(c.duration, -1.0f);
}

// Fills all four channels with a varying pattern that wraps at 256: byte 1 is 37, and byte 7 is
// 259 + 1 = 260, stored as 4. Alpha varies as well, so swapped channels, shifted rows or a
// multiplication by alpha would change the bytes.
Image sample(int w, int h) {
    Image image;
    image.width = w;
    image.height = h;
    image.rgba.resize(size_t(w) * h * 4);
    for (size_t i = 0; i < image.rgba.size(); ++i)
        image.rgba[i] = uint8_t(i * 37 + i / 7);
    return image;
}

// A gzip stream with a name in its header, as some tools write, or a bare zlib stream.
std::vector<uint8_t> gzipOf(const std::vector<uint8_t>& raw, bool gzipHeader) {
    // With `MAX_WBITS` the stream gets a zlib header in place of the gzip one, so the two branches
    // differ in their wrapping and carry the same data.
    return gzipHeader ? jstest::gzipOf(raw, "fire.tiff") : jstest::deflateOf(raw, MAX_WBITS);
}

// A failed encoding is reported here but does not stop the test; the caller then goes on with
// whatever is in the buffer.
std::vector<uint8_t> pngOf(const Image& image) {
    std::vector<uint8_t> png;
    std::string error;
    EXPECT_TRUE(engine::encodePng(image, png, error)) << error;
    return png;
}

std::string base64WithLineBreaks(const std::vector<uint8_t>& bytes) {
    std::string text = engine::base64Encode(bytes.data(), bytes.size());
    // Breaks the text after every 64 characters. The step is 65 because each inserted newline
    // pushes the rest along by one: the breaks go in at 64, 129, 194 and so on. The decoder
    // therefore has to skip white space.
    for (size_t at = 64; at < text.size(); at += 65)
        text.insert(at, "\n");
    return text;
}

TEST(ParticleConfig, DecodesEmbeddedPictures) {
    // Width and height differ, so exchanging them would show. The picture has 54 pixels, or 216
    // bytes.
    const Image picture = sample(9, 6);
    const std::vector<uint8_t> tiff = jstest::makeTiff(picture, jstest::TiffOptions{});
    const std::vector<uint8_t> png = pngOf(picture);
    // The cases vary the picture format, the compression, the line breaks and the element type one
    // way or another, but all hold the same picture, so one set of checks serves them all.
    const struct {
        const char* what;
        std::string entry;
    } cases[] = {
        {"gzip + base64 PNG",
         "<string>" + engine::base64Encode(gzipOf(png, true).data(), gzipOf(png, true).size()) +
             "</string>"},
        {"gzip + base64 TIFF with a name in the gzip header",
         "<string>" + base64WithLineBreaks(gzipOf(tiff, true)) + "</string>"},
        {"zlib + base64 TIFF",
         "<string>" + base64WithLineBreaks(gzipOf(tiff, false)) + "</string>"},
        {"plain base64 PNG", "<string>" + base64WithLineBreaks(png) + "</string>"},
        {"a <data> element", "<data>" + base64WithLineBreaks(gzipOf(tiff, true)) + "</data>"},
    };
    for (const auto& c : cases) {
        ParticleConfig config;
        std::string error;
        // The texture file name is present too, so these cases also show that an embedded picture
        // wins over the file.
        ASSERT_TRUE(
            parse(plist(std::string(kTextureFile) + "<key>textureImageData</key>" + c.entry),
                  config, error))
            << c.what << ": " << error;
        EXPECT_TRUE(config.hasEmbeddedImage) << c.what;
        EXPECT_EQ(config.embeddedImage.width, 9) << c.what;
        EXPECT_EQ(config.embeddedImage.height, 6) << c.what;
        // The pixels stay as they were stored, with colour not multiplied by alpha;
        // `effectiveBlendFunc` depends on knowing this about a texture.
        EXPECT_FALSE(config.embeddedImage.premultiplied) << c.what;
        EXPECT_TRUE(config.embeddedImage.rgba == picture.rgba) << c.what;
        EXPECT_EQ(config.texturePath, "") << c.what;
        // There is no file to name the texture after, so the key is built from the property list's
        // path and the entry. Two effects with different embedded pictures thus get different
        // keys, even if both mention fire.png.
        EXPECT_EQ(config.textureKey, "particles/fire.plist#textureImageData") << c.what;
    }
}

TEST(ParticleConfig, EmptyEmbeddedDataFallsBackToTheFile) {
    ParticleConfig c;
    std::string error;
    ASSERT_TRUE(parse(plist("<key>textureFileName</key><string>sparks/star.png</string>"
                            "<key>textureImageData</key><string></string>"),
                      c, error, "fx/burst.plist"))
        << error;
    EXPECT_FALSE(c.hasEmbeddedImage);
    // The folder comes from the property list, fx, and the subfolder in the texture name is kept,
    // giving fx/sparks/star.png.
    EXPECT_EQ(c.texturePath, "fx/sparks/star.png");
}

TEST(ParticleConfig, RefusesBadValuesNamingTheKey) {
    std::vector<uint8_t> damagedGzip = gzipOf(pngOf(sample(8, 8)), true);
    // Flipping two bytes in the middle leaves the gzip header intact, so the data is still
    // recognised as compressed and the fault comes up while unpacking.
    damagedGzip[damagedGzip.size() / 2] ^= 0xFF;
    damagedGzip[damagedGzip.size() / 2 + 1] ^= 0xFF;
    std::vector<uint8_t> cutGzip = gzipOf(pngOf(sample(8, 8)), true);
    // The header survives this cut as well, but the stream stops before its end; it must be
    // reported as damaged and not accepted as a shorter picture.
    cutGzip.resize(cutGzip.size() / 2);
    const std::string notAPicture = "hello, this is not a picture";
    // Sound compression around something that is no image. It gets past the unpacking step and
    // must fail in the picture decoder, with a different message.
    const std::vector<uint8_t> gzippedText =
        gzipOf(std::vector<uint8_t>(notAPicture.begin(), notAPicture.end()), true);
    // Encodes the bytes properly, so a refusal has to come from a stage after base64.
    auto embedded = [](const std::vector<uint8_t>& bytes) {
        return std::string(kTextureFile) + "<key>textureImageData</key><string>" +
               engine::base64Encode(bytes.data(), bytes.size()) + "</string>";
    };
    // A `std::string` copy, because two plain character pointers cannot be joined with a plus
    // sign.
    const std::string tex = kTextureFile;
    // `reason` is the part of the message that follows the path, and it must name the key. Numbers
    // appear in short form there, so 2000000000 is expected as 2e+09.
    const struct {
        const char* what;
        std::string body;
        const char* reason;
    } cases[] = {
        {"emitter type 2", tex + "<key>emitterType</key><integer>2</integer>",
         "\"emitterType\" is 2, expected a whole number from 0 to 1"},
        {"emitter type 0.5", tex + "<key>emitterType</key><real>0.5</real>",
         "\"emitterType\" is 0.5"},
        {"negative pool", tex + "<key>maxParticles</key><integer>-1</integer>",
         "\"maxParticles\" is -1"},
        {"absurd pool", tex + "<key>maxParticles</key><integer>2000000000</integer>",
         "\"maxParticles\" is 2e+09"},
        {"position type 3", tex + "<key>positionType</key><integer>3</integer>",
         "\"positionType\" is 3"},
        {"number as text", tex + "<key>speed</key><string>12</string>",
         "\"speed\" is a string, expected a number"},
        {"infinite number", tex + "<key>gravityy</key><real>inf</real>",
         "\"gravityy\" is not a finite number"},
        {"blend factor 5", tex + "<key>blendFuncSource</key><integer>5</integer>",
         "\"blendFuncSource\" is 5, not a blend factor"},
        {"blend factor 777", tex + "<key>blendFuncDestination</key><integer>777</integer>",
         "\"blendFuncDestination\" is 777"},
        {"name as a number", tex + "<key>configName</key><integer>3</integer>",
         "\"configName\" is an integer, expected a string"},
        {"flag as text", tex + "<key>rotationIsDir</key><string>no</string>",
         "\"rotationIsDir\" is a string"},
        {"bad base64", tex + "<key>textureImageData</key><string>H4sI$$$</string>",
         "\"textureImageData\" is not valid base64"},
        {"damaged gzip", embedded(damagedGzip), "\"textureImageData\" is damaged compressed data"},
        {"cut gzip", embedded(cutGzip), "\"textureImageData\" is damaged compressed data"},
        {"not a picture", embedded(gzippedText),
         "\"textureImageData\" holds no readable picture: not a PNG, JPEG, TIFF"},
        {"data as a dict", tex + "<key>textureImageData</key><dict/>",
         "\"textureImageData\" is a dict, expected base64 text"},
        {"no texture at all", "<key>maxParticles</key><integer>10</integer>",
         "\"textureFileName\" is empty and there is no textureImageData"},
    };
    for (const auto& c : cases) {
        ParticleConfig config;
        // A marker that none of the bodies contains. If it is still there afterwards, the parser
        // has not written to the output before finding the fault.
        config.maxParticles = 123;
        std::string error;
        EXPECT_FALSE(parse(plist(c.body), config, error)) << c.what;
        // Searching backwards from position 0 can only match at the very start, so this checks
        // that the message begins with the path.
        EXPECT_EQ(error.rfind("particles/fire.plist: ", 0), 0u) << c.what << ": " << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(config.maxParticles, 123) << c.what << ": the output must stay untouched";
    }
    ParticleConfig config;
    std::string error;
    // Written out by hand because `plist` always puts a dictionary at the root. The text itself is
    // a valid property list, so the refusal must come from the second stage.
    const std::string array = "<plist><array/></plist>";
    engine::PlistValue root;
    ASSERT_TRUE(engine::parsePlist(array.data(), array.size(), "a.plist", root, error));
    EXPECT_FALSE(engine::parseParticleConfig(root, "a.plist", config, error));
    EXPECT_NE(error.find("the root is not a dict"), std::string::npos) << error;
}

TEST(ParticleConfig, TheBlendFollowsWhetherTheTextureIsPremultiplied) {
    using namespace engine::gl;
    const struct {
        BlendFunc written;
        bool premultiplied;
        BlendFunc drawn;
    } cases[] = {
        {{ONE, ONE_MINUS_SRC_ALPHA}, false, {SRC_ALPHA, ONE_MINUS_SRC_ALPHA}},
        {{ONE, ONE_MINUS_SRC_ALPHA}, true, {ONE, ONE_MINUS_SRC_ALPHA}},
        {{SRC_ALPHA, ONE}, false, {SRC_ALPHA, ONE}},
        {{ONE, ONE}, false, {ONE, ONE}},
        {{SRC_ALPHA, ONE_MINUS_SRC_ALPHA}, true, {ONE, ONE_MINUS_SRC_ALPHA}},
        {{SRC_ALPHA, ONE}, true, {ONE, ONE}},
        {{ONE, ONE}, true, {ONE, ONE}},
    };
    for (const auto& c : cases) {
        ParticleConfig config;
        config.blendFunc = c.written;
        EXPECT_EQ(config.effectiveBlendFunc(c.premultiplied), c.drawn)
            << c.written.src << "/" << c.written.dst << " premultiplied " << c.premultiplied;
    }
}

}  // namespace
