// The same seed and the same input give the same frames: a busy scene of random jumps, spins and
// timers is run for 600 frames and its state hashed. A change to the hash means behaviour changed;
// the test prints the new value.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "engine/actions.h"
#include "engine/actions_instant.h"
#include "engine/random.h"
#include "support/engine_fixture.h"

using namespace engine;

namespace {

// Keeps nodes coming and going: launch adds six at a time, each is tagged when its flight ends,
// and sweep removes the tagged ones once a second.
class Storm : public Layer {
public:
    static Storm* create() { return createObject<Storm>(); }
    bool init() override {
        if (!Layer::init()) return false;
        schedule(&Storm::launch, 0.25f);
        schedule(&Storm::sweep, 1.0f);
        return true;
    }
    // The time passed in sets the length of the flight and the spin, so a change in timer steps
    // reaches the hash too. With t = 0.25 a flight lasts 2 s and turns 90 degrees. The order of
    // the random draws matters as well: swapping `x` and `endX` would change every later position.
    void launch(float t) {
        for (int i = 0; i < 6; ++i) {
            Node* n = Node::create();
            const float x = static_cast<float>(nextRandom() % 1280);
            n->setPosition(x, -80);
            addChild(n, 10);
            const float endX = static_cast<float>(nextRandom() % 1280);
            n->runAction(Spawn::create({JumpTo::create(t * 8, Vec2(endX, -80), 620, 1 + i % 2),
                                        RotateBy::create(t * 8, 360.0f * t)}));
            n->runAction(
                Sequence::create({DelayTime::create(t * 8), CallFunc::create(this, &Storm::mark)}));
        }
    }
    void mark(Node* n) { n->setTag(123456); }
    void sweep(float) {
        // Collected first and removed afterwards, so the list of children does not change while it
        // is being walked.
        std::vector<Node*> done;
        for (Node* c : getChildren()) {
            if (c->getTag() == 123456) done.push_back(c);
        }
        for (Node* c : done)
            removeChild(c, true);
    }
};

// Folds in a node and then its children by xor and multiply, so the order of siblings counts.
// Positions and angles are rounded to thousandths: 12.3456 goes in as 12346.
uint64_t hashTree(const Node* node, uint64_t h) {
    auto mix = [&](int64_t v) { h = (h ^ static_cast<uint64_t>(v)) * 1099511628211ULL; };
    mix(std::lround(node->getPosition().x * 1000));
    mix(std::lround(node->getPosition().y * 1000));
    mix(std::lround(node->getRotation() * 1000));
    mix(node->getTag());
    mix(node->getLocalZOrder());
    for (const Node* c : node->getChildren())
        h = hashTree(c, h);
    return h;
}

class DeterminismTest : public jstest::EngineTest {};

TEST_F(DeterminismTest, ABusySceneHashesTheSameEveryRun) {
    // Seeded before the scene exists, so that launch draws from the start of the sequence.
    seedRandom(20261223);
    Scene* s = Scene::create();
    s->addChild(Storm::create());
    Director::getInstance()->replaceScene(s);
    frames(600);
    const uint64_t hash = hashTree(s, 1469598103934665603ULL);
    const uint64_t expected = 0x553909aa8958c96dULL;
    if (hash != expected)
        std::printf("busy scene hash: 0x%016llxULL\n", static_cast<unsigned long long>(hash));
    EXPECT_EQ(hash, expected);
}

}  // namespace
