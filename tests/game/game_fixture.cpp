#include "game_fixture.h"

#include "scratch_assets.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "AAAUserDefaultManager.h"
#include "LayerGamePlay.h"
#include "LayerGamePlayRoutines.h"
#include "PromptSprite.h"
#include "SpriteFruit.h"
#include "engine/autorelease_pool.h"
#include "engine/director.h"
#include "engine/glview.h"
#include "engine/image.h"
#include "engine/key_value_store.h"
#include "engine/layer.h"
#include "engine/particle_system.h"
#include "engine/random.h"
#include "engine/sprite_frame_cache.h"
#include "engine/texture.h"
#include "engine/texture_cache.h"

using engine::Size;
using engine::Vec2;

namespace jstest {

LogCapture::LogCapture() : level_(engine::logLevel()) {
    engine::setLogLevel(engine::LogLevel::Debug);
    previous_ = engine::setLogSink(
        [this](engine::LogLevel, const std::string& line) { lines.push_back(line); });
}

LogCapture::~LogCapture() {
    engine::setLogSink(previous_);
    engine::setLogLevel(level_);
}

std::vector<long> seedAndPeek(long seed, int n) {
    engine::seedRandom(seed);
    std::vector<long> draws;
    for (int i = 0; i < n; ++i)
        draws.push_back(engine::nextRandom());
    engine::seedRandom(seed);
    return draws;
}

int typeOfDraw(long draw) {
    return 1 + static_cast<int>(15 * (static_cast<double>(draw) / 2147483648.0));
}

void GameTest::SetUp() {
    char folder[] = "/tmp/juicestorm-game-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    assetDir_ = folder;
    std::string error;
    ASSERT_TRUE(writeScratchAssets(assetDir_, error)) << error;

    platform_ = std::make_unique<engine::headless::Platform>(1280, 720);
    engine::Director::getInstance()->getOpenGLView()->setDesignResolutionSize(
        1280, 720, engine::ResolutionPolicy::ExactFit);
    engine::setAssetRoot(assetDir_);
    engine::TextureCache::getInstance().removeAllTextures();
    engine::SpriteFrameCache::getInstance().removeAll();
    registerScratchFrames();
    AAAUserDefaultManager::reloadForTests(std::make_unique<engine::MemoryKeyValueBackend>());
    engine::seedRandom(1234);
    engine::ParticleSystem::restartRandomSequence();
}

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
    if (layer && layer->promptSprite) layer->promptSprite->stopAllActions();
    return layer;
}

void GameTest::waitForTouches() {
    frames(61);
}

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
    layer_->fruits.emplace_back(fruit);
    return fruit;
}

::testing::AssertionResult near(const Vec2& actual, const Vec2& expected, float tolerance) {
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
    const std::size_t before = layer_->fruits.size();
    (layer_->*(r->run))(t);
    return {layer_->fruits.begin() + static_cast<long>(before), layer_->fruits.end()};
}

int GameTest::countAudio(const std::string& op, const std::string& file) const {
    int n = 0;
    for (const auto& e : platform_->audio().events()) {
        if (e.op == op && (file.empty() || e.file == file)) ++n;
    }
    return n;
}

}  // namespace jstest
