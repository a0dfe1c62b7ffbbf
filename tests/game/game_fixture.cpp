#include "game_fixture.h"

#include "scratch_assets.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/autorelease_pool.h"
#include "engine/director.h"
#include "engine/formats/image.h"
#include "engine/glview.h"
#include "engine/key_value_store.h"
#include "engine/layer.h"
#include "engine/particle_system.h"
#include "engine/random.h"
#include "engine/sprite_frame_cache.h"
#include "engine/texture.h"
#include "engine/texture_cache.h"
#include "gameplay/LayerGamePlay.h"
#include "gameplay/SpriteFruit.h"
#include "gameplay/launch/LayerGamePlayRoutines.h"
#include "services/AAAUserDefaultManager.h"
#include "services/GameAssets.h"
#include "support/encoders.h"
#include "support/layer_gameplay_test_access.h"

using engine::Size;
using engine::Vec2;

namespace jstest {

// The old level is saved before it is changed, and the old sink is what installing the new one
// returns. The new sink holds a pointer to this object, which is why copying is deleted. Captures
// that overlap must end in reverse order, or an older sink is put back too early.
LogCapture::LogCapture() : level_(engine::logLevel()) {
    engine::setLogLevel(engine::LogLevel::Debug);
    previous_ = engine::setLogSink(
        [this](engine::LogLevel, const std::string& line) { lines.push_back(line); });
}

// The sink is put back while lines still exists, so no later message can reach a destroyed vector.
LogCapture::~LogCapture() {
    engine::setLogSink(previous_);
    engine::setLogLevel(level_);
}

// Drawing moves the generator on, so it is seeded a second time to make the game's next draw the
// first one in the list. That holds as long as nothing else draws in between.
std::vector<long> seedAndPeek(long seed, int n) {
    engine::seedRandom(seed);
    std::vector<long> draws;
    for (int i = 0; i < n; ++i)
        draws.push_back(engine::nextRandom());
    engine::seedRandom(seed);
    return draws;
}

// Dividing by 2^31 gives a fraction from 0 up to but not including 1, so the result is 1 to 15:
// draw 0 gives 1, 2^30 gives 1 + floor(7.5) = 8, and 2^31 - 1 gives 15. The division is done in
// double because a float would round that last draw up to 2^31 and give 16.
int typeOfDraw(long draw) {
    return 1 + static_cast<int>(15 * (static_cast<double>(draw) / 2147483648.0));
}

void GameTest::SetUp() {
    // mkdtemp replaces the six X in place, so this has to be a writable array and not a pointer to
    // a literal.
    char folder[] = "/tmp/juicestorm-game-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    assetDir_ = folder;
    std::string error;
    ASSERT_TRUE(writeScratchAssets(assetDir_, error)) << error;

    platform_ = std::make_unique<engine::headless::Platform>(1280, 720);
    // The design size equals the platform's size, so the two scales are 1 and touch positions can
    // be given in the same units as node positions.
    engine::Director::getInstance()->getOpenGLView()->setDesignResolutionSize(
        1280, 720, engine::ResolutionPolicy::ExactFit);
    engine::setAssetRoot(assetDir_);
    // Textures and frames cached by an earlier test go first. Clearing after registerScratchFrames
    // would throw away the frames just registered.
    engine::TextureCache::getInstance().removeAllTextures();
    engine::SpriteFrameCache::getInstance().removeAll();
    registerScratchFrames();
    // The in-memory backend starts empty, so one test's settings cannot reach the next.
    AAAUserDefaultManager::reloadForTests(std::make_unique<engine::MemoryKeyValueBackend>());
    // Both sequences start from a fixed point, and they do so last, so that nothing earlier in
    // set-up can shift the draws a test sees. Particles have a sequence of their own, hence the
    // second call.
    engine::seedRandom(1234);
    engine::ParticleSystem::restartRandomSequence();
}

// layer_ does not own its layer, so it is cleared before the platform goes. The caches are emptied
// next, and the pool is drained after them to let go of objects that were waiting for release. A
// folder that cannot be removed is reported without failing the test.
void GameTest::TearDown() {
    layer_ = nullptr;
    platform_.reset();
    engine::SpriteFrameCache::getInstance().removeAll();
    engine::TextureCache::getInstance().removeAllTextures();
    engine::AutoreleasePool::shared().drain();
    std::string command = "rm -rf '" + assetDir_ + "'";
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "could not remove %s\n", assetDir_.c_str());
}

// The frame after replaceScene lets the new scene start running, so one frame of the level has
// already passed on return. The gameplay layer is taken to be the scene's first child, with no
// check of its type; a scene without children gives null.
LayerGamePlay* GameTest::openLevel(int theme, int level) {
    engine::Scene* scene = LayerGamePlay::scene(theme, level);
    engine::Director::getInstance()->replaceScene(scene);
    frames(1);
    layer_ = scene->getChildren().empty() ? nullptr
                                          : static_cast<LayerGamePlay*>(scene->getChildren()[0]);
    return layer_;
}

LayerGamePlay* GameTest::openQuietLevel(int theme, int level) {
    LayerGamePlay* layer = openLevel(theme, level);
    if (layer) layer->holdTargetCard();
    return layer;
}

// At 60 frames a second this is the full second and one frame more, so the switch has taken effect
// on return.
void GameTest::waitForTouches() {
    frames(61);
}

// Each event gets a frame of its own, so the game handles it before the next arrives. Three frames
// pass in all, and anything in flight moves on meanwhile.
void GameTest::swipe(const Vec2& from, const Vec2& to) {
    platform_->touchDown(from.x, from.y);
    frames(1);
    platform_->touchMove(to.x, to.y);
    frames(1);
    platform_->touchUp(to.x, to.y);
    frames(1);
}

SpriteFruit* GameTest::placeFruit(int type, const Vec2& at) {
    SpriteFruit* fruit = SpriteFruit::create(type);
    fruit->setPosition(at);
    layer_->addChild(fruit, 10);
    inside(layer_).fruits.emplace_back(fruit);
    return fruit;
}

::testing::AssertionResult near(const Vec2& actual, const Vec2& expected, float tolerance) {
    // The limits are inclusive and apply to each axis alone, so a point off by the full tolerance
    // on both still passes. A NaN coordinate fails, since every comparison with it is false.
    if (std::fabs(actual.x - expected.x) <= tolerance &&
        std::fabs(actual.y - expected.y) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ") is not ("
                                         << expected.x << ", " << expected.y << ")";
}

std::vector<engine::Retained<SpriteFruit>> GameTest::launch(const std::string& routine, float t) {
    const LaunchRoutine* r = findLaunchRoutine(routine);
    EXPECT_NE(r, nullptr) << "no launch routine " << routine;
    if (!r || !layer_) return {};
    const std::size_t before = inside(layer_).fruits.size();
    (layer_->*(r->run))(t);
    return {inside(layer_).fruits.begin() + static_cast<long>(before), inside(layer_).fruits.end()};
}

int GameTest::countAudio(const std::string& op, const std::string& file) const {
    int n = 0;
    // An empty file name matches any file, so the operation alone is counted.
    for (const auto& e : platform_->audio().events()) {
        if (e.op == op && (file.empty() || e.file == file)) ++n;
    }
    return n;
}

// Call this after set-up, which makes the folder the pictures go to, and before opening a menu
// screen.
void GameTest::addMenuAssets() {
    // The six sheets count as loaded (their frames are registered below), so the title
    // screen's loading finds nothing to read.
    engine::SheetData none;
    // The data holds no frames, just a texture path; adding it under each sheet's name is what
    // marks that sheet as loaded.
    none.texturePath = engine::assetPath("exit/bgbg.png");
    for (const std::string& sheet : launchSheets())
        engine::SpriteFrameCache::getInstance().addSpriteFramesWithData(sheet, none);
    // One small texture serves all the frames. Most of their rectangles reach past its 64 x 64
    // pixels, which does not matter here, because the frames are there for their names and sizes.
    engine::Texture2D* atlas = engine::Texture2D::createWithImage(jstest::solidImage(64, 64), "");
    auto frame = [&](const std::string& name, float w, float h) {
        engine::SpriteFrameCache::getInstance().addSpriteFrame(
            engine::SpriteFrame::create(atlas, engine::Rect(0, 0, w, h)), name);
    };
    for (const char* name : {"ktwelcomebg.png", "ktlevel_bg.png", "help_bg.png"})
        frame(name, 1280, 720);
    for (int n = 1; n <= 14; ++n)
        frame("kttitleslice" + std::to_string(n) + ".png", 500, 200);
    for (const char* name : {"ktplaybtn.png", "kthelpbtn.png", "ktmorebtn.png"})
        frame(name, 200, 200);
    for (const char* name : {"ktxigua.png", "ktjuzi.png", "ktpinguo.png", "ktbackbtnfruit.png",
                             "levelfruit.png", "levelfruit_lock.png"})
        frame(name, 100, 100);
    for (const char* name : {"ktbackbtn.png", "slevelbtn.png", "slevelbtn_lock.png"})
        frame(name, 120, 120);
    for (int t = 1; t <= 4; ++t) {
        frame("ktblevel" + std::to_string(t) + ".png", 524, 308);
        frame("ktblevel" + std::to_string(t) + "_lock.png", 524, 308);
    }
    for (const char* name : {"ktfruitscene.png", "ktselectlevel.png"})
        frame(name, 600, 100);
    for (const char* name : {"ktzuobtn1.png", "ktzuobtn2.png", "ktyoubtn1.png", "ktyoubtn2.png",
                             "ktpoint1.png", "ktpoint2.png"})
        frame(name, 80, 100);
    for (int s = 0; s <= 3; ++s)
        frame("ktstar" + std::to_string(s) + ".png", 120, 40);

    struct Picture {
        std::string name;
        int w, h;
    };
    // These are written as files instead of being registered as frames, each at a fixed size so
    // that layouts can be checked against known numbers. With the ten icon and description pairs
    // added below there are 35.
    std::vector<Picture> pictures = {
        {"exit/bgbg.png", 800, 480},          {"exit/promptbg.png", 700, 420},
        {"exit/exittitle.png", 440, 80},      {"exit/exitcancelbtn1.png", 180, 60},
        {"exit/exitcancelbtn2.png", 180, 60}, {"exit/exitgamebtn1.png", 180, 60},
        {"exit/exitgamebtn2.png", 180, 60},   {"exit/exitmorebtn1.png", 200, 60},
        {"exit/exitmorebtn2.png", 200, 60},   {"exit/topmenubg.png", 800, 80},
        {"exit/closebtn1.png", 60, 60},       {"exit/closebtn2.png", 60, 60},
        {"exit/moregamesbtn1.png", 760, 76},  {"exit/moregamesbtn2.png", 760, 76},
        {"exit/buttonbg.png", 800, 80}};
    for (int n = 1; n <= 10; ++n) {
        pictures.push_back({"exit/icon" + std::to_string(n) + ".png", 64, 64});
        pictures.push_back({"exit/desc" + std::to_string(n) + ".png", 500, 60});
    }
    std::string error;
    for (const Picture& p : pictures)
        ASSERT_TRUE(engine::writePng(assetDir_ + "/" + p.name, jstest::solidImage(p.w, p.h), error))
            << error;
    // writePng cannot make this one, so the encoded bytes are written directly.
    const std::vector<uint8_t> jpeg = jstest::jpegOf(jstest::solidImage(600, 300));
    FILE* f = std::fopen((assetDir_ + "/exit/bgbgbg.jpg").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(jpeg.data(), 1, jpeg.size(), f);
    std::fclose(f);
}

}  // namespace jstest
