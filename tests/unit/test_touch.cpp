// Touch dispatch: targeted handlers by priority with swallowing, all-at-once handlers with the
// rest, claimed touches following their handler, and handlers that change the list mid-dispatch.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/engine_fixture.h"

using namespace engine;

namespace {

// Records each callback as a line of text in a log shared with the test, so one vector shows the
// order across several handlers. The log is borrowed and must outlive the handler.
class Handler : public Layer {
public:
    static Handler* create(std::vector<std::string>* log, std::string name, bool claims) {
        Handler* h = createObject<Handler>();
        h->log_ = log;
        h->name_ = std::move(name);
        h->claims_ = claims;
        return h;
    }
    // The entry is logged before removeOnBegin acts, so a handler's own call shows up even when it
    // changes the list. The returned claims_ tells the dispatcher whether this handler takes the
    // touch.
    bool onTouchBegan(Touch* t, Event*) override {
        log_->push_back(name_ + " began " + std::to_string(t->getId()));
        if (removeOnBegin) removeOnBegin->removeFromParent();
        return claims_;
    }
    void onTouchMoved(Touch*, Event*) override { log_->push_back(name_ + " moved"); }
    // Coordinates are cut to whole numbers, which keeps the expected strings free of decimals.
    void onTouchEnded(Touch* t, Event*) override {
        const Vec2 p = t->getLocation();
        log_->push_back(name_ + " ended at " + std::to_string(int(p.x)) + "," +
                        std::to_string(int(p.y)));
    }
    void onTouchesBegan(const std::vector<Touch*>& set, Event*) override {
        log_->push_back(name_ + " set began " + std::to_string(set.size()));
    }
    // Logs previous and current x of the first touch, so the set must not be empty. A finger going
    // from 100 to 130 gives "100->130".
    void onTouchesMoved(const std::vector<Touch*>& set, Event*) override {
        const Vec2 p = set[0]->getLocation(), q = set[0]->getPreviousLocation();
        log_->push_back(name_ + " set moved " + std::to_string(int(q.x)) + "->" +
                        std::to_string(int(p.x)));
    }
    Node* removeOnBegin = nullptr;

private:
    std::vector<std::string>* log_ = nullptr;
    std::string name_;
    bool claims_ = false;
};

class TouchTest : public jstest::EngineTest {
protected:
    // Handlers join the scene in the order of these calls, and the equal-priority test depends on
    // that order.
    Handler* targeted(const std::string& name, int priority, bool swallows, bool claims) {
        Handler* h = Handler::create(&log_, name, claims);
        h->setTouchMode(TouchMode::OneByOne);
        h->setTouchPriority(priority);
        h->setSwallowsTouches(swallows);
        h->setTouchEnabled(true);
        scene_->addChild(h);
        return h;
    }
    // Sets no touch mode, so the layer keeps its default and gets the set callbacks. The false
    // claim has no effect there, since those callbacks return nothing.
    Handler* allAtOnce(const std::string& name) {
        Handler* h = Handler::create(&log_, name, false);
        h->setTouchEnabled(true);
        scene_->addChild(h);
        return h;
    }
    std::vector<std::string> log_;
};

// Handlers are created out of priority order on purpose: -99999 runs before -128, and -128 before
// 1. "scroll" claims without swallowing, so "menu" is still asked; "menu" claims and swallows, so
// "list" and "layer" log nothing. Both claimers get the end, again in priority order.
TEST_F(TouchTest, LowerPriorityFirstAndASwallowedTouchGoesNoFurther) {
    allAtOnce("layer");
    targeted("menu", -128, true, true);
    targeted("scroll", -99999, false, true);
    targeted("list", 1, false, true);
    platform_->touchDown(100, 100);
    platform_->touchUp(110, 120);
    EXPECT_EQ(log_, (std::vector<std::string>{"scroll began 0", "menu began 0",
                                              "scroll ended at 110,120", "menu ended at 110,120"}));
}

// Both menus would claim and swallow, so the single name in the log shows which was asked first.
TEST_F(TouchTest, AmongEqualPrioritiesTheNewestHandlerClaimsFirst) {
    targeted("screen menu", -128, true, true);
    targeted("overlay menu", -128, true, true);
    platform_->touchDown(100, 100);
    platform_->touchUp(100, 100);
    EXPECT_EQ(log_,
              (std::vector<std::string>{"overlay menu began 0", "overlay menu ended at 100,100"}));
}

// "menu" has swallowing on but declines the touch, which shows that swallowing needs a claim. The
// log stops at the move because Handler does not override the set-ended callback, though touchUp
// is sent.
TEST_F(TouchTest, AnUnclaimedTouchReachesLaterHandlersAndTheAllAtOnceLayers) {
    allAtOnce("layer");
    targeted("menu", -128, true, false);
    platform_->touchDown(100, 100);
    platform_->touchMove(130, 100);
    platform_->touchUp(130, 100);
    EXPECT_EQ(log_, (std::vector<std::string>{"menu began 0", "layer set began 1",
                                              "layer set moved 100->130"}));
}

TEST_F(TouchTest, OnlyTheClaimingHandlerSeesItsTouchMoveAndEnd) {
    targeted("first", 0, false, false);
    targeted("second", 1, false, true);
    platform_->touchDown(5, 5);
    // No touchUp follows, so this finger is still down when the test ends.
    platform_->touchMove(6, 6);
    EXPECT_EQ(log_, (std::vector<std::string>{"first began 0", "second began 0", "second moved"}));
}

// "a" does not swallow, so "b" would be asked next if it were still in the scene. It is removed
// inside the began call of "a", before its own turn comes.
TEST_F(TouchTest, AHandlerRemovedDuringDispatchIsNotCalledAgain) {
    Handler* a = targeted("a", 0, false, true);
    Handler* b = targeted("b", 1, false, true);
    a->removeOnBegin = b;
    platform_->touchDown(5, 5);
    platform_->touchUp(5, 5);
    EXPECT_EQ(log_, (std::vector<std::string>{"a began 0", "a ended at 5,5"}));
}

TEST_F(TouchTest, TouchesOfADisabledOrDepartedLayerAreNotDelivered) {
    Handler* h = allAtOnce("layer");
    h->setTouchEnabled(false);
    platform_->touchDown(5, 5);
    h->setTouchEnabled(true);
    platform_->touchMove(6, 6);  // began while disabled: not ours
    h->removeFromParent();
    // The first finger was never lifted, so a second id is used to begin a new touch after the
    // removal.
    platform_->touchDown(7, 7, 1);
    EXPECT_TRUE(log_.empty());
}

// A frame may carry thousands of touch ids (a hostile recording, a broken driver): each reaches
// the handlers once, a repeated id in one set begins the finger again, and all of them end.
TEST_F(TouchTest, ASetOfThousandsOfIdsIsDispatchedWhole) {
    targeted("menu", 1, false, false);
    allAtOnce("layer");
    const int count = 3000;
    std::vector<int> ids;
    for (int i = 0; i < count; ++i)
        ids.push_back(100000 + i * 3);
    const int again = ids[5];
    ids.push_back(again);  // the same finger twice in one set
    std::vector<float> xs(ids.size(), 100.0f), ys(ids.size(), 200.0f);
    TouchDispatcher* touches = Director::getInstance()->getTouchDispatcher();
    const int n = static_cast<int>(ids.size());
    const size_t before = touches->activeTouchCount();  // fingers earlier tests left down
    platform_->loop().touches(TouchPhase::Began, n, ids.data(), xs.data(), ys.data());
    EXPECT_EQ(touches->activeTouchCount(), before + size_t(count));
    EXPECT_EQ(std::count(log_.begin(), log_.end(), "menu began " + std::to_string(again)), 2);
    ASSERT_FALSE(log_.empty());
    EXPECT_EQ(log_.back(), "layer set began " + std::to_string(n));
    platform_->loop().touches(TouchPhase::Moved, n, ids.data(), xs.data(), ys.data());
    EXPECT_EQ(log_.back(), "layer set moved 100->100");
    platform_->loop().touches(TouchPhase::Ended, n, ids.data(), xs.data(), ys.data());
    EXPECT_EQ(touches->activeTouchCount(), before);
}

TEST_F(TouchTest, KeysReachEveryLayerWithKeypadOnInOrder) {
    struct KeyLayer : Layer {
        std::vector<std::string>* log = nullptr;
        std::string name;
        void keyBackClicked() override { log->push_back(name + " back"); }
        void keyMenuClicked() override { log->push_back(name + " menu"); }
    };
    auto make = [&](const char* name) {
        auto* l = createObject<KeyLayer>();
        l->log = &log_;
        l->name = name;
        l->setKeypadEnabled(true);
        scene_->addChild(l);
        return l;
    };
    make("welcome");
    KeyLayer* overlay = make("overlay");
    platform_->key(KeyCode::Back);
    // Switched off between the two keys, so the overlay logs the first key but not the second.
    overlay->setKeypadEnabled(false);
    platform_->key(KeyCode::Menu);
    EXPECT_EQ(log_, (std::vector<std::string>{"welcome back", "overlay back", "welcome menu"}));
}

}  // namespace
