// Which sheets each screen draws, from the built assets, against the lists the screens keep when
// they give up the others: a screen that draws a sheet it gave up would read it from its file
// again, on the main thread, in the middle of its animations.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <set>
#include <string>

#include "GameApplication.h"
#include "engine/director.h"
#include "engine/particle_system.h"
#include "engine/renderer.h"
#include "engine/sprite.h"
#include "engine/sprite_frame_cache.h"
#include "engine/texture.h"
#include "engine/texture_cache.h"
#include "engine_headless/headless.h"
#include "gameplay/LayerGamePlay.h"
#include "gameplay/PauseLayer.h"
#include "menus/LayerHelp.h"
#include "menus/LayerLevelSelect.h"
#include "menus/LayerThemeSelect.h"
#include "menus/LayerWelcome.h"
#include "results/LayerLevelFailed.h"
#include "results/LayerLevelWin.h"
#include "services/GameAssets.h"

namespace {

// Draws nothing; keeps every texture it was asked to draw with.
class TextureRecorder : public engine::NullRenderer {
public:
    void drawSprite(const engine::Sprite& sprite, const engine::AffineTransform& t) override {
        drawn.insert(sprite.getTexture());
        NullRenderer::drawSprite(sprite, t);
    }
    void drawParticles(const engine::ParticleSystem& system,
                       const engine::AffineTransform& t) override {
        drawn.insert(system.getTexture());
        NullRenderer::drawParticles(system, t);
    }
    void drawTriangleStrip(const engine::TriangleStrip& strip,
                           const engine::AffineTransform& t) override {
        drawn.insert(strip.texture);
        NullRenderer::drawTriangleStrip(strip, t);
    }
    void prepareTexture(engine::Texture2D* texture) override {
        prepared.insert(texture);
        released.erase(texture);
    }
    void releaseTexture(engine::Texture2D* texture) override { released.insert(texture); }
    std::set<const engine::Texture2D*> drawn;
    std::set<const engine::Texture2D*> prepared;
    std::set<const engine::Texture2D*> released;
};

struct ScreenCase {
    const char* name;
    ScreenSheets sheets;
    int level;
    std::function<engine::Scene*()> make;
};

void PrintTo(const ScreenCase& screen, std::ostream* out) {
    *out << screen.name;
}

void addPauseMenu(engine::Scene* scene, int theme, int level) {
    if (PauseLayer* pause = PauseLayer::create(theme, level)) scene->addChild(pause, 100);
}

const ScreenCase kScreens[] = {
    {"title", ScreenSheets::TitleAndHelp, 0, [] { return LayerWelcome::scene(); }},
    {"help", ScreenSheets::TitleAndHelp, 0, [] { return LayerHelp::scene(); }},
    {"themes", ScreenSheets::Menus, 0, [] { return LayerThemeSelect::scene(4); }},
    {"levels", ScreenSheets::Menus, 0, [] { return LayerLevelSelect::scene(1); }},
    {"level5", ScreenSheets::Level, 5, [] { return LayerGamePlay::scene(1, 5); }},
    {"level15", ScreenSheets::Level, 15, [] { return LayerGamePlay::scene(2, 15); }},
    {"level35", ScreenSheets::Level, 35,
     [] {
         engine::Scene* scene = LayerGamePlay::scene(4, 35);
         addPauseMenu(scene, 4, 35);
         return scene;
     }},
    {"won", ScreenSheets::Level, 12, [] { return LayerLevelWin::scene(900, 3, 2, 12, 500); }},
    {"failed", ScreenSheets::Level, 33, [] { return LayerLevelFailed::scene(100, 0, 4, 33, 500); }},
};

// The game started on its title screen from the built assets; record() has it draw into
// `recorder` from then on.
class GameOnItsTitle {
public:
    GameOnItsTitle() {
        engine::setAssetRoot(JS_ASSET_DIR);
        GameApplication::setFixedSeed(7);
        GameApplication::setStartLevel(0);  // the title screen
        started = app.run() == 0;
    }
    void record() { engine::Director::getInstance()->setRenderer(&recorder); }
    ~GameOnItsTitle() { engine::Director::getInstance()->setRenderer(nullptr); }

    engine::headless::Platform platform{1280, 720};
    GameApplication app;
    TextureRecorder recorder;
    bool started = false;
};

class ScreenSheetsTest : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(ScreenSheetsTest, AScreenDrawsOnlyTheSheetsItKeeps) {
    const ScreenCase& screen = GetParam();
    GameOnItsTitle game;
    ASSERT_TRUE(game.started);
    game.platform.step(2);
    game.record();
    const TextureRecorder& recorder = game.recorder;
    engine::Director::getInstance()->replaceScene(screen.make());
    game.platform.step(600);  // ten seconds: the screen's animations, a level's first waves

    std::set<std::string> kept;
    for (const std::string& plist : sheetsDrawnBy(screen.sheets, screen.level))
        kept.insert(plist);
    int sheetsDrawn = 0;
    for (const std::string& plist : launchSheets()) {
        const engine::Texture2D* texture =
            engine::SpriteFrameCache::getInstance().sheetTexture(plist);
        ASSERT_NE(texture, nullptr) << plist;
        if (!recorder.drawn.count(texture)) continue;
        ++sheetsDrawn;
        EXPECT_TRUE(kept.count(plist)) << screen.name << " draws " << plist << " but gives it up";
    }
    // The result screens draw everything from their one sheet; every screen draws something.
    EXPECT_GT(sheetsDrawn, 0) << screen.name;
}

// The play button's slice plays for a second before the page turns to the theme choice: the
// sheets that screen draws are read meanwhile, off the main thread where the renderer can.
TEST(ScreenSheets, ThePlayButtonHasTheThemeChoicesSheetsReadDuringItsSlice) {
    GameOnItsTitle game;
    ASSERT_TRUE(game.started);
    game.record();
    game.platform.step(120);
    auto* title = dynamic_cast<LayerWelcome*>(
        engine::Director::getInstance()->getRunningScene()->getChildren().at(0));
    ASSERT_NE(title, nullptr);
    title->playAction(nullptr);
    std::set<const engine::Texture2D*> expected;
    for (const std::string& plist : sheetsDrawnBy(ScreenSheets::Menus))
        expected.insert(engine::SpriteFrameCache::getInstance().sheetTexture(plist));
    EXPECT_EQ(game.recorder.prepared, expected);
}

// A level button turns the page at once, so the level choice reads its levels' background sheet
// while it is shown, and keeps it once its own page has turned.
TEST(ScreenSheets, TheLevelChoiceReadsItsLevelsBackgroundAhead) {
    GameOnItsTitle game;
    ASSERT_TRUE(game.started);
    game.record();
    for (const int theme : {2, 3}) {
        game.recorder.prepared.clear();
        engine::Director::getInstance()->replaceScene(LayerLevelSelect::scene(theme));
        game.platform.step(2);
        const char* background = theme == 2 ? "ktgamebg.plist" : "ktscenes.plist";
        const engine::Texture2D* sheet =
            engine::SpriteFrameCache::getInstance().sheetTexture(background);
        EXPECT_TRUE(game.recorder.prepared.count(sheet)) << "theme " << theme;
        EXPECT_FALSE(game.recorder.released.count(sheet)) << "theme " << theme;
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenSheetsTest, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<ScreenCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
