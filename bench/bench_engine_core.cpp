// One frame of the engine core with N nodes, each running a spawn of a jump and a rotation:
// the scheduler and action cost per node per frame (no drawing).
#include <benchmark/benchmark.h>

#include "engine/action_manager.h"
#include "engine/actions.h"
#include "engine/director.h"
#include "engine/glview.h"
#include "engine/layer.h"
#include "engine/random.h"
#include "engine/scheduler.h"
#include "engine/touch.h"
#include "engine_headless/headless.h"

using namespace engine;

static void BM_FrameOfJumpingNodes(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    headless::Platform platform(1280, 720);
    Director* director = Director::getInstance();
    director->getOpenGLView()->setDesignResolutionSize(1280, 720, ResolutionPolicy::ExactFit);
    seedRandom(7);
    Scene* scene = Scene::create();
    Layer* layer = Layer::create();
    scene->addChild(layer);
    for (int i = 0; i < count; ++i) {
        Node* n = Node::create();
        n->setPosition(static_cast<float>(nextRandom() % 1280), -80);
        layer->addChild(n, 10);
        // Long flights, so that every measured frame steps live actions.
        n->runAction(Spawn::create(
            {JumpTo::create(1e6f, Vec2(static_cast<float>(nextRandom() % 1280), -80), 620, 1),
             RotateBy::create(1e6f, 720)}));
    }
    director->runWithScene(scene);
    platform.step(2);
    ActionManager* actions = director->getActionManager();
    Scheduler* scheduler = director->getScheduler();
    const float dt = 1.0f / 60.0f;
    for (auto _ : state) {
        actions->update(dt);
        scheduler->update(dt);
    }
    state.counters["ns_per_node"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * count,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameOfJumpingNodes)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The whole frame as the sim runs it: actions, scheduler, the visit of the tree, the pool.
static void BM_WholeHeadlessFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    headless::Platform platform(1280, 720);
    Director* director = Director::getInstance();
    director->getOpenGLView()->setDesignResolutionSize(1280, 720, ResolutionPolicy::ExactFit);
    Scene* scene = Scene::create();
    Layer* layer = Layer::create();
    scene->addChild(layer);
    for (int i = 0; i < count; ++i) {
        Node* n = Node::create();
        layer->addChild(n, 10);
        n->runAction(Spawn::create(
            {JumpTo::create(1e6f, Vec2(640, -80), 620, 1), RotateBy::create(1e6f, 720)}));
    }
    director->runWithScene(scene);
    platform.step(2);
    for (auto _ : state)
        director->mainLoop(1.0f / 60.0f);
    state.counters["ns_per_node"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * count,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WholeHeadlessFrame)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// One frame whose touch set carries N ids, down and up, through a targeted handler and an
// all-at-once one: the dispatcher's cost per touch should not grow with N.
class TouchCounter : public Layer {
public:
    static TouchCounter* create() { return createObject<TouchCounter>(); }
    bool onTouchBegan(Touch*, Event*) override { return false; }
    void onTouchesBegan(const std::vector<Touch*>& set, Event*) override { seen += set.size(); }
    void onTouchesEnded(const std::vector<Touch*>& set, Event*) override { seen += set.size(); }
    std::size_t seen = 0;
};

static void BM_TouchSetOfManyIds(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    headless::Platform platform(1280, 720);
    Director* director = Director::getInstance();
    Scene* scene = Scene::create();
    TouchCounter* one = TouchCounter::create();
    one->setTouchMode(TouchMode::OneByOne);
    one->setTouchEnabled(true);
    TouchCounter* all = TouchCounter::create();
    all->setTouchEnabled(true);
    scene->addChild(one);
    scene->addChild(all);
    director->runWithScene(scene);
    platform.step();
    std::vector<int> ids;
    for (int i = 0; i < count; ++i)
        ids.push_back(i * 7 + 3);
    std::vector<float> xs(ids.size(), 100.0f), ys(ids.size(), 200.0f);
    for (auto _ : state) {
        platform.loop().touches(TouchPhase::Began, count, ids.data(), xs.data(), ys.data());
        platform.loop().touches(TouchPhase::Ended, count, ids.data(), xs.data(), ys.data());
    }
    benchmark::DoNotOptimize(all->seen);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_TouchSetOfManyIds)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
