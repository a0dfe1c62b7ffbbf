// The auto-player's strokes: the path check against bombs and the pause button, a planned stroke
// around a bomb by its lead-in, and whole games in which its strokes never reach the pause button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameApplication.h"
#include "bot.h"
#include "bot_runs.h"
#include "data/LevelTable.h"
#include "engine/particle_system.h"
#include "engine/texture_cache.h"
#include "engine_headless/headless.h"
#include "gameplay/LayerGamePlay.h"
#include "gameplay/SpriteFruit.h"
#include "state_dump.h"

namespace {

// A bomb standing still at (x, y) with the bomb sprite's box, 124 x 136.
bot::Track bombAt(float x, float y, bool moving = true) {
    return bot::Track{kFruitBomb, x, y, 0, 0, 0, 0, -62, -68, 62, 68, moving, false};
}

TEST(BotPath, EachPartOfAStrokeIsCheckedAgainstBombsAndThePauseButton) {
    const std::vector<recording::Box> pause = {recording::Box{10, 10, 80, 80}};
    struct Case {
        const char* what;
        std::vector<float> xs, ys;
        std::vector<bot::Track> bombs;
        int blocked;  // the first blocked step, -1 for none
    };
    const Case cases[] = {
        {"a clear stroke", {300, 340, 380}, {300, 300, 300}, {bombAt(700, 300)}, -1},
        // The box reaches 68 units below the bomb's centre: a stroke 78 units below it passes
        // within the clearance.
        {"a stroke under the bomb", {460, 500, 540}, {222, 222, 222}, {bombAt(600, 300)}, 2},
        {"the touch down beside the bomb", {680, 720}, {300, 300}, {bombAt(600, 300)}, 0},
        {"a lead-in across the bomb", {480, 690, 720}, {300, 300, 300}, {bombAt(600, 300)}, 1},
        {"a follow-through into the bomb", {400, 440, 530}, {300, 300, 300}, {bombAt(600, 300)}, 2},
        {"a stroke ending on the pause button", {300, 200, 90}, {200, 120, 60}, {}, 2},
        {"a stroke near the pause button", {300, 200, 100}, {200, 120, 95}, {}, 2},
        // Just launched, the bomb has no known motion yet: it may be 16 units further a frame.
        {"a point 32 units above a bomb seen moving", {560}, {400}, {bombAt(600, 300)}, -1},
        {"a point 32 units above a bomb just launched", {560}, {400}, {bombAt(600, 300, false)}, 0},
        {"a fresh bomb far away", {100, 100}, {600, 620}, {bombAt(1000, 100, false)}, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bot::firstBlockedStep(c.xs, c.ys, 1, c.bombs, 20, 1, pause, bot::kButtonMargin),
                  c.blocked)
            << c.what;
    }
}

TEST(BotPath, AMovingBombIsCheckedWhereItWillBeAtEachStep) {
    // The bomb rises 30 units a frame from below the stroke's line: clear at first, in the way
    // by the time the finger passes over it.
    bot::Track rising = bombAt(600, 150);
    rising.vy = 30;
    const std::vector<float> xs = {450, 500, 550, 600, 650}, ys = {300, 300, 300, 300, 300};
    EXPECT_EQ(bot::firstBlockedStep(xs, ys, 0, {rising}, 10, 1, {}, 0), 3);
    EXPECT_EQ(bot::firstBlockedStep(xs, ys, 0, {bombAt(600, 150)}, 10, 1, {}, 0), -1);
}

// A view of a level in play with the given objects and the pause button in its corner.
recording::GameView playing(const std::vector<recording::SeenObject>& objects) {
    recording::GameView v;
    v.scene = "LayerGamePlay";
    v.inLevel = true;
    v.gameState = kGamePlaying;
    v.level = 1;
    v.fruits = objects;
    v.buttons = {recording::Box{0, 0, 90, 90}};
    return v;
}

TEST(BotPath, AStrongPlayerLandsItsStrokeAwayFromABombBesideItsFruit) {
    // A fruit hangs still with a bomb below it, where a run-up from below would land: every point
    // and move of every stroke keeps off the bomb's box.
    const recording::SeenObject fruit{kFruitFirst, 640, 400, -55, -55, 55, 55};
    const recording::SeenObject bomb{kFruitBomb, 640, 250, -62, -68, 62, 68};
    for (long seed = 1; seed <= 20; ++seed) {
        bot::Player player(seed, 1.0);
        std::vector<bot::Touch> touches;
        bool touched = false;
        float lastX = 0, lastY = 0;
        for (int frame = 0; frame < 60; ++frame) {
            touches.clear();
            player.frame(playing({fruit, bomb}), touches);
            for (const bot::Touch& t : touches) {
                if (t.phase != bot::Touch::Phase::Down) {
                    ASSERT_GT(bot::segmentBoxDistance(lastX, lastY, t.x, t.y,
                                                      recording::Box{578, 182, 702, 318}),
                              0)
                        << "seed " << seed << " frame " << frame;
                }
                if (t.phase == bot::Touch::Phase::Down) {
                    touched = true;
                    ASSERT_GT(bot::segmentBoxDistance(t.x, t.y, t.x, t.y,
                                                      recording::Box{578, 182, 702, 318}),
                              0)
                        << "seed " << seed << " frame " << frame;
                }
                lastX = t.x;
                lastY = t.y;
            }
        }
        EXPECT_TRUE(touched) << "seed " << seed << ": the fruit was never struck at";
    }
}

TEST(BotPath, AFrozenPauseMenuIsResumedWithThePauseButton) {
    bot::Player player(1, 0.3);
    recording::GameView v = playing({});
    v.paused = true;
    v.pauseMenu = true;
    std::vector<bot::Touch> touches;
    for (int frame = 0; frame < 200 && touches.empty(); ++frame)
        player.frame(v, touches);
    ASSERT_EQ(touches.size(), 1u);
    EXPECT_EQ(touches[0].phase, bot::Touch::Phase::Down);
    EXPECT_FLOAT_EQ(touches[0].x, 45);
    EXPECT_FLOAT_EQ(touches[0].y, 45);
    touches.clear();
    player.frame(v, touches);
    ASSERT_EQ(touches.size(), 1u);
    EXPECT_EQ(touches[0].phase, bot::Touch::Phase::Up);
}

// Whole games through the real input path: no touch of the bot lands within the pause button's
// margin, no move crosses it, and no pause menu opens.
TEST(BotGames, StrokesNeverReachThePauseButton) {
    engine::setAssetRoot(JS_ASSET_DIR);
    struct Run {
        int level;
        long seed;
        double skill;
    };
    const Run runs[] = {{3, 1, 0.3},  {7, 2, 0.9},  {12, 3, 0.9}, {17, 4, 0.3},
                        {23, 5, 0.9}, {31, 6, 0.9}, {36, 7, 0.3}, {40, 8, 0.9}};
    for (const Run& run : runs) {
        engine::headless::Platform platform(1280, 720);
        engine::ParticleSystem::restartRandomSequence();
        GameApplication app;
        GameApplication::setFixedSeed(run.seed);
        GameApplication::setStartLevel(run.level, 0);
        ASSERT_TRUE(platform.loop().launch(app));
        bot::Player player(run.seed, run.skill);
        std::vector<bot::Touch> touches;
        float lastX = 0, lastY = 0;
        int strokes = 0;
        const long frames = (kLevelSeconds[run.level - 1] + 4) * 60L;
        for (long k = 0; k < frames; ++k) {
            const recording::GameView view = recording::viewGame();
            ASSERT_FALSE(view.pauseMenu) << "level " << run.level << " frame " << k;
            if (view.inLevel && view.gameState == kGameOver) break;
            touches.clear();
            player.frame(view, touches);
            for (const bot::Touch& t : touches) {
                const bool down = t.phase == bot::Touch::Phase::Down;
                if (down) ++strokes;
                for (const recording::Box& b : view.buttons) {
                    ASSERT_GE(bot::segmentBoxDistance(down ? t.x : lastX, down ? t.y : lastY, t.x,
                                                      t.y, b),
                              bot::kButtonMargin)
                        << "level " << run.level << " frame " << k;
                }
                lastX = t.x;
                lastY = t.y;
            }
            sim::deliver(platform, touches);
            platform.step(1);
        }
        EXPECT_GT(strokes, 5) << "level " << run.level;
    }
}

}  // namespace
