// formation_atlas: every formation of the game drawn at the moment its shape is complete (a
// letter at its apex, the circle holding its ring, a crossing mid-screen), one picture each, on
// one contact sheet with their names, for designers and the docs.
//
//   formation_atlas --assets DIR --fonts DIR --out FILE.png
//
// Each formation is launched with t = 2 on a gameplay layer whose play never starts, its screen
// emptied of everything but the fruit, and drawn through offscreen GL with the game's sheets.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "canvas.h"
#include "engine/director.h"
#include "engine/glview.h"
#include "engine/key_value_store.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/texture_cache.h"
#include "engine_headless/headless.h"
#include "gameplay/LayerGamePlay.h"
#include "gameplay/launch/LayerGamePlayRoutines.h"
#include "offscreen_renderer.h"
#include "services/AAAUserDefaultManager.h"
#include "services/GameAssets.h"
#include "text.h"

namespace {

constexpr float kTime = 2.0f;
constexpr int kColumns = 6;
constexpr int kShrink = 4;  // 1280 x 720 frames become 320 x 180 cells
constexpr int kLabel = 24, kHead = 44, kGap = 8;

// When a formation launched with t = 2 shows its whole shape; the rest are complete at 0.9 s,
// the top of a flight of t - 0.2.
struct Moment {
    const char* name;
    float seconds;
};
const Moment kMoments[] = {
    {"createTop5", 1.0f},  // mid-screen
    {"createTop4", 1.0f},
    {"createTop3", 1.0f},
    {"createYuan", 0.72f},         // the ring is held from 0.64 s to 0.82 s
    {"createRightAndLeft", 2.2f},  // all eight fruit in the air
    {"createLeftAndRight", 2.2f},
    {"createRightAndLeft_Top", 2.2f},
    {"createLeftAndRight_Top", 2.2f},
    {"createEightFruitRound", 1.0f},  // the apex of a flight of t
    {"createFourFruitRound", 1.0f},
    {"randomCreateFourFruit", 1.0f},
    {"randomCreateSixFruit", 1.0f},
    {"randomCreateSevenMovetoFruitHJ", 1.4f},  // half of a flight of t + 0.8
    {"randomCreateSevenMovetoXFruitHJ", 1.4f},
    {"randomCreateSevenMovetoShangFruitHJ", 1.4f},
    {"randomCreateSevenMovetoXShangFruitHJ", 1.4f},
};

float momentOf(const std::string& name) {
    for (const Moment& m : kMoments) {
        if (name == m.name) return m.seconds;
    }
    return 0.9f;
}

bool isFormation(const std::string& name) {
    return name != "randomOneFruit" && name.rfind("randomCreateFruits", 0) != 0;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "formation_atlas: %s\n", message.c_str());
    return 1;
}

// One formation on an empty screen, drawn at its moment.
bool drawFormation(const LaunchRoutine& routine, long seed, engine::headless::Platform& platform,
                   offscreen::OffscreenRenderer& gl, engine::Image& out, std::string& error) {
    engine::Director* director = engine::Director::getInstance();
    engine::seedRandom(seed);
    engine::Scene* scene = LayerGamePlay::scene(1, 1);
    director->replaceScene(scene);
    platform.step(1);
    auto* layer = static_cast<LayerGamePlay*>(scene->getChildren()[0]);
    // Hold the target card so play never starts, and leave only the fruit to be seen.
    layer->holdTargetCard();
    for (engine::Node* child : layer->getChildren())
        child->setVisible(false);
    (layer->*(routine.run))(kTime);
    const int frames = static_cast<int>(momentOf(routine.name) * 60 + 0.5f);
    platform.step(frames - 1);
    director->setRenderer(&gl.renderer());
    platform.step(1);
    director->setRenderer(nullptr);
    if (!gl.capture(out)) {
        error = std::string("could not read back the picture of ") + routine.name;
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string assets, fonts, outFile;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        std::string* value = a == "--assets"  ? &assets
                             : a == "--fonts" ? &fonts
                             : a == "--out"   ? &outFile
                                              : nullptr;
        if (!value) return fail("unknown argument \"" + a + "\"");
        if (i + 1 >= argc) return fail(a + " needs a value");
        *value = argv[++i];
    }
    if (assets.empty() || fonts.empty() || outFile.empty())
        return fail("usage: formation_atlas --assets DIR --fonts DIR --out FILE.png");

    std::string error;
    if (!ag::loadFonts(fonts, error)) return fail("--fonts: " + error);
    engine::setLogLevel(engine::LogLevel::Warning);
    engine::headless::Platform platform(1280, 720);
    engine::Director* director = engine::Director::getInstance();
    director->getOpenGLView()->setDesignResolutionSize(1280, 720,
                                                       engine::ResolutionPolicy::ExactFit);
    engine::setAssetRoot(assets);
    AAAUserDefaultManager::reloadForTests(std::make_unique<engine::MemoryKeyValueBackend>());
    if (!loadGameSheets()) return fail("--assets: the game's sheets did not load from " + assets);
    offscreen::OffscreenRenderer gl;
    if (!gl.open(1280, 720, error)) return fail(error);
    director->setRenderer(nullptr);

    std::vector<const LaunchRoutine*> formations;
    for (const LaunchRoutine& r : launchRoutines()) {
        if (isFormation(r.name)) formations.push_back(&r);
    }
    const int cellW = 1280 / kShrink, cellH = 720 / kShrink;
    const int rows = (static_cast<int>(formations.size()) + kColumns - 1) / kColumns;
    ag::Canvas sheet(kGap + kColumns * (cellW + kGap), kHead + rows * (cellH + kLabel + kGap));
    sheet.clear(ag::hex(0x20242c));
    sheet.fill(ag::fieldShapeAtBaseline(
                   ag::fonts().bold.line("Juice Storm formations, launched with t = 2", 24),
                   ag::V2(kGap + 4, 31)),
               ag::hex(0xffffff));
    for (std::size_t i = 0; i < formations.size(); ++i) {
        engine::Image picture;
        if (!drawFormation(*formations[i], static_cast<long>(i) + 1, platform, gl, picture, error))
            return fail(error);
        const int x = kGap + static_cast<int>(i % kColumns) * (cellW + kGap);
        const int y = kHead + static_cast<int>(i / kColumns) * (cellH + kLabel + kGap);
        sheet.fill(ag::rect(ag::V2(x + cellW * 0.5f, y + cellH * 0.5f),
                            ag::V2(cellW * 0.5f, cellH * 0.5f)),
                   ag::hex(0x3a4150));
        sheet.draw(ag::Canvas::fromImage(picture).downscaled(kShrink),
                   ag::V2(x + cellW * 0.5f, y + cellH * 0.5f));
        const auto text = [&](const std::string& words, float px, ag::V2 at, uint32_t colour) {
            ag::Field f = ag::fonts().sans.line(words, px, 0, 3);
            const float w = f.ink.x1 - f.ink.x0;
            sheet.fill(ag::fieldShape(f, at, w > cellW - 4 ? (cellW - 4) / w : 1.0f),
                       ag::hex(colour));
        };
        text(formations[i]->name, 13, ag::V2(x + cellW * 0.5f, y + cellH + kLabel * 0.5f),
             0xe8ecf2);
        char moment[32];
        std::snprintf(moment, sizeof moment, "%.2f s", momentOf(formations[i]->name));
        text(moment, 11, ag::V2(x + cellW - 24.0f, y + 10.0f), 0x9aa3b5);
    }
    if (!engine::writePng(outFile, sheet.toImage(), error)) return fail("--out: " + error);
    std::printf("formation_atlas: %zu formations in %s\n", formations.size(), outFile.c_str());
    return 0;
}
