// The busiest gameplay frame drawn through the GLES 2 renderer on an offscreen EGL context, with
// the generated assets: 100 fruit in flight, about 20 cut effects running and a trail. Reports the
// main thread's CPU time for the update and for the draw submission separately, and the draw
// calls per frame. (Mesa's software driver rasterises on worker threads; their time is not ours.)
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

#include "AAAUserDefaultManager.h"
#include "GameAssets.h"
#include "LayerGamePlay.h"
#include "SpriteFruit.h"
#include "engine/action_manager.h"
#include "engine/director.h"
#include "engine/glview.h"
#include "engine/key_value_store.h"
#include "engine/layer.h"
#include "engine/particle_system.h"
#include "engine/random.h"
#include "engine/scheduler.h"
#include "engine/texture_cache.h"
#include "engine_headless/headless.h"
#include "offscreen_renderer.h"

using engine::Vec2;

namespace {

double threadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void BM_BusiestGameplayFrame(benchmark::State& state) {
    engine::headless::Platform platform(1280, 720);
    engine::TextureCache::getInstance().setDecodeOnLoad(true);
    engine::Director* director = engine::Director::getInstance();
    director->getOpenGLView()->setDesignResolutionSize(1280, 720,
                                                       engine::ResolutionPolicy::ExactFit);
    engine::setAssetRoot(JS_ASSET_DIR);
    AAAUserDefaultManager::reloadForTests(std::make_unique<engine::MemoryKeyValueBackend>());
    if (!loadGameSheets()) {
        state.SkipWithError("the generated assets did not load");
        return;
    }
    offscreen::OffscreenRenderer gl;
    std::string error;
    if (!gl.open(1280, 720, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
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

    engine::Renderer& renderer = gl.renderer();
    double update = 0, draw = 0;
    long frame = 0;
    std::size_t calls = 0;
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
        calls = renderer.drawCalls();
        state.SetIterationTime(t2 - t0);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["update_ms"] = update / n * 1e3;
    state.counters["draw_ms"] = draw / n * 1e3;
    state.counters["draw_calls"] = static_cast<double>(calls);
    state.counters["nodes"] = static_cast<double>(layer->getChildrenCount());
}
BENCHMARK(BM_BusiestGameplayFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
