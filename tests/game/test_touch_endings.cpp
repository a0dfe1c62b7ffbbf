// How a stroke ends: a cancelled touch ends it like a lifted finger, the spark shows only for a
// moving finger, and the bursts a cut leaves behind go once their particles have died.
#include <gtest/gtest.h>

#include "game_fixture.h"
#include "gameplay/Blade.h"
#include "gameplay/DrawLines.h"
#include "gameplay/LayerGamePlay.h"
#include "gameplay/SpriteFruit.h"
#include "support/layer_gameplay_test_access.h"

using engine::Vec2;

namespace {

class TouchEndingTest : public jstest::GameTest {};

TEST_F(TouchEndingTest, ACancelledTouchEndsTheStrokeAndLeavesNoLiveBlade) {
    LayerGamePlay* layer = openLevel(1, 1);
    waitForTouches();
    platform_->touchDown(100, 100);
    frames(1);
    platform_->touchMove(200, 100);
    frames(1);
    platform_->touchCancel(200, 100);
    frames(1);
    EXPECT_FALSE(inside(layer).drawLines->isTouching())
        << "the recorder forgets the cancelled touch";
    // A fruit that later crosses the stale segment is not cut with no finger down.
    placeFruit(3, Vec2(150, 100));
    frames(2);
    EXPECT_EQ(inside(layer).score, 0);
    EXPECT_EQ(inside(layer).fruits.size(), 1u);
    // The trail dims and frees as after a lifted finger.
    frames(60);
    EXPECT_LE(inside(layer).blades[0]->getPath()->count(), 3u);
}

TEST_F(TouchEndingTest, TheSparkStaysHiddenUntilEachTouchMoves) {
    LayerGamePlay* layer = openLevel(1, 1);
    waitForTouches();
    swipe(Vec2(100, 100), Vec2(300, 100));
    ASSERT_NE(inside(layer).drawLines->getSpark(), nullptr);
    EXPECT_TRUE(inside(layer).drawLines->getSpark()->isVisible()) << "shown by the move";
    platform_->touchDown(600, 400);
    frames(1);
    EXPECT_FALSE(inside(layer).drawLines->getSpark()->isVisible()) << "a tap shows no spark";
    platform_->touchUp(600, 400);
    frames(1);
    EXPECT_FALSE(inside(layer).drawLines->getSpark()->isVisible());
}

TEST_F(TouchEndingTest, SpentCutBurstsLeaveTheLayer) {
    LayerGamePlay* layer = openLevel(1, 1);
    waitForTouches();
    for (int i = 0; i < 5; ++i) {
        placeFruit(1, Vec2(640, 360));
        swipe(Vec2(560, 360), Vec2(720, 360));
    }
    EXPECT_EQ(inside(layer).score, 5);
    EXPECT_NE(layer->getChildByTag(CUT_PARTICLE_TAG), nullptr) << "a fresh burst is shown";
    frames(120);  // the scratch bursts emit 0.2 s and their particles live 0.5 s
    EXPECT_EQ(layer->getChildByTag(CUT_PARTICLE_TAG), nullptr);
}

}  // namespace
