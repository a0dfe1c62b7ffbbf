// Content loading cost: a full 2048 x 2048 encrypted sheet of 300 frames read from disk
// (decipher, inflate, property list, sheet data), then each stage alone. The whole load should
// stay within 40 ms on a desktop machine so that a screen's sheets load within a frame or two.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/formats/base64.h"
#include "engine/formats/image.h"
#include "engine/formats/plist.h"
#include "engine/formats/sprite_sheet_data.h"
#include "engine/particle_config.h"
#include "engine/texture_container.h"

namespace {

using engine::Image;

// Side of the square sheet in pixels, and also the row stride paintFrame uses to find a pixel.
constexpr int kSide = 2048;
// The number of frames asked for. BM_LoadSheetFromDisk compares the loaded count with it, so a
// sheet too full to hold them all shows up as an error.
constexpr int kFrames = 300;
// Used to encode the container, to set the loader's key parts and to decode in the single-stage
// benchmarks; all of them must agree.
const engine::TextureKey kKey{0x6a756963, 0x6573746f, 0x726d2d62, 0x656e6368};

// A linear congruential generator with a fixed seed, so every run packs and paints the same sheet
// and timings stay comparable.
struct Rng {
    uint32_t s = 12345;
    uint32_t next() {
        s = s * 1664525u + 1013904223u;
        // The low bits of such a generator repeat with short periods, so the lowest eight are
        // dropped.
        return s >> 8;
    }
    // Uses 16 bits and divides by the largest value, so both 0 and 1 can come out.
    float unit() { return float(next() & 0xFFFF) / 65535.0f; }
    // Both ends are included; hi must not be below lo. range(60, 124) takes the remainder by 65
    // and adds 60.
    int range(int lo, int hi) { return lo + int(next() % uint32_t(hi - lo + 1)); }
};

struct Placed {
    std::string name;
    int x, y, w, h;  // region in the texture
    bool rotated;
};

// Fruit-like art: a shaded ellipse with a soft edge, a highlight, spots and smooth surface
// detail on a transparent background, premultiplied as the generator stores sheets.
void paintFrame(Image& image, const Placed& p, Rng& rng) {
    const float hue[3] = {0.3f + 0.7f * rng.unit(), 0.3f + 0.7f * rng.unit(), 0.2f * rng.unit()};
    const float cx = p.w * 0.5f, cy = p.h * 0.5f;
    // The radii stop 1.5 pixels short of the frame's half size, which leaves room for the soft
    // edge inside the region.
    const float rx = p.w * 0.5f - 1.5f, ry = p.h * 0.5f - 1.5f;
    const float phase = 6.28f * rng.unit();
    // At most 6, the size of the spot array below.
    const int spots = rng.range(0, 6);
    float spot[6][3];
    for (int i = 0; i < spots; ++i) {
        // Centres stay within half a radius of the middle on each axis.
        spot[i][0] = cx + (rng.unit() - 0.5f) * rx;
        spot[i][1] = cy + (rng.unit() - 0.5f) * ry;
        spot[i][2] = 2.0f + 5.0f * rng.unit();
    }
    for (int y = 0; y < p.h; ++y) {
        for (int x = 0; x < p.w; ++x) {
            const float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
            const float d = std::sqrt(dx * dx + dy * dy);
            // Distance to the outline in pixels, roughly, clamped to 0 .. 1 as coverage. With
            // radii of 40, d = 0.99 gives 0.4 and anything at or beyond d = 1 gives 0.
            const float edge = std::fmin(1.0f, std::fmax(0.0f, (1.0f - d) * std::fmin(rx, ry)));
            // Skipped pixels keep the zeros the image was filled with, which are transparent.
            if (edge <= 0) continue;
            // Brightest, at 1.0, up and to the left of the middle; it falls to 0.55 one radius
            // away and stays there.
            const float light =
                0.55f + 0.45f * std::fmax(0.0f, 1.0f - std::sqrt((dx + 0.35f) * (dx + 0.35f) +
                                                                 (dy + 0.4f) * (dy + 0.4f)));
            float shade = light * (1.0f - 0.25f * d * d);
            for (int i = 0; i < spots; ++i) {
                const float sx = x - spot[i][0], sy = y - spot[i][1];
                // Overlapping spots multiply, so a pixel under two of them is darkened to 0.49.
                if (sx * sx + sy * sy < spot[i][2] * spot[i][2]) shade *= 0.7f;
            }
            // Smooth surface detail, as the generator's noise-based shading gives.
            const float grain = 0.05f * std::sin(x * 0.31f + phase) * std::sin(y * 0.27f - phase) +
                                0.03f * std::sin((x + 2 * y) * 0.83f + 2 * phase);
            // The frame's corner is added to the local position before the row stride is applied;
            // each pixel takes four bytes.
            uint8_t* px = &image.rgba[(size_t(p.y + y) * kSide + size_t(p.x + x)) * 4];
            const float a = edge;
            for (int c = 0; c < 3; ++c) {
                const float v = std::fmin(1.0f, std::fmax(0.0f, hue[c] * shade + grain));
                // Colour is multiplied by alpha here, to match the premultiplied flag set on the
                // image. Adding 0.5 rounds to the nearest byte.
                px[c] = uint8_t(v * a * 255.0f + 0.5f);
            }
            px[3] = uint8_t(a * 255.0f + 0.5f);
        }
    }
}

// Builds all input once: a sheet on disk, the same container and property list in memory, and a
// particle effect's text. The stage benchmarks read the memory copies, so disk access stays out of
// their times.
struct Fixture {
    std::string dir;
    std::string plistPath;
    std::string texturePath;
    std::vector<uint8_t> container;
    std::string plistText;
    std::string particleText;

    Fixture() {
        char pattern[] = "/tmp/js_bench_content_XXXXXX";
        // mkdtemp writes the chosen name into the array, so it can't be a string literal. It
        // returns null on failure, and /tmp itself is used then.
        const char* made = mkdtemp(pattern);
        dir = made ? made : "/tmp";
        plistPath = dir + "/fruit.plist";
        texturePath = dir + "/fruit.jstx";

        Image image;
        image.width = image.height = kSide;
        image.premultiplied = true;
        image.rgba.assign(size_t(kSide) * kSide * 4, 0);
        Rng rng;
        std::vector<Placed> frames;
        // Shelf packing: rows of frames of mixed sizes, a third of them stored turned.
        int x = 1, y = 1, shelf = 0;
        for (int i = 0; i < kFrames; ++i) {
            Placed p;
            const int w = rng.range(60, 124), h = rng.range(60, 124);
            p.rotated = i % 3 == 0;
            // A turned frame occupies its region with width and height exchanged.
            p.w = p.rotated ? h : w;
            p.h = p.rotated ? w : h;
            // One pixel is kept free at the right edge. At x = 1950 a frame 100 wide would need
            // 2051, so it starts a new shelf.
            if (x + p.w + 1 > kSide) {
                x = 1;
                // The next shelf starts below the tallest frame of this one, plus a gap of two
                // pixels.
                y += shelf + 2;
                shelf = 0;
            }
            // No room is left below, so packing ends early and the list holds fewer frames.
            if (y + p.h + 1 > kSide) break;
            p.x = x;
            p.y = y;
            x += p.w + 2;
            shelf = std::max(shelf, p.h);
            char name[64];
            std::snprintf(name, sizeof name, "fruit/piece_%03d@2x.png", i);
            p.name = name;
            paintFrame(image, p, rng);
            frames.push_back(p);
        }
        container = engine::encodeTextureContainer(image, kKey);
        std::ofstream(texturePath, std::ios::binary)
            .write(reinterpret_cast<const char*>(container.data()),
                   std::streamsize(container.size()));

        plistText =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD "
            "PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
            "<plist version=\"1.0\">\n<dict>\n<key>frames</key>\n<dict>\n";
        for (const Placed& p : frames) {
            // The property list wants the size before turning, so the exchange made while packing
            // is undone: a region 70 wide and 100 high is listed as {100,70} with textureRotated
            // true.
            const int w = p.rotated ? p.h : p.w, h = p.rotated ? p.w : p.h;
            char entry[1024];
            // The source size is a little larger than the sprite size and the offset isn't zero,
            // so each entry describes a trimmed frame.
            std::snprintf(entry, sizeof entry,
                          "<key>%s</key>\n<dict>\n"
                          "<key>aliases</key><array/>\n"
                          "<key>spriteOffset</key><string>{0.5,-1}</string>\n"
                          "<key>spriteSize</key><string>{%d,%d}</string>\n"
                          "<key>spriteSourceSize</key><string>{%d,%d}</string>\n"
                          "<key>textureRect</key><string>{{%d,%d},{%d,%d}}</string>\n"
                          "<key>textureRotated</key><%s/>\n</dict>\n",
                          p.name.c_str(), w, h, w + 3, h + 2, p.x, p.y, w, h,
                          p.rotated ? "true" : "false");
            plistText += entry;
        }
        plistText +=
            "</dict>\n<key>metadata</key>\n<dict>\n<key>format</key><integer>3</integer>\n"
            "<key>pixelFormat</key><string>RGBA8888</string>\n"
            "<key>premultiplyAlpha</key><true/>\n"
            "<key>size</key><string>{2048,2048}</string>\n"
            "<key>textureFileName</key><string>fruit.jstx</string>\n</dict>\n</dict>\n</plist>\n";
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before a benchmark opens it.
        std::ofstream(plistPath) << plistText;

        // loadImageFile takes no key argument, so the key is installed part by part before the
        // first load.
        for (int i = 0; i < 4; ++i)
            engine::setTextureKeyPart(kKey[size_t(i)], i);
        particleText = particleFile();
    }
    ~Fixture() {
        // The files go first, because rmdir removes only an empty directory.
        std::remove(plistPath.c_str());
        std::remove(texturePath.c_str());
        rmdir(dir.c_str());
    }

    // A typical effect: 64 x 64 soft dot, embedded as gzip + base64 PNG.
    static std::string particleFile() {
        Image dot;
        dot.width = dot.height = 64;
        dot.rgba.resize(64 * 64 * 4);
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                // The middle of a 64 pixel side lies between pixels 31 and 32, at 31.5. Alpha is
                // about 249 at the four centre pixels and 0 in the corners.
                const float d = std::hypot(x - 31.5f, y - 31.5f) / 32.0f;
                uint8_t* p = &dot.rgba[size_t(y * 64 + x) * 4];
                // Colour stays white at every alpha; unlike the sheet, this image is not
                // premultiplied.
                p[0] = p[1] = p[2] = 255;
                p[3] = uint8_t(255.0f * std::fmax(0.0f, 1.0f - d));
            }
        }
        std::vector<uint8_t> png;
        std::string error;
        engine::encodePng(dot, png, error);
        z_stream zs{};
        // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its
        // own.
        deflateInit2(&zs, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        // deflateBound gives the largest possible output, so one deflate call with Z_FINISH can
        // take the whole input.
        std::vector<uint8_t> gz(deflateBound(&zs, uLong(png.size())) + 32);
        zs.next_in = png.data();
        zs.avail_in = uInt(png.size());
        zs.next_out = gz.data();
        zs.avail_out = uInt(gz.size());
        deflate(&zs, Z_FINISH);
        // Cut to the bytes really written, so the padding isn't encoded into the text; total_out
        // must be read before deflateEnd.
        gz.resize(zs.total_out);
        deflateEnd(&zs);
        std::string text = "<plist version=\"1.0\"><dict>";
        const char* keys[] = {"angle",
                              "angleVariance",
                              "duration",
                              "gravityx",
                              "gravityy",
                              "particleLifespan",
                              "speed",
                              "startColorRed",
                              "startColorAlpha",
                              "finishColorAlpha",
                              "startParticleSize"};
        // Each key gets the same number, as the text serves to time the parsing and the effect is
        // never run.
        for (const char* k : keys)
            text += std::string("<key>") + k + "</key><real>12.5</real>";
        text +=
            "<key>maxParticles</key><integer>120</integer>"
            "<key>blendFuncSource</key><integer>770</integer>"
            "<key>blendFuncDestination</key><integer>1</integer>"
            "<key>textureFileName</key><string>dot.png</string>"
            "<key>textureImageData</key><string>" +
            engine::base64Encode(gz.data(), gz.size()) + "</string></dict></plist>";
        return text;
    }
};

Fixture& fixture() {
    // Built on the first call and shared by all benchmarks. Each one calls fixture() before its
    // loop, so the set-up is not timed.
    static Fixture f;
    return f;
}

void BM_LoadSheetFromDisk(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        // Fresh objects in each pass, so that allocating and freeing them counts as part of the
        // load.
        engine::PlistValue root;
        engine::SheetData sheet;
        Image texture;
        std::string error;
        // The steps depend on each other: the parsed sheet supplies the path of the texture to
        // load. The first failure stops the chain and leaves its message in error.
        if (!engine::loadPlistFile(f.plistPath, root, error) ||
            !engine::parseSpriteSheet(root, f.plistPath, sheet, error) ||
            !engine::loadImageFile(sheet.texturePath, texture, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        // Marks the pixels as used, so the compiler can't drop work whose result nobody reads.
        benchmark::DoNotOptimize(texture.rgba.data());
        if (sheet.frames.size() != size_t(kFrames)) state.SkipWithError("frames lost");
    }
    // Input sizes, shown beside the timing to put it in proportion.
    state.counters["container_bytes"] = double(f.container.size());
    state.counters["plist_bytes"] = double(f.plistText.size());
}
BENCHMARK(BM_LoadSheetFromDisk)->Unit(benchmark::kMillisecond);

void BM_DecodeContainer(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        Image texture;
        std::string error;
        // The key is passed in directly here, so this stage doesn't depend on the installed key
        // parts.
        if (!engine::decodeTextureContainer(f.container.data(), f.container.size(), kKey, texture,
                                            error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(texture.rgba.data());
    }
}
BENCHMARK(BM_DecodeContainer)->Unit(benchmark::kMillisecond);

void BM_DecipherOnly(benchmark::State& state) {
    Fixture& f = fixture();
    // Leaves out the first 32 bytes of the container and counts the rest in whole 32-bit words.
    std::vector<uint32_t> words((f.container.size() - 32) / 4);
    for (auto _ : state) {
        // Decryption works in place, so the encrypted words are copied in again for each pass; the
        // time of the copy is included.
        std::memcpy(words.data(), f.container.data() + 32, words.size() * 4);
        engine::xxtea::decrypt(words.data(), words.size(), kKey);
        benchmark::DoNotOptimize(words.data());
    }
    // Lets the report show throughput in bytes per second next to the time.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(words.size() * 4));
}
BENCHMARK(BM_DecipherOnly)->Unit(benchmark::kMillisecond);

void BM_ParseSheetPlist(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        engine::PlistValue root;
        engine::SheetData sheet;
        std::string error;
        // Parses from memory; the path is handed over as a name and no sheet pixels are loaded.
        if (!engine::parsePlist(f.plistText.data(), f.plistText.size(), f.plistPath, root, error) ||
            !engine::parseSpriteSheet(root, f.plistPath, sheet, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(sheet.frames.data());
    }
}
BENCHMARK(BM_ParseSheetPlist)->Unit(benchmark::kMicrosecond);

void BM_ParseParticleEffect(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        engine::PlistValue root;
        engine::ParticleConfig config;
        std::string error;
        if (!engine::parsePlist(f.particleText.data(), f.particleText.size(), "fx.plist", root,
                                error) ||
            !engine::parseParticleConfig(root, "fx.plist", config, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        // The result used is the decoded picture, so the time covers unpacking the embedded image
        // as well as reading the property list.
        benchmark::DoNotOptimize(config.embeddedImage.rgba.data());
    }
}
BENCHMARK(BM_ParseParticleEffect)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
