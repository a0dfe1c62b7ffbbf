// The gameplay scene driven headless: set-up by level, the touch lock, swipes that cut, combos,
// stars, removal of finished objects, trails, music and clouds.
#include <gtest/gtest.h>

#include <vector>

#include "data/LevelTable.h"
#include "engine/director.h"
#include "engine/particle_system.h"
#include "engine/scheduler.h"
#include "game_fixture.h"
#include "gameplay/Blade.h"
#include "gameplay/DrawLines.h"
#include "gameplay/LayerGamePlay.h"
#include "gameplay/SpriteFruit.h"
#include "services/AAAUserDefaultManager.h"
#include "support/layer_gameplay_test_access.h"
#include "support/log_expectations.h"
#include "widgets/ProgressView.h"

using engine::Vec2;

namespace {

// Adds nothing to the shared fixture and only gives these cases a suite of their own. Unlike a
// quiet level, the levels opened here run into play, so a case that cuts fruit must first let the
// opening second pass.
class GameplayTest : public jstest::GameTest {};

TEST_F(GameplayTest, TheLevelTableGivesEachLevelItsTargetAndClock) {
    struct Case {
        int level, target, seconds;
    };
    for (const Case& c : std::vector<Case>{
             {1, 86, 42}, {10, 320, 75}, {11, 200, 50}, {24, 400, 50}, {40, 2000, 99}}) {
        LayerGamePlay* layer = openLevel(themeOfLevel(c.level), c.level);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(inside(layer).targetScore, c.target) << "level " << c.level;
        EXPECT_EQ(inside(layer).timeLeft, c.seconds) << "level " << c.level;
    }
    {
        jstest::ExpectLog refused(engine::LogLevel::Error, "level 41, which does not exist");
        EXPECT_EQ(LayerGamePlay::create(1, 41), nullptr) << "there is no level 41";
    }
}

TEST_F(GameplayTest, TouchesInTheFirstSecondAreIgnored) {
    LayerGamePlay* layer = openLevel(1, 1);
    placeFruit(3, Vec2(640, 360));
    frames(30);
    swipe(Vec2(560, 360), Vec2(720, 360));
    EXPECT_EQ(inside(layer).score, 0);
    EXPECT_EQ(inside(layer).blades[0]->getPath()->count(), 0u);
    frames(40);  // past one second
    swipe(Vec2(560, 360), Vec2(720, 360));
    EXPECT_EQ(inside(layer).score, 1);
}

// A circle formation's eight identical fruit, all cut by one stroke in one frame: every cut
// scores, but the cut sound starts twice at most (the second copy quieter), not eight times.
TEST_F(GameplayTest, EightIdenticalCutsInOneFrameStartTheirSoundAtMostTwice) {
    LayerGamePlay* layer = openLevel(1, 1);
    waitForTouches();
    for (int i = 0; i < 8; ++i)
        placeFruit(4, Vec2(200.0f + 120.0f * static_cast<float>(i), 360));
    const int before = countAudio("effect", "sounds/cutsound4.mp3");
    platform_->touchDown(100, 360);
    platform_->touchMove(1180, 360);
    frames(1);
    EXPECT_EQ(inside(layer).score, 8) << "the stroke cut all eight in one frame";
    EXPECT_EQ(countAudio("effect", "sounds/cutsound4.mp3") - before, 2);
    std::vector<float> gains;
    for (const engine::AudioEvent& e : platform_->audio().events())
        if (e.op == "effect" && e.file == "sounds/cutsound4.mp3") gains.push_back(e.gain);
    ASSERT_GE(gains.size(), 2u);
    EXPECT_LT(gains.back(), gains[gains.size() - 2]) << "the second copy is the quieter";
    platform_->touchUp(1180, 360);
}

TEST_F(GameplayTest, ASwipeAcrossAFruitCutsItOnceWithItsEffect) {
    LayerGamePlay* layer = openLevel(1, 1);
    waitForTouches();
    placeFruit(4, Vec2(640, 360));
    const std::size_t childrenBefore = layer->getChildrenCount();
    platform_->touchDown(560, 360);
    frames(1);
    platform_->touchMove(720, 360);
    frames(3);  // the segment stays on the fruit's place for several frames
    EXPECT_EQ(inside(layer).score, 1);
    EXPECT_TRUE(inside(layer).fruits.empty());
    EXPECT_EQ(inside(layer).swipeCuts, 1);
    EXPECT_EQ(static_cast<int>(inside(layer).progressBar->getCurrentProgress()), 1)
        << "1 of 86 is 1 percent";
    // Burst, splash and two halves were added; the fruit went.
    EXPECT_EQ(layer->getChildrenCount(), childrenBefore + 3);
    auto* burst = dynamic_cast<engine::ParticleSystem*>(layer->getChildByTag(CUT_PARTICLE_TAG));
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->getLocalZOrder(), 111);
    int pieces = 0;
    for (engine::Node* child : layer->getChildren()) {
        if (child->getTag() == 4 && child->getLocalZOrder() == 4) ++pieces;
    }
    EXPECT_EQ(pieces, 3) << "the splash and two halves";
    EXPECT_EQ(countAudio("effect", "sounds/cutsound4.mp3"), 1);
    platform_->touchUp(720, 360);
    frames(200);
    pieces = 0;
    for (engine::Node* child : layer->getChildren())
        pieces += child->getTag() == 4 ? 1 : 0;
    EXPECT_EQ(pieces, 0) << "halves and splash remove themselves";
}

TEST_F(GameplayTest, ThreeCutsThenAPauseAwardTheComboAndANewRunLosesIt) {
    LayerGamePlay* layer = openLevel(1, 1);
    waitForTouches();
    for (float x : {400.0f, 640.0f, 880.0f})
        placeFruit(1, Vec2(x, 360));
    platform_->touchDown(300, 360);
    frames(1);
    platform_->touchMove(1000, 360);
    frames(1);
    EXPECT_EQ(inside(layer).score, 3);
    EXPECT_EQ(inside(layer).pendingCombo, 3);
    platform_->touchMove(1002, 361);  // a pause: within 5 units of the anchor
    frames(1);
    EXPECT_EQ(inside(layer).score, 6);
    EXPECT_EQ(inside(layer).pendingCombo, 0);
    platform_->touchUp(1002, 361);
    frames(1);

    for (float x : {400.0f, 640.0f, 880.0f})
        placeFruit(2, Vec2(x, 200));
    swipe(Vec2(300, 200), Vec2(1000, 200));
    EXPECT_EQ(inside(layer).pendingCombo, 3) << "held over the release";
    placeFruit(2, Vec2(640, 500));
    swipe(Vec2(560, 500), Vec2(720, 500));
    EXPECT_EQ(inside(layer).pendingCombo, 0) << "a new run of cuts before a pause loses it";
    EXPECT_EQ(inside(layer).score, 10);
}

TEST_F(GameplayTest, ACutBombScoresAPointAndStaysOnTheLayer) {
    LayerGamePlay* layer = openLevel(1, 3);
    waitForTouches();
    SpriteFruit* bomb = placeFruit(kFruitBomb, Vec2(640, 360));
    swipe(Vec2(560, 360), Vec2(720, 360));
    EXPECT_EQ(inside(layer).score, 1);
    EXPECT_TRUE(inside(layer).fruits.empty());
    EXPECT_EQ(bomb->getParent(), layer);
}

TEST_F(GameplayTest, AFinishedObjectGoesTheNextFrameEvenUnderTheFinger) {
    LayerGamePlay* layer = openLevel(1, 1);
    waitForTouches();
    engine::Retained<SpriteFruit> fruit(placeFruit(5, Vec2(300, 300)));
    fruit->setTag(REMOVE_TAG);
    frames(1);
    EXPECT_TRUE(inside(layer).fruits.empty());
    EXPECT_EQ(fruit->getParent(), nullptr);
}

TEST_F(GameplayTest, TrailsAreTakenInOrderAndTheStrokeExtendsTheOneInUseWhenAllAreBusy) {
    LayerGamePlay* layer = openLevel(1, 1);
    waitForTouches();
    for (int i = 0; i < 3; ++i) {
        platform_->touchDown(100 + 100 * i, 100);
        platform_->touchMove(150 + 100 * i, 160);
        EXPECT_EQ(inside(layer).currentBlade, inside(layer).blades[i].get()) << "stroke " << i;
        if (i < 2) platform_->touchUp(150 + 100 * i, 160);  // the third finger stays down
    }
    const std::size_t before = inside(layer).blades[2]->getPath()->count();
    platform_->touchDown(900, 500, 1);
    EXPECT_EQ(inside(layer).currentBlade, inside(layer).blades[2].get())
        << "no free trail: the one in use stays";
    platform_->touchMove(905, 505, 1);
    EXPECT_GT(inside(layer).blades[2]->getPath()->count(), before);
}

TEST_F(GameplayTest, StarsComeAtTheirScoreWindowsOnLevelOne) {
    LayerGamePlay* layer = openLevel(1, 1);
    struct Step {
        int score, stars;
    };
    const std::vector<Step> steps = {{21, 0}, {22, 1}, {28, 1},  {29, 1},
                                     {57, 1}, {58, 2}, {103, 2}, {104, 3}};
    for (const Step& s : steps) {
        inside(layer).score = s.score;
        frames(1);
        EXPECT_EQ(inside(layer).stars, s.stars) << "at score " << s.score;
    }
    EXPECT_EQ(countAudio("effect", "sounds/starsnd.mp3"), 3);
    frames(30);
    EXPECT_EQ(inside(layer).bigStars[0]->getPosition(), Vec2(149, 685));
    EXPECT_EQ(inside(layer).bigStars[2]->getScale(), 0.6f);
}

TEST_F(GameplayTest, AScoreThatJumpsOverTheFirstWindowNeverEarnsTheFirstStar) {
    LayerGamePlay* layer = openLevel(1, 1);
    inside(layer).score = 21;
    frames(1);
    inside(layer).score = 29;
    frames(30);
    EXPECT_EQ(inside(layer).stars, 0);
    EXPECT_EQ(inside(layer).bigStars[0]->getPosition(), Vec2(149, 793));
}

TEST_F(GameplayTest, MusicFollowsTheLevelRangeAndIsNotRestarted) {
    AAAUserDefaultManager* store = AAAUserDefaultManager::sharedAAAUserDefaultManager();
    struct Step {
        int level;
        const char* started;  // nullptr: no new track
        int playing;
    };
    // The order of the rows matters, as each depends on the track left playing by the one before.
    // Level 12 starts nothing because 11 already began that track. playingMusic is one more than
    // the number in the file name.
    const std::vector<Step> steps = {{11, "sounds/pagebgsound2.mp3", 3},
                                     {12, nullptr, 3},
                                     {21, "sounds/pagebgsound3.mp3", 4},
                                     {40, "sounds/pagebgsound4.mp3", 5},
                                     {1, "sounds/pagebgsound1.mp3", 2}};
    for (const Step& s : steps) {
        // The audio record keeps growing over the loop, so each step compares the count before and
        // after.
        const int before = countAudio("music", "");
        openLevel(themeOfLevel(s.level), s.level);
        EXPECT_EQ(countAudio("music", "") - before, s.started ? 1 : 0) << "level " << s.level;
        if (s.started) {
            EXPECT_EQ(platform_->audio().currentMusic(), s.started);
        }
        EXPECT_EQ(store->playingMusic, s.playing);
    }
    // With music off, opening a level must start no track and must leave playingMusic at 0, so
    // that none is noted as playing.
    store->musicEnabled = false;
    store->playingMusic = 0;
    const int before = countAudio("music", "");
    openLevel(2, 15);
    EXPECT_EQ(countAudio("music", ""), before);
    EXPECT_EQ(store->playingMusic, 0);
}

TEST_F(GameplayTest, TheTargetCardSoundsTwiceAndPlayStartsAfterIt) {
    LayerGamePlay* layer = openLevel(1, 1);
    frames(60 * 3);
    EXPECT_EQ(countAudio("effect", "sounds/targetsnd.mp3"), 2);
    EXPECT_EQ(inside(layer).gameState, kGameStarting);
    EXPECT_NE(inside(layer).promptSprite, nullptr);
    frames(10);
    EXPECT_EQ(inside(layer).gameState, kGamePlaying);
    EXPECT_EQ(inside(layer).promptSprite, nullptr);
}

TEST_F(GameplayTest, CloudsDriftOnlyOnEveryThirdLevelFromFour) {
    for (int level = 1; level <= 16; ++level) {
        LayerGamePlay* layer = openLevel(themeOfLevel(level), level);
        // Four seconds reach well past the target card, which is gone after about 190 frames.
        frames(60 * 4);
        int clouds = 0;
        for (engine::Node* child : layer->getChildren())
            clouds += child->getLocalZOrder() == 200 ? 1 : 0;
        // The levels are written out because level 1 would fit the step of three as well, yet has
        // no cloud.
        const bool expected = level == 4 || level == 7 || level == 10 || level == 13 || level == 16;
        EXPECT_EQ(clouds, expected ? 1 : 0) << "level " << level;
    }
}

TEST_F(GameplayTest, TheBestScoreShownIsTheLevelsOwnRecord) {
    AAAUserDefaultManager* store = AAAUserDefaultManager::sharedAAAUserDefaultManager();
    store->saveBestScore(2, 13, 77);
    // Set after the record is saved and before the level is opened, so the record shown has to
    // come from the level and not from this setting.
    store->currentTheme = 1;  // a theme that does not hold level 13
    LayerGamePlay* layer = openLevel(2, 13);
    bool found = false;
    for (engine::Node* child : layer->getChildren()) {
        // The number is found by its type name and judged by its count of digits; the digits
        // themselves are not compared.
        if (std::string(child->typeName()) == "TypedNumber") {
            found = true;
            EXPECT_EQ(child->getChildrenCount(), 2u) << "two digits: 77";
        }
    }
    // Without this check the case would pass when no number is shown at all, since the loop would
    // then test nothing.
    EXPECT_TRUE(found);
}

}  // namespace
