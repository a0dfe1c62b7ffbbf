// The busiest gameplay frame: 100 fruit in flight, 20 cut effects running (bursts, splashes,
// halves) and a trail being drawn, stepped headless: the CPU cost of the update alone. Also a
// real minute of level 40 with its formations in flight and a finger cutting through them, and
// the launch work of the heaviest pool ticks (a 13-fruit letter, an 8-fruit crossing).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "engine/autorelease_pool.h"
#include "engine/director.h"
#include "engine/glview.h"
#include "engine/key_value_store.h"
#include "engine/particle_system.h"
#include "engine/random.h"
#include "engine/sprite_frame_cache.h"
#include "engine/texture_cache.h"
#include "engine_headless/headless.h"
#include "gameplay/LayerGamePlay.h"
#include "gameplay/SpriteFruit.h"
#include "scratch_assets.h"
#include "services/AAAUserDefaultManager.h"
#include "support/layer_gameplay_test_access.h"
#include "sweeping_finger.h"

using engine::Vec2;

namespace {

struct BusyLevel {
    std::unique_ptr<engine::headless::Platform> platform;
    LayerGamePlay* layer = nullptr;
    std::string dir;
    int swipeStep = 0;

    explicit BusyLevel(int level = 1, bool fill = true) {
        char folder[] = "/tmp/juicestorm-bench-XXXXXX";
        dir = mkdtemp(folder);
        std::string error;
        jstest::writeScratchAssets(dir, error);
        platform = std::make_unique<engine::headless::Platform>(1280, 720);
        engine::Director::getInstance()->getOpenGLView()->setDesignResolutionSize(
            1280, 720, engine::ResolutionPolicy::ExactFit);
        engine::setAssetRoot(dir);
        jstest::registerScratchFrames();
        AAAUserDefaultManager::reloadForTests(std::make_unique<engine::MemoryKeyValueBackend>());
        open(level);
        if (!fill) return;
        // 100 fruit on long flights, so they stay in the air while we measure.
        for (int i = 0; i < 100; ++i)
            layer->randomOneFruit(1e6f);
        for (int i = 0; i < 20; ++i)
            addCutEffect();
        platform->touchDown(100, 700);
    }
    void open(int level) {
        engine::seedRandom(99);
        engine::Scene* scene = LayerGamePlay::scene((level + 9) / 10, level);
        engine::Director::getInstance()->replaceScene(scene);
        platform->step(70);  // touches are on
        layer = static_cast<LayerGamePlay*>(scene->getChildren()[0]);
    }
    // A cut effect: a burst, a splash animation and two falling halves. The splash runs 2.5 s,
    // so one every 7 frames keeps about 20 going.
    void addCutEffect() {
        engine::Retained<SpriteFruit> f(SpriteFruit::create(1 + cuts % 15));
        layer->createDestorySprite(f, Vec2(100.0f + static_cast<float>((cuts * 53) % 1000), 400));
        ++cuts;
    }
    // The game leaves finished bursts on the layer until the level ends; a level holds a few
    // hundred at most, so the benchmark clears them now and then instead of growing forever.
    void clearFinishedBursts() {
        std::vector<engine::Node*> done;
        for (engine::Node* c : layer->getChildren()) {
            auto* p = dynamic_cast<engine::ParticleSystem*>(c);
            if (p && !p->isActive() && p->getParticleCount() == 0) done.push_back(c);
        }
        for (engine::Node* c : done)
            layer->removeChild(c, true);
    }
    int cuts = 0;
    ~BusyLevel() {
        platform.reset();
        engine::SpriteFrameCache::getInstance().removeAll();
        engine::TextureCache::getInstance().removeAllTextures();
        std::system(("rm -rf '" + dir + "'").c_str());
    }
    // A finger sweeping back and forth high above the fruit, so the trail keeps being drawn.
    void moveFinger() {
        const float x = 100.0f + static_cast<float>((swipeStep++ * 37) % 1000);
        platform->touchMove(x, 700);
    }
};

void BM_BusiestGameplayFrameUpdate(benchmark::State& state) {
    BusyLevel level;
    engine::Director* director = engine::Director::getInstance();
    long frame = 0;
    for (auto _ : state) {
        level.moveFinger();
        if (++frame % 7 == 0) level.addCutEffect();
        if (frame % 1200 == 0) level.clearFinishedBursts();
        director->mainLoop(1.0f / 60.0f);
    }
    state.counters["fruits"] = static_cast<double>(inside(level.layer).fruits.size());
    state.counters["nodes"] = static_cast<double>(level.layer->getChildrenCount());
}
BENCHMARK(BM_BusiestGameplayFrameUpdate)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// Level 40 played from the start of play for a minute, again and again: its pool launches a
// formation every 2 s and the finger cuts through them. One iteration is one frame.
void BM_Level40MinuteUpdate(benchmark::State& state) {
    BusyLevel level(40, false);
    engine::Director* director = engine::Director::getInstance();
    level.platform->step(120);  // play has started
    long frame = 0;
    std::size_t most = 0;
    for (auto _ : state) {
        sweepFinger(*level.platform, frame);
        director->mainLoop(1.0f / 60.0f);
        most = std::max(most, inside(level.layer).fruits.size());
        if (++frame == 3600) {
            state.PauseTiming();
            level.open(40);
            level.platform->step(120);
            frame = 0;
            state.ResumeTiming();
        }
    }
    state.counters["most_fruits"] = static_cast<double>(most);
    state.counters["score"] = static_cast<double>(inside(level.layer).score);
}
BENCHMARK(BM_Level40MinuteUpdate)->Unit(benchmark::kMicrosecond)->MinTime(4.0);

// The launch work alone of the heaviest pool ticks, on a level whose play never starts: the
// fruit are made, placed and given their actions; they are cleared now and then untimed.
void launchBench(benchmark::State& state, void (LayerGamePlay::*formation)(float)) {
    BusyLevel level(1, false);
    level.layer->holdTargetCard();
    long n = 0;
    for (auto _ : state) {
        (level.layer->*formation)(2.0f);
        if (++n % 64 == 0) {
            state.PauseTiming();
            for (const auto& f : inside(level.layer).fruits)
                level.layer->removeChild(f.get(), true);
            inside(level.layer).fruits.clear();
            engine::AutoreleasePool::shared().drain();
            state.ResumeTiming();
        }
    }
}
void BM_LaunchThirteenFruitLetter(benchmark::State& state) {
    launchBench(state, &LayerGamePlay::WWW);
}
void BM_LaunchEightFruitCrossing(benchmark::State& state) {
    launchBench(state, &LayerGamePlay::randomCreateSevenMovetoZuoYouJiaoChaFruitHJ);
}
BENCHMARK(BM_LaunchThirteenFruitLetter)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LaunchEightFruitCrossing)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
