// Ownership across frames and scenes: the autorelease pool, owning handles, and no object left
// behind when a busy scene is replaced.
#include <gtest/gtest.h>

#include "engine/actions.h"
#include "engine/actions_instant.h"
#include "engine/autorelease_pool.h"
#include "engine/retained.h"
#include "support/engine_fixture.h"

using namespace engine;

namespace {

class Busy : public Layer {
public:
    static Busy* create() { return createObject<Busy>(); }
    bool init() override {
        if (!Layer::init()) return false;
        kept_ = Node::create();  // kept beyond the frame without being a child
        for (int i = 0; i < 20; ++i) {
            Node* n = Node::create();
            addChild(n, i % 3);
            n->runAction(RepeatForever::create(Sequence::create(
                {MoveBy::create(0.2f, Vec2(5, 0)), CallFunc::create(this, &Busy::touched)})));
        }
        schedule(&Busy::tick, 0.1f);
        scheduleUpdate();
        return true;
    }
    void tick(float) { addChild(Node::create()); }
    void touched(Node* n) { n->setTag(n->getTag() + 1); }

private:
    Retained<Node> kept_;
};

TEST(Lifetime, AnAutoreleasedObjectLivesUntilThePoolDrains) {
    const long before = Ref::liveObjects();
    Node* n = Node::create();
    EXPECT_EQ(Ref::liveObjects(), before + 1);
    Retained<Node> handle(n);
    AutoreleasePool::shared().drain();
    EXPECT_EQ(n->referenceCount(), 1u);
    handle.reset();
    EXPECT_EQ(Ref::liveObjects(), before);
}

TEST(Lifetime, AHandleSetToItsOwnObjectKeepsIt) {
    Retained<Node> handle(Node::create());
    AutoreleasePool::shared().drain();
    Node* raw = handle.get();
    handle = raw;
    EXPECT_EQ(handle->referenceCount(), 1u);
}

class LifetimeTest : public jstest::EngineTest {};

TEST_F(LifetimeTest, ReplacingABusySceneLeavesNothingBehind) {
    const long baseline = Ref::liveObjects();
    for (int round = 0; round < 3; ++round) {
        Scene* s = Scene::create();
        s->addChild(Busy::create());
        Director::getInstance()->replaceScene(s);
        frames(90);
    }
    Director::getInstance()->replaceScene(Scene::create());
    frames(1);
    // The fixture's first scene has gone too and the new empty scene has come.
    EXPECT_EQ(Ref::liveObjects(), baseline);
}

}  // namespace
