// The generated assets, checked the way the game uses them: every name the manifest lists (and
// every name the game's sources ask for) exists and loads through the engine's own loaders, the
// fruit pictures are cut out cleanly, and generation is repeatable to the byte.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "art.h"
#include "engine/formats/image.h"
#include "engine/formats/plist.h"
#include "engine/formats/sprite_sheet_data.h"
#include "engine/particle_config.h"
#include "engine/texture_container.h"
#include "files.h"
#include "gameplay/PauseButtonLayout.h"
#include "generated.h"
#include "juicestorm_config.h"
#include "manifest.h"
#include "results/ResultButtonLayout.h"
#include "sound_measure.h"

namespace {

using ag::Entry;
using ag::Kind;
using agtest::Generated;
using agtest::listFiles;
using agtest::readText;
using agtest::Sheet;

// Loads each manifest entry in the way its kind demands. A failed EXPECT lets the loop go on to
// the next name, while a failed ASSERT in the particle and sound cases ends the whole test, since
// the values read after it would mean nothing.
TEST_F(Generated, EveryManifestNameExistsAndLoads) {
    for (const Entry& e : manifest().entries) {
        SCOPED_TRACE(e.name);
        std::string path = dirA() + "/" + e.name, err;
        switch (e.kind) {
            case Kind::Frame:
                // sheet() caches by name, so the many frames of a sheet cost one decoding.
                EXPECT_NE(frame(sheet(e.sheet), e.name), nullptr)
                    << "not in " << e.sheet << ".plist";
                break;
            case Kind::Image: {
                engine::Image img;
                EXPECT_TRUE(engine::loadImageFile(path, img, err)) << err;
                EXPECT_GT(img.width, 0);
                break;
            }
            case Kind::Particle: {
                engine::PlistValue root;
                engine::ParticleConfig cfg;
                ASSERT_TRUE(engine::loadPlistFile(path, root, err)) << err;
                ASSERT_TRUE(engine::parseParticleConfig(root, path, cfg, err)) << err;
                EXPECT_GT(cfg.maxParticles, 0);
                EXPECT_GT(cfg.particleLifespan, 0);
                engine::Image tex;
                // A particle file either carries its picture inside the plist or names one to
                // load, and both ways must end with a picture that has a width.
                if (cfg.hasEmbeddedImage)
                    tex = cfg.embeddedImage;
                else
                    EXPECT_TRUE(engine::loadImageFile(cfg.texturePath, tex, err)) << err;
                EXPECT_GT(tex.width, 0);
                break;
            }
            case Kind::Sound: {
                // Decodable: lame turns it back into samples, and they are not silence.
                ag::Sound s;
                ASSERT_TRUE(agtest::decodeMp3(ASSETGEN_LAME, path, s, err)) << err;
                ASSERT_GT(s.data.size(), 1000u);
                int peak = 0;
                // The peak is measured in 16-bit steps: a sample of 0.5 counts 16384 and full
                // scale 32768. The accepted range, 3001 to 32766, starts near 9 percent of full
                // scale and stops just short of it.
                for (float v : s.data)
                    peak = std::max(peak, int(std::lround(std::fabs(v) * 32768)));
                EXPECT_GT(peak, 3000);
                EXPECT_LT(peak, 32767) << "clipped";
                break;
            }
        }
    }
}

TEST_F(Generated, SheetFramesLieInsideTheirTextures) {
    for (const std::string& name : manifest().sheets) {
        SCOPED_TRACE(name);
        const Sheet& s = sheet(name);
        EXPECT_LE(s.texture.width, 2048);
        EXPECT_LE(s.texture.height, 2048);
        // The size written in the plist must match the decoded picture, because frame rectangles
        // are given in those pixels.
        EXPECT_EQ(int(s.data.textureSize.width), s.texture.width);
        EXPECT_EQ(int(s.data.textureSize.height), s.texture.height);
        for (const auto& f : s.data.frames) {
            EXPECT_GE(f.rect.origin.x, 0) << f.name;
            EXPECT_GE(f.rect.origin.y, 0) << f.name;
            EXPECT_LE(f.rect.origin.x + f.rect.size.width, s.texture.width) << f.name;
            EXPECT_LE(f.rect.origin.y + f.rect.size.height, s.texture.height) << f.name;
            // A trimmed rectangle larger than its source would give FramePixels::at a placement
            // outside the untrimmed picture.
            EXPECT_LE(f.rect.size.width, f.sourceSize.width) << f.name;
            EXPECT_LE(f.rect.size.height, f.sourceSize.height) << f.name;
        }
    }
}

// A frame's pixel in its untrimmed picture (y down), transparent outside the trimmed rectangle.
struct FramePixels {
    // Both members are references, so the sheet must outlive this object. The tests pass sheets
    // from Generated::sheet, whose cache keeps them until the program ends.
    const Sheet& sheet;
    const engine::SheetFrame& f;
    int width() const { return int(f.sourceSize.width); }
    int height() const { return int(f.sourceSize.height); }
    // Finds where the trimmed rectangle lies in the untrimmed picture, then reads the pixel from
    // the sheet. With a source width of 100, a trimmed width of 60 and an offset of 5, tx is 20 +
    // 5 = 25, so column 25 is the first one stored.
    std::array<int, 4> at(int x, int y) const {
        int w = int(f.rect.size.width), h = int(f.rect.size.height);
        // The trimmed picture's top-left inside the untrimmed one.
        int tx = int(std::lround((width() - w) / 2.0 + f.offset.x));
        // The offset's y points up while the rows here count down, hence the minus: a source
        // height of 100, a trimmed height of 80 and an offset of 4 put the top at 10 - 4 = 6.
        int ty = int(std::lround((height() - h) / 2.0 - f.offset.y));
        int ix = x - tx, iy = y - ty;
        // The trimmed margin is not in the sheet. Without this check the lookup would return
        // pixels of neighbouring frames or run off the texture.
        if (ix < 0 || iy < 0 || ix >= w || iy >= h) return {0, 0, 0, 0};
        int px = int(f.rect.origin.x) + ix, py = int(f.rect.origin.y) + iy;
        // Four bytes a pixel, stored row by row. The index is widened to size_t before
        // multiplying.
        const uint8_t* p = &sheet.texture.rgba[(size_t(py) * sheet.texture.width + px) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    int alpha(int x, int y) const { return at(x, y)[3]; }
};

TEST_F(Generated, FruitPicturesHaveTransparentCornersAndAVisibleBody) {
    // regex_match needs the whole name to fit, so "fruitkt7.png" and "fruitkt7_1.png" are taken
    // while a longer name that merely contains one of these is not. A new fruit family is checked
    // only after it is added here.
    std::regex fruit(
        R"((fruitkt\d+(_[12])?|caihkt[12]?|kttimeclick(_[12])?|ktbomb\d+|ktxigua[12]?|ktjuzi[12]?|ktpinguo[12]?|ktbackbtnfruit[12]?)\.png)");
    int checked = 0;
    for (const Entry& e : manifest().entries) {
        if (e.kind != Kind::Frame || !std::regex_match(e.name, fruit)) continue;
        SCOPED_TRACE(e.name);
        const Sheet& s = sheet(e.sheet);
        const engine::SheetFrame* f = frame(s, e.name);
        ASSERT_NE(f, nullptr);
        FramePixels pic{s, *f};
        int W = pic.width(), H = pic.height();
        auto alpha = [&](int x, int y) { return pic.alpha(x, y); };
        // The corners are those of the untrimmed picture, so a corner that was trimmed away passes
        // as transparent.
        for (auto c : {std::make_pair(0, 0), std::make_pair(W - 1, 0), std::make_pair(0, H - 1),
                       std::make_pair(W - 1, H - 1)})
            EXPECT_EQ(alpha(c.first, c.second), 0) << "corner " << c.first << "," << c.second;
        int opaque = 0;
        // Pixels count as body above alpha 200, which leaves soft edges out. A picture of 100 x
        // 100 needs more than 3500 of them.
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                opaque += alpha(x, y) > 200;
        EXPECT_GT(opaque, W * H * 35 / 100) << "the body covers too little of the picture";
        // One visible point out of three on the middle row is enough, so a picture may be clear at
        // its exact centre.
        EXPECT_GT(alpha(W / 2, H / 2) + alpha(W / 3, H / 2) + alpha(2 * W / 3, H / 2), 0);
        ++checked;
    }
    // Guards against a pass over nothing: if names change and the pattern stops matching, the loop
    // would check too little and still succeed. At least 61 pictures are required.
    EXPECT_GE(checked, 45 + 10 + 6);
}

// The HUD sits over the top corners of the gameplay backgrounds (score, record and target at
// the left, the clock at the right): there the picture is plain, with hardly a pixel standing
// out from the 7 x 7 around it, so the numbers read at a glance.
TEST_F(Generated, GameplayBackgroundsKeepTheHudCornersPlain) {
    struct Corner {
        const char* where;
        int x0, y0, x1, y1;
    };
    const Corner corners[] = {{"top left", 0, 0, 340, 130}, {"top right", 1130, 0, 1280, 100}};
    for (const char* name : {"ktgamebg1.png", "ktgamebg2.png", "ktgamebg3.png", "ktgamebg4.png"}) {
        SCOPED_TRACE(name);
        const Entry* e = nullptr;
        for (const Entry& m : manifest().entries)
            if (m.name == name) e = &m;
        ASSERT_NE(e, nullptr);
        const engine::SheetFrame* f = frame(sheet(e->sheet), name);
        ASSERT_NE(f, nullptr);
        FramePixels pic{sheet(e->sheet), *f};
        // The bomb shakes the play area by 5 px: the picture runs on past the screen's edges.
        const int bleed = int(e->num("bleed", 0));
        EXPECT_GE(bleed, 5) << "a shake would show the clear colour at an edge";
        ASSERT_EQ(pic.width(), 1280 + 2 * bleed);
        ASSERT_EQ(pic.height(), 720 + 2 * bleed);
        for (const Corner& c : corners) {
            int busy = 0, all = 0;
            for (int y = c.y0; y < c.y1; ++y)
                for (int x = c.x0; x < c.x1; ++x, ++all) {
                    std::array<int, 4> p = pic.at(x + bleed, y + bleed);
                    double mean[3] = {0, 0, 0}, d = 0;
                    for (int dy = -3; dy <= 3; ++dy)
                        for (int dx = -3; dx <= 3; ++dx) {
                            std::array<int, 4> q = pic.at(bleed + std::clamp(x + dx, 0, 1279),
                                                          bleed + std::clamp(y + dy, 0, 719));
                            for (int k = 0; k < 3; ++k)
                                mean[k] += q[size_t(k)] / 49.0;
                        }
                    for (int k = 0; k < 3; ++k)
                        d += std::pow((p[size_t(k)] - mean[k]) / 255, 2);
                    busy += std::sqrt(d) > 0.08;
                }
            EXPECT_LE(busy, all * 15 / 1000) << c.where << ": " << busy << " of " << all;
        }
    }
}

// The drifting cloud hides the fruit behind it, which is the hazard of its levels: its middle
// lets nothing through.
TEST_F(Generated, TheCloudCannotBeSeenThrough) {
    // Only the middle is tested, half the width and a third of the height, so the cloud's edges
    // may be soft. For a picture of 300 x 120 that is x 75 to 224 and y 40 to 79. A single pixel
    // below alpha 255 fails the test.
    const engine::SheetFrame* f = frame(sheet("ktgameover"), "cloud.png");
    ASSERT_NE(f, nullptr);
    FramePixels pic{sheet("ktgameover"), *f};
    int W = pic.width(), H = pic.height(), clear = 0;
    for (int y = H / 3; y < 2 * H / 3; ++y)
        for (int x = W / 4; x < 3 * W / 4; ++x)
            clear += pic.alpha(x, y) < 255;
    EXPECT_EQ(clear, 0);
}

// How far a frame's solid pixels (alpha over a half) reach from the centre the sprite turns
// about: the nearest and the farthest, in frame pixels; a turn does not change either.
struct Reach {
    double nearest = 1e9, farthest = 0;
};
Reach reachOf(const FramePixels& pic) {
    Reach r;
    const double cx = pic.width() / 2.0, cy = pic.height() / 2.0;
    for (int y = 0; y < pic.height(); ++y)
        for (int x = 0; x < pic.width(); ++x) {
            if (pic.alpha(x, y) <= 128) continue;
            // The pixel's farthest and nearest corners.
            const double dx = std::fabs(x + 0.5 - cx), dy = std::fabs(y + 0.5 - cy);
            r.farthest = std::max(r.farthest, std::hypot(dx + 0.5, dy + 0.5));
            r.nearest =
                std::min(r.nearest, std::hypot(std::max(0.0, dx - 0.5), std::max(0.0, dy - 0.5)));
        }
    return r;
}

// The result screens' buttons as drawn: each ring's top is below the score board, which lies
// over it; each fruit turns wholly inside its ring's hole, so the words on the band are never
// covered; the band is wide enough for words that read; and no two rings of a screen touch.
TEST_F(Generated, ResultButtonsFitUnderTheBoardWithTheirFruitInsideTheRing) {
    const Sheet& s = sheet("ktgameover");
    const engine::SheetFrame* boardFrame = frame(s, kResultBoard.frame);
    ASSERT_NE(boardFrame, nullptr);
    FramePixels board{s, *boardFrame};
    int lowestRow = -1;
    for (int y = 0; y < board.height(); ++y)
        for (int x = 0; x < board.width(); ++x)
            if (board.alpha(x, y) > 128) lowestRow = y;
    ASSERT_GE(lowestRow, 0);
    const double boardBottom = kResultBoard.y + board.height() / 2.0 - (lowestRow + 1);

    struct Drawn {
        const ResultButtonPlace* place;
        double outer;
    };
    std::vector<Drawn> drawn;
    for (const ResultButtonPlace& b : kResultButtonPlaces) {
        SCOPED_TRACE(std::string(b.screen) + " " + b.ring);
        const engine::SheetFrame* ringFrame = frame(s, b.ring);
        const engine::SheetFrame* fruitFrame = frame(s, b.fruit);
        ASSERT_NE(ringFrame, nullptr);
        ASSERT_NE(fruitFrame, nullptr) << b.fruit;
        const Reach ring = reachOf(FramePixels{s, *ringFrame});
        const Reach fruit = reachOf(FramePixels{s, *fruitFrame});
        const double outer = ring.farthest * b.ringScale, hole = ring.nearest * b.ringScale;
        EXPECT_LT(b.y + outer, boardBottom) << "the ring's top reaches under the board";
        EXPECT_LE(fruit.farthest, hole) << b.fruit << " reaches over the ring's band";
        EXPECT_GE(outer - hole, 16.0) << "the band is too narrow for its words";
        for (const Drawn& d : drawn) {
            if (std::string(d.place->screen) != b.screen) continue;
            EXPECT_GT(std::hypot(d.place->x - b.x, d.place->y - b.y), d.outer + outer)
                << "touches " << d.place->ring;
        }
        drawn.push_back({&b, outer});
    }
}

// The pause menu's buttons as drawn: each fruit turns wholly inside its ring's hole, so the words
// on the band are never covered, and the band is wide enough for words that read.
TEST_F(Generated, PauseButtonsHoldTheirFruitInsideTheRing) {
    for (const PauseButtonPlace& b : kPauseButtonPlaces) {
        SCOPED_TRACE(b.ring);
        const engine::SheetFrame* ringFrame = frame(sheet("ktgameover"), b.ring);
        const engine::SheetFrame* fruitFrame = frame(sheet("ktfruits"), b.fruit);
        ASSERT_NE(ringFrame, nullptr);
        ASSERT_NE(fruitFrame, nullptr) << b.fruit;
        const Reach ring = reachOf(FramePixels{sheet("ktgameover"), *ringFrame});
        const Reach fruit = reachOf(FramePixels{sheet("ktfruits"), *fruitFrame});
        const double outer = ring.farthest * kPauseRingScale, hole = ring.nearest * kPauseRingScale;
        EXPECT_LE(fruit.farthest * b.fruitScale, hole) << b.fruit << " reaches over the band";
        EXPECT_GE(outer - hole, 16.0) << "the band is too narrow for its words";
    }
}

// The won screen's new-record badge comes to rest above the buttons: its lowest pixel, at the
// largest scale it shows there and at any angle of the rays' turn, stays above every ring's top.
TEST_F(Generated, TheRecordBadgeRestsAboveTheWonScreensButtons) {
    const Sheet& s = sheet("ktgameover");
    double highestRingTop = 0;
    for (const ResultButtonPlace& b : kResultButtonPlaces) {
        if (std::string(b.screen) != "won") continue;
        const engine::SheetFrame* ringFrame = frame(s, b.ring);
        ASSERT_NE(ringFrame, nullptr) << b.ring;
        highestRingTop = std::max(highestRingTop,
                                  b.y + reachOf(FramePixels{s, *ringFrame}).farthest * b.ringScale);
    }
    for (const ResultBadgePlace& badge : kRecordBadgePlaces) {
        SCOPED_TRACE(badge.frame);
        const engine::SheetFrame* f = frame(s, badge.frame);
        ASSERT_NE(f, nullptr);
        FramePixels pic{s, *f};
        double below = 0;  // how far its pixels reach below its centre, in frame pixels
        if (badge.turns) {
            below = reachOf(pic).farthest;
        } else {
            for (int y = 0; y < pic.height(); ++y)
                for (int x = 0; x < pic.width(); ++x)
                    if (pic.alpha(x, y) > 128) below = std::max(below, y + 1 - pic.height() / 2.0);
        }
        EXPECT_GT(badge.y - below * badge.largestScale, highestRingTop);
    }
}

// The file lists are compared first, so a file made by only one run stops the test before any
// contents are read. listFiles sorts them, so the order in which files were written plays no part.
TEST_F(Generated, TwoRunsGiveIdenticalBytes) {
    std::vector<std::string> a, b;
    listFiles(dirA(), "", a);
    listFiles(dirB(), "", b);
    ASSERT_EQ(a, b);
    for (const std::string& f : a) {
        std::string ta, tb;
        ASSERT_TRUE(readText(dirA() + "/" + f, ta));
        ASSERT_TRUE(readText(dirB() + "/" + f, tb));
        // Comparing inside EXPECT_TRUE prints just the file's name on failure, where EXPECT_EQ
        // would dump both files' bytes.
        EXPECT_TRUE(ta == tb) << f << " differs between two runs";
    }
}

// ------------------------------------------------------------------ the game's own asset names

// Every asset name in a source text: string literals ending in an asset extension, with printf
// patterns ("ktbomb%d.png") kept as patterns. A bare extension (".png", the tail of a name the
// code puts together) names nothing by itself.
std::vector<std::string> assetLiterals(const std::string& src) {
    // The scan works on plain text and does not parse C++, so names inside comments are found too.
    // A literal holding a backslash is not matched whole, as the pattern allows none before the
    // extension.
    std::vector<std::string> out;
    // The raw string uses the delimiter re because the pattern itself contains a bracket followed
    // by a quote, which would end a plain raw string.
    std::regex lit(R"re("([^"\\\n]*\.(png|plist|mp3|jpg))")re");
    for (auto it = std::sregex_iterator(src.begin(), src.end(), lit); it != std::sregex_iterator();
         ++it) {
        std::string n = (*it)[1].str();
        size_t slash = n.rfind('/');
        // Looks at the first character after the last slash, so ".png" and "icons/.png" are both
        // dropped. The match ends in an extension, so there is always a character to look at.
        if (n[slash == std::string::npos ? 0 : slash + 1] != '.') out.push_back(n);
    }
    return out;
}

// A printf pattern as a regular expression over names.
std::regex patternRegex(const std::string& p) {
    // Builds the expression one character at a time: "ktbomb%d.png" becomes "ktbomb[0-9]+\.png".
    // Digits after the percent sign are skipped, so "%02d" accepts any run of digits, and "%s"
    // accepts any text that is not empty.
    std::string r;
    for (size_t i = 0; i < p.size(); ++i) {
        char c = p[i];
        if (c == '%') {
            size_t j = i + 1;
            while (j < p.size() && (std::isdigit(static_cast<unsigned char>(p[j]))))
                ++j;
            if (j < p.size() && (p[j] == 'd' || p[j] == 'i' || p[j] == 'u')) {
                r += "[0-9]+";
                // Leaves i on the conversion letter, and the loop's own increment then steps past
                // it.
                i = j;
                continue;
            }
            if (j < p.size() && p[j] == 's') {
                r += ".+";
                i = j;
                continue;
            }
        }
        // Escapes what a regular expression would treat as an operator; without it the dot of
        // ".png" would match any character. A percent sign that starts no known conversion falls
        // through to here and stays literal.
        if (std::string(".^$|()[]{}*+?\\").find(c) != std::string::npos) r += '\\';
        r += c;
    }
    return std::regex(r);
}

// Sheets are listed in the manifest by bare name, but the game loads them as plists, so that
// extension is added to form the name it asks for.
std::set<std::string> knownNames(const ag::Manifest& m) {
    std::set<std::string> names;
    for (const Entry& e : m.entries)
        names.insert(e.name);
    for (const std::string& s : m.sheets)
        names.insert(s + ".plist");
    return names;
}

// Names (or patterns) the game asks for that the manifest does not make.
std::vector<std::string> unknownNames(const std::string& src, const std::set<std::string>& names) {
    // The result keeps the order of the source, and a name used twice is reported twice.
    std::vector<std::string> missing;
    for (const std::string& n : assetLiterals(src)) {
        if (n.find('%') == std::string::npos) {
            if (!names.count(n)) missing.push_back(n);
            continue;
        }
        std::regex re = patternRegex(n);
        bool any = false;
        // A pattern passes as soon as one known name fits it. That shows the family exists, not
        // that every number the game may put in has a picture.
        for (const std::string& k : names)
            any = any || std::regex_match(k, re);
        if (!any) missing.push_back(n);
    }
    return missing;
}

// Needs only the manifest and the sources, so it is a plain TEST and does not wait for the
// generated runs.
TEST(GameSources, EveryAssetTheGameNamesIsInTheManifest) {
    ag::Manifest m;
    std::string err;
    ASSERT_TRUE(ag::loadManifest(ASSETGEN_MANIFEST, m, err)) << err;
    std::set<std::string> names = knownNames(m);
    std::vector<std::string> files;
    listFiles(ASSETGEN_GAME_SOURCES, "", files);
    for (const std::string& f : files) {
        // compare returns 0 on a match, so a file is skipped when neither ending fits. The size
        // check comes first because size() - 4 would wrap round for a shorter name.
        if (f.size() < 4 ||
            (f.compare(f.size() - 4, 4, ".cpp") && f.compare(f.size() - 2, 2, ".h")))
            continue;
        std::string src;
        ASSERT_TRUE(readText(std::string(ASSETGEN_GAME_SOURCES) + "/" + f, src));
        // Failures are added without stopping, so one run lists every unknown name in all the
        // sources.
        for (const std::string& n : unknownNames(src, names))
            ADD_FAILURE() << f << " asks for \"" << n
                          << "\", which the asset manifest does not make";
    }
}

// Checks the scanner itself, so that the test above cannot pass merely by finding nothing. The
// cases lean on the real manifest: fruitkt7.png has to be in it and fruitkt16.png must not be, so
// a change to those families may need new examples here.
TEST(GameSources, TheScanFindsLiteralsAndPatterns) {
    ag::Manifest m;
    std::string err;
    ASSERT_TRUE(ag::loadManifest(ASSETGEN_MANIFEST, m, err)) << err;
    std::set<std::string> names = knownNames(m);
    struct Case {
        const char* source;
        std::vector<std::string> missing;
    };
    const Case cases[] = {
        {R"(sprite("fruitkt7.png"); load("ktfruits.plist");)", {}},
        {R"(snprintf(b, n, "ktbomb%d.png", i); play("sounds/cutsound12.mp3");)", {}},
        {R"(snprintf(b, n, "yellow00%d.png", k);)", {}},
        {R"(return "fruitkt" + std::to_string(type) + ".png";)", {}},
        {R"(sprite("fruitkt16.png"); play("sounds/cutsound13.mp3");)",
         {"fruitkt16.png", "sounds/cutsound13.mp3"}},
        {R"(snprintf(b, n, "ktbombs%d.png", i);)", {"ktbombs%d.png"}},
        {R"(image("exit/bgbgbg.jpg"); image("exit/bgbg.jpg");)", {"exit/bgbg.jpg"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(unknownNames(c.source, names), c.missing) << c.source;
}

// ------------------------------------------------------------------ the manifest itself

TEST(Manifest, PatternsExpandLiterally) {
    // The number goes in without padding, so "yellow00%d.png" gives yellow001.png for 1 and
    // yellow0010.png for 10, with the zeros staying as part of the text. A pattern without %d
    // comes back unchanged whatever the number.
    struct Case {
        const char* pattern;
        int n;
        const char* name;
    };
    const Case cases[] = {
        {"yellow00%d.png", 1, "yellow001.png"}, {"yellow00%d.png", 10, "yellow0010.png"},
        {"zengse%d.png", 73, "zengse73.png"},   {"exit/icon%d.png", 10, "exit/icon10.png"},
        {"ktstar%d.png", 0, "ktstar0.png"},     {"hb1.png", 5, "hb1.png"}};
    for (const Case& c : cases)
        EXPECT_EQ(ag::expandPattern(c.pattern, c.n), c.name);
}

TEST(Manifest, RangesGiveEveryNumberOfTheStep) {
    ag::Manifest m;
    std::string err;
    ASSERT_TRUE(ag::parseManifest("sheet s\nframe@s green00%d.png 1..73/3 splash\n", "m", m, err))
        << err;
    // From 1 to 73 in steps of 3 makes 72 / 3 + 1 = 25 entries, both ends included. Entry 3 is
    // number 1 + 3 * 3 = 10.
    ASSERT_EQ(m.entries.size(), 25u);
    EXPECT_EQ(m.entries[3].name, "green0010.png");
    EXPECT_EQ(m.entries.back().name, "green0073.png");
    // The index keeps the number from the range, not the position in the list, which would be 24
    // here.
    EXPECT_EQ(m.entries.back().index, 73);
}

TEST(Manifest, BadLinesAreRejectedWithTheirLine) {
    struct Case {
        const char* text;
        const char* expect;
    };
    // Each expected text starts with the source name passed to the parser, "m", and the line at
    // fault, counted from 1. The cases with a sheet line before the bad one show that the count
    // moves on.
    const Case cases[] = {
        {"frame@nosheet a.png - fruit\n", "m:1: frame in undeclared sheet"},
        {"sheet s\nframe@s a%d.png - fruit\n", "m:2: a %d pattern needs a range"},
        {"sheet s\nframe@s a.png 1..3 fruit\n", "m:2: a %d pattern needs a range"},
        {"image a.png 3..1 x\n", "m:1: bad range"},
        {"image a.png - x\nimage a.png - y\n", "m:2: \"a.png\" listed twice"},
        {"movie a.mp4 - x\n", "m:1: unknown kind"},
        {"image a.png - x colour\n", "m:1: bad parameter"},
        {"image a.png -\n", "m:1: expected"},
    };
    for (const Case& c : cases) {
        ag::Manifest m;
        std::string err;
        EXPECT_FALSE(ag::parseManifest(c.text, "m", m, err)) << c.text;
        // rfind with position 0 can match only at the start, so this tests a prefix and the
        // message may go on with more detail.
        EXPECT_EQ(err.rfind(c.expect, 0), 0u) << "got: " << err;
    }
}

TEST(Manifest, TheGameManifestNamesEveryFamilyInFull) {
    ag::Manifest m;
    std::string err;
    ASSERT_TRUE(ag::loadManifest(ASSETGEN_MANIFEST, m, err)) << err;
    std::set<std::string> names = knownNames(m);
    // The same steps as in the range test, 25 numbers for each of six families, so 150 names.
    // EXPECT reports every missing one in a single run.
    for (const char* fam : {"yellow00", "green00", "white00", "red00", "juhong00", "zengse"})
        for (int n = 1; n <= 73; n += 3)
            EXPECT_TRUE(names.count(fam + std::to_string(n) + ".png")) << fam << n;
    // Each digit family needs all ten figures, as a number on screen may call for any of them.
    for (const char* d : {"t", "y", "g", "num", "gp", "numb", "numj", "cb", "nn", "gd", "numd"})
        for (int n = 0; n <= 9; ++n)
            EXPECT_TRUE(names.count(d + std::to_string(n) + ".png")) << d << n;
    // An exact count, so adding or removing a sheet in the manifest has to be matched here.
    EXPECT_EQ(m.sheets.size(), 6u);
}

}  // namespace

// Each row of the more-games list shows the game whose store page it opens: the art is drawn for
// the configured identifier, and the identifier is the shown title's own page.
TEST(MoreGames, EveryRowsPictureBelongsToTheStorePageItOpens) {
    std::set<std::string> titles;
    for (int n = 1; n <= jsconfig::kPromotedGameCount; ++n) {
        const char* title = ag::promotedGameTitle(n);
        const char* package = jsconfig::promotedPackageId(n);
        ASSERT_NE(title, nullptr) << "entry " << n << " has no art for " << package;
        std::string page = "com.kestrelplay.";
        for (const char* c = title; *c; ++c)
            if (std::isalpha(static_cast<unsigned char>(*c)))
                page += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
        EXPECT_EQ(package, page) << "entry " << n << " shows " << title;
        EXPECT_TRUE(titles.insert(title).second) << title << " is shown twice";
    }
}
