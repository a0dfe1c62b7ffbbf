// juicestorm-demo: a headless storm of a few hundred nodes tossed on parabolic jumps while they
// spin, replaced by new ones as they land, for a few simulated seconds. Prints one line a second.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/action_manager.h"
#include "engine/actions.h"
#include "engine/actions_instant.h"
#include "engine/director.h"
#include "engine/glview.h"
#include "engine/layer.h"
#include "engine/random.h"
#include "engine/scheduler.h"
#include "engine/sprite.h"
#include "engine_headless/headless.h"

using namespace engine;

namespace {

// Keeps about 300 nodes in the air. init tosses the first batch, landed takes each one away when
// its actions end, and refill tops the layer up four times a simulated second, so the child count
// dips between refills.
class StormLayer : public Layer {
public:
    static StormLayer* create() { return createObject<StormLayer>(); }
    bool init() override {
        if (!Layer::init()) return false;
        for (int i = 0; i < 300; ++i)
            toss(1.5f + static_cast<float>(nextUniform()));
        schedule(&StormLayer::refill, 0.25f);
        return true;
    }
    // Starts and ends below the bottom edge, at y -80. The jump and the spin share one duration
    // inside the Spawn, so landed, next in the Sequence, runs once both are over.
    void toss(float seconds) {
        Sprite* fruit = Sprite::create();
        fruit->setPosition(static_cast<float>(nextRandom() % 1280), -80);
        addChild(fruit, 10);
        const Vec2 end(static_cast<float>(nextRandom() % 1280), -80);
        fruit->runAction(Sequence::create(
            {Spawn::create({JumpTo::create(seconds, end, 620, 1), RotateBy::create(seconds, 720)}),
             CallFunc::create(this, &StormLayer::landed)}));
    }
    // The count is a running total of landings; it does not drop when refill adds nodes.
    void landed(Node* fruit) {
        ++landed_;
        fruit->removeFromParentAndCleanup(true);
    }
    // The child count is read again after each toss: with 12 landed since the last call, 288
    // children remain and the loop adds 12.
    void refill(float) {
        while (getChildrenCount() < 300)
            toss(1.5f + static_cast<float>(nextUniform()));
    }
    int landedCount() const { return landed_; }

private:
    int landed_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    int seconds = 5;
    for (int i = 1; i < argc; ++i) {
        // With no argument after it, --seconds falls through to the unknown option message.
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            char* end = nullptr;
            // "5x" fails on *end; an empty argument gives 0 and a huge one saturates, so both fail
            // the range check.
            long v = std::strtol(argv[++i], &end, 10);
            if (!end || *end || v < 1 || v > 3600) {
                std::fprintf(stderr,
                             "juicestorm-demo: --seconds wants a whole number from 1 to 3600\n");
                return 2;
            }
            seconds = static_cast<int>(v);
        } else {
            std::fprintf(stderr, "juicestorm-demo: unknown option %s (try --seconds N)\n", argv[i]);
            return 2;
        }
    }
    headless::Platform platform(1280, 720);
    Director* director = Director::getInstance();
    director->getOpenGLView()->setDesignResolutionSize(1280, 720, ResolutionPolicy::ExactFit);
    // Must come before StormLayer::create, whose init already draws the durations and positions of
    // 300 nodes.
    seedRandom(2026);
    Scene* scene = Scene::create();
    StormLayer* storm = StormLayer::create();
    scene->addChild(storm);
    director->runWithScene(scene);
    std::printf("juicestorm-demo: the engine core on the headless platform (no window yet)\n");
    for (int s = 1; s <= seconds; ++s) {
        platform.step(60);
        std::printf("t=%2ds  nodes alive %4zu  actions running %4zu  timers %zu  landed %d\n", s,
                    storm->getChildrenCount(), director->getActionManager()->actionCount(),
                    director->getScheduler()->timerCount(), storm->landedCount());
    }
    return 0;
}
