// The busiest gameplay frame drawn through the GLES 2 renderer on an offscreen EGL context, with
// the generated assets: 100 fruit in flight, about 20 cut effects running and a trail; and a real
// minute of level 40 with its formations in flight and a finger cutting through them. Reports the
// main thread's CPU time for the update and for the draw submission separately, and the draw
// calls per frame. (Mesa's software driver rasterises on worker threads; their time is not ours.)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>

#include "engine/action_manager.h"
#include "engine/autorelease_pool.h"
#include "engine/director.h"
#include "engine/glview.h"
#include "engine/key_value_store.h"
#include "engine/layer.h"
#include "engine/particle_system.h"
#include "engine/random.h"
#include "engine/scheduler.h"
#include "engine/texture_cache.h"
#include "engine_headless/headless.h"
#include "gameplay/LayerGamePlay.h"
#include "gameplay/SpriteFruit.h"
#include "offscreen_renderer.h"
#include "services/AAAUserDefaultManager.h"
#include "services/GameAssets.h"
#include "support/layer_gameplay_test_access.h"
#include "sweeping_finger.h"

using engine::Vec2;

namespace {

double threadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The headless platform with the generated sheets loaded and an offscreen GL renderer; false
// (and the benchmark skipped) when either is missing.
bool openDrawnGame(benchmark::State& state, offscreen::OffscreenRenderer& gl) {
    engine::TextureCache::getInstance().setDecodeOnLoad(true);
    engine::Director::getInstance()->getOpenGLView()->setDesignResolutionSize(
        1280, 720, engine::ResolutionPolicy::ExactFit);
    engine::setAssetRoot(JS_ASSET_DIR);
    AAAUserDefaultManager::reloadForTests(std::make_unique<engine::MemoryKeyValueBackend>());
    if (!loadGameSheets()) {
        state.SkipWithError("the generated assets did not load");
        return false;
    }
    std::string error;
    if (!gl.open(1280, 720, error)) {
        state.SkipWithError(error.c_str());
        return false;
    }
    return true;
}

// One frame stepped and drawn, its update and its draw submission timed apart.
struct TimedFrames {
    double update = 0, draw = 0, worstUpdate = 0, worstDraw = 0;
    std::size_t calls = 0;
    void frame(benchmark::State& state, engine::Scene* scene, engine::Renderer& renderer) {
        engine::Director* director = engine::Director::getInstance();
        const double t0 = threadSeconds();
        director->getActionManager()->update(1.0f / 60.0f);
        director->getScheduler()->update(1.0f / 60.0f);
        const double t1 = threadSeconds();
        renderer.beginFrame();
        scene->visit(renderer, engine::AffineTransform::identity());
        renderer.endFrame();
        const double t2 = threadSeconds();
        update += t1 - t0;
        draw += t2 - t1;
        worstUpdate = std::max(worstUpdate, t1 - t0);
        worstDraw = std::max(worstDraw, t2 - t1);
        calls = renderer.drawCalls();
        state.SetIterationTime(t2 - t0);
    }
    void report(benchmark::State& state) const {
        const double n = static_cast<double>(state.iterations());
        state.counters["update_ms"] = update / n * 1e3;
        state.counters["draw_ms"] = draw / n * 1e3;
        state.counters["draw_calls"] = static_cast<double>(calls);
    }
};

void BM_BusiestGameplayFrame(benchmark::State& state) {
    engine::headless::Platform platform(1280, 720);
    engine::Director* director = engine::Director::getInstance();
    offscreen::OffscreenRenderer gl;
    if (!openDrawnGame(state, gl)) return;
    engine::seedRandom(99);
    engine::Scene* scene = LayerGamePlay::scene(1, 1);
    director->replaceScene(scene);
    platform.step(70);
    auto* layer = static_cast<LayerGamePlay*>(scene->getChildren()[0]);
    for (int i = 0; i < 100; ++i)
        layer->randomOneFruit(1e6f);
    int cuts = 0;
    const auto cut = [&] {
        engine::Retained<SpriteFruit> f(SpriteFruit::create(1 + cuts % 15));
        layer->createDestorySprite(f, Vec2(100.0f + static_cast<float>((cuts * 53) % 1000), 400));
        ++cuts;
    };
    for (int i = 0; i < 20; ++i)
        cut();
    platform.touchDown(100, 700);
    platform.step(2);

    TimedFrames timed;
    long frame = 0;
    for (auto _ : state) {
        platform.touchMove(100.0f + static_cast<float>((frame * 37) % 1000), 700);
        if (++frame % 7 == 0) cut();
        if (frame % 1200 == 0) {
            // A level holds a few hundred spent bursts at most; clear them now and then.
            std::vector<engine::Node*> spent;
            for (engine::Node* c : layer->getChildren()) {
                auto* p = dynamic_cast<engine::ParticleSystem*>(c);
                if (p && !p->isActive() && p->getParticleCount() == 0) spent.push_back(c);
            }
            for (engine::Node* c : spent)
                layer->removeChild(c, true);
        }
        timed.frame(state, scene, gl.renderer());
    }
    timed.report(state);
    state.counters["nodes"] = static_cast<double>(layer->getChildrenCount());
}
BENCHMARK(BM_BusiestGameplayFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Level 40 from the start of play for a minute, again and again: a formation every 2 s and the
// finger cutting through them. One iteration is one frame; the worst frames are reported too.
void BM_Level40Minute(benchmark::State& state) {
    engine::headless::Platform platform(1280, 720);
    offscreen::OffscreenRenderer gl;
    if (!openDrawnGame(state, gl)) return;
    engine::Scene* scene = nullptr;
    LayerGamePlay* layer = nullptr;
    const auto open = [&] {
        engine::seedRandom(99);
        scene = LayerGamePlay::scene(4, 40);
        engine::Director::getInstance()->replaceScene(scene);
        platform.step(190);  // the target card has gone and play has started
        layer = static_cast<LayerGamePlay*>(scene->getChildren()[0]);
    };
    open();
    TimedFrames timed;
    long frame = 0;
    std::size_t most = 0, nodes = 0;
    for (auto _ : state) {
        sweepFinger(platform, frame);
        timed.frame(state, scene, gl.renderer());
        engine::AutoreleasePool::shared().drain();
        most = std::max(most, inside(layer).fruits.size());
        nodes = std::max(nodes, layer->getChildrenCount());
        if (++frame == 3600) {
            open();
            frame = 0;
        }
    }
    timed.report(state);
    state.counters["worst_update_ms"] = timed.worstUpdate * 1e3;
    state.counters["worst_draw_ms"] = timed.worstDraw * 1e3;
    state.counters["most_fruits"] = static_cast<double>(most);
    state.counters["most_nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_Level40Minute)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(8.0);

}  // namespace

BENCHMARK_MAIN();
