// The running level seen from outside: the view finds the gameplay layer on a scene and shows
// its numbers, its fruit in flight, its pause button and whether the pause menu is open.
#include <gtest/gtest.h>

#include "engine/director.h"
#include "engine/layer.h"
#include "game_fixture.h"
#include "gameplay/ControlLayer.h"
#include "gameplay/LayerGamePlay.h"
#include "gameplay/RunningLevel.h"
#include "gameplay/SpriteFruit.h"
#include "support/layer_gameplay_test_access.h"

namespace {

class RunningLevelTest : public jstest::GameTest {};

TEST_F(RunningLevelTest, NoLevelIsSeenOnASceneWithoutOneOrWithoutAScene) {
    EXPECT_EQ(findRunningLevel(nullptr), nullptr);
    EXPECT_FALSE(viewRunningLevel(nullptr).has_value());
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(engine::Layer::create());
    EXPECT_EQ(findRunningLevel(scene), nullptr);
    EXPECT_FALSE(viewRunningLevel(scene).has_value());
}

TEST_F(RunningLevelTest, TheViewShowsTheLevelsNumbersAndFruit) {
    LayerGamePlay* game = openQuietLevel(2, 7);
    ASSERT_NE(game, nullptr);
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    EXPECT_EQ(findRunningLevel(scene), game);

    inside(game).score = 120;
    inside(game).timeLeft = 33;
    inside(game).pendingCombo = 2;
    SpriteFruit* fruit = placeFruit(4, engine::Vec2(200, 300));
    const std::optional<RunningLevel> view = viewRunningLevel(scene);
    ASSERT_TRUE(view.has_value());
    EXPECT_EQ(view->level, 7);
    EXPECT_EQ(view->theme, 2);
    EXPECT_EQ(view->score, 120);
    EXPECT_EQ(view->timeLeft, 33);
    EXPECT_EQ(view->pendingCombo, 2);
    EXPECT_EQ(view->targetScore, inside(game).targetScore);
    EXPECT_EQ(view->gameState, inside(game).gameState);
    ASSERT_EQ(view->fruits.size(), 1u);
    EXPECT_EQ(view->fruits[0], fruit);
    EXPECT_EQ(view->pauseButton, nullptr) << "no pause button before play starts";
    EXPECT_FALSE(view->pauseMenu);
}

TEST_F(RunningLevelTest, TheViewShowsThePauseButtonInPlayAndThePauseMenuOnceOpen) {
    LayerGamePlay* game = openLevel(1, 1);
    ASSERT_NE(game, nullptr);
    while (inside(game).gameState != kGamePlaying)
        frames(1);
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    ASSERT_NE(inside(game).controlLayer, nullptr);
    std::optional<RunningLevel> view = viewRunningLevel(scene);
    ASSERT_TRUE(view.has_value());
    EXPECT_EQ(view->pauseButton, inside(game).controlLayer->pauseItem);
    EXPECT_FALSE(view->pauseMenu);

    platform_->key(engine::KeyCode::Back);
    frames(1);
    view = viewRunningLevel(scene);
    ASSERT_TRUE(view.has_value());
    EXPECT_TRUE(view->pauseMenu);
}

}  // namespace
