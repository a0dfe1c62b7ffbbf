// The end of a level: the clock with its sounds and the result by score, the time bonus, the
// bomb's explosion and the failed screen over the play area, the rainbow frenzy and the timers it
// arms again, and the back key by the state of the level.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Screens.h"
#include "data/LevelTable.h"
#include "engine/director.h"
#include "engine/keypad.h"
#include "engine/scheduler.h"
#include "engine/transition.h"
#include "game_fixture.h"
#include "gameplay/ControlLayer.h"
#include "gameplay/LayerGamePlay.h"
#include "gameplay/SpriteFruit.h"
#include "gameplay/launch/LaunchSchedule.h"
#include "results/LayerLevelFailed.h"
#include "results/LayerLevelWin.h"
#include "support/layer_gameplay_test_access.h"
#include "widgets/AAANumber.h"

using engine::Vec2;
using L = LayerGamePlay;

namespace {

class LevelEndTest : public jstest::GameTest {
protected:
    // Opens a level and steps until play has started (the target card gone).
    LayerGamePlay* playLevel(int level) {
        LayerGamePlay* layer = openLevel(themeOfLevel(level), level);
        while (inside(layer).gameState != kGamePlaying)
            frames(1);
        return layer;
    }
    bool armed(void (L::*timer)(float)) const {
        return engine::Director::getInstance()->getScheduler()->isScheduled(
            layer_, engine::toSelector(timer));
    }
    // The result screen the level handed over to (its class and its five numbers), or null.
    struct Shown {
        const char* screen;
        LevelResult result;
    };
    static std::optional<Shown> shownBy(engine::Node* node) {
        if (auto* won = dynamic_cast<LayerLevelWin*>(node))
            return Shown{won->typeName(), won->result};
        if (auto* failed = dynamic_cast<LayerLevelFailed*>(node))
            return Shown{failed->typeName(), failed->result};
        return std::nullopt;
    }
    std::optional<Shown> resultScreen() const {
        engine::Scene* scene = engine::Director::getInstance()->getCurrentScene();
        if (!scene || scene->getChildren().empty()) return std::nullopt;
        return shownBy(scene->getChildren()[0]);
    }
    void cut(int type, const Vec2& at) {
        placeFruit(type, at);
        swipe(Vec2(at.x - 80, at.y), Vec2(at.x + 80, at.y));
    }
    int launchedOfType(int type) const {
        int n = 0;
        for (const auto& f : inside(layer_).fruits)
            n += f->getFruitType() == type ? 1 : 0;
        return n;
    }
};

TEST_F(LevelEndTest, LevelOneTicksAtSixToOneSoundsTimeUpAtZeroAndShowsTheResultASecondLater) {
    LayerGamePlay* layer = playLevel(1);
    std::vector<int> tickedAt;
    int timeUpAt = -1, timeUpFrame = -1, ticks = 0;
    while (!resultScreen()) {
        frames(1);
        if (countAudio("effect", "sounds/timeticksnd.mp3") > ticks) {
            ++ticks;
            tickedAt.push_back(inside(layer).timeLeft);
        }
        if (timeUpAt < 0 && countAudio("effect", "sounds/timeupsnd.mp3") == 1) {
            timeUpAt = inside(layer).timeLeft;
            timeUpFrame = static_cast<int>(platform_->frame());
            EXPECT_EQ(inside(layer).gameState, kGameOver);
            EXPECT_EQ(inside(layer).controlLayer->getPosition(), Vec2(-1000, -1000));
            EXPECT_FALSE(armed(&L::leftTime1));
            EXPECT_FALSE(armed(&L::randomCreateFruits1_10));
        }
        if (inside(layer).timeLeft == 9) {
            EXPECT_EQ(inside(layer).timeDisplay->getPosition(), Vec2(1211, 649));
        }
        ASSERT_LT(platform_->frame(), 60u * 50) << "the level never ended";
    }
    EXPECT_EQ(tickedAt, (std::vector<int>{6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(timeUpAt, 0);
    EXPECT_EQ(static_cast<int>(platform_->frame()) - timeUpFrame, 60) << "the result 1.0 s later";
    EXPECT_NE(
        dynamic_cast<engine::TransitionFade*>(engine::Director::getInstance()->getRunningScene()),
        nullptr);
    const std::optional<Shown> result = resultScreen();
    ASSERT_TRUE(result);
    EXPECT_STREQ(result->screen, "LayerLevelFailed");
    EXPECT_EQ(result->result.level, 1);
    EXPECT_EQ(result->result.targetScore, 86);
    EXPECT_EQ(result->result.theme, 1);
}

TEST_F(LevelEndTest, TheScoreAloneDecidesWonOrFailed) {
    struct Case {
        int score, stars;
        const char* screen;
    };
    // A score that jumps to the target passes the two-star window: won with no star.
    for (const Case& c : std::vector<Case>{
             {85, 2, "LayerLevelFailed"}, {86, 0, "LayerLevelWin"}, {200, 3, "LayerLevelWin"}}) {
        LayerGamePlay* layer = playLevel(1);
        inside(layer).score = c.score;
        inside(layer).timeLeft = 1;
        frames(60 + 60 + 1);
        ASSERT_TRUE(resultScreen().has_value()) << "score " << c.score;
        EXPECT_STREQ(resultScreen()->screen, c.screen) << "score " << c.score;
        EXPECT_EQ(resultScreen()->result.score, c.score);
        EXPECT_EQ(resultScreen()->result.stars, c.stars);
    }
}

TEST_F(LevelEndTest, ATimeBonusAddsFiveSecondsShownAtTheNextTick) {
    struct Case {
        int before, after, shownNext;
    };
    for (const Case& c : std::vector<Case>{{8, 13, 12}, {3, 8, 7}}) {
        LayerGamePlay* layer = playLevel(1);
        inside(layer).timeLeft = c.before + 1;
        frames(60);  // the tick that shows `before`
        ASSERT_EQ(inside(layer).timeLeft, c.before);
        const int ticksBefore = countAudio("effect", "sounds/timeticksnd.mp3");
        const int bonusSounds = countAudio("effect", "sounds/add5ssnd.mp3");
        cut(kFruitTimeBonus, Vec2(640, 360));
        EXPECT_EQ(inside(layer).timeLeft, c.after) << "from " << c.before;
        EXPECT_EQ(countAudio("effect", "sounds/add5ssnd.mp3"), bonusSounds + 1);
        frames(60);
        EXPECT_EQ(inside(layer).timeDisplay->getShownNumber(), c.shownNext) << "from " << c.before;
        EXPECT_EQ(inside(layer).timeDisplay->getPosition(), Vec2(1211, 649)) << "stays shifted";
        frames(60 * 3);
        // From 3 the warning ticks start again at 6; from 8 none has come yet.
        EXPECT_EQ(countAudio("effect", "sounds/timeticksnd.mp3") - ticksBefore,
                  c.before == 3 ? 3 : 0);
    }
}

TEST_F(LevelEndTest, ACutBombShakesExplodesAndLaysTheFailedScreenOverThePlayArea) {
    LayerGamePlay* layer = playLevel(6);
    ASSERT_TRUE(armed(&L::createTimeClick));
    SpriteFruit* bomb = placeFruit(kFruitBomb, Vec2(640, 400));
    const int scoreBefore = inside(layer).score;
    swipe(Vec2(560, 400), Vec2(720, 400));
    EXPECT_EQ(inside(layer).score, scoreBefore + 1) << "the bomb scores its point";
    EXPECT_FALSE(bomb->isVisible());
    EXPECT_EQ(bomb->getParent(), layer);
    EXPECT_EQ(countAudio("effect", "sounds/explode.mp3"), 1);
    EXPECT_NE(layer->getPosition(), Vec2(0, 0)) << "the screen shakes";
    EXPECT_EQ(inside(layer).explosionSprite, nullptr);

    frames(30);  // 0.5 s after the cut
    ASSERT_NE(inside(layer).explosionSprite, nullptr);
    EXPECT_EQ(inside(layer).explosionSprite->getPosition(), Vec2(640 - 30, 400 - 50));
    EXPECT_EQ(inside(layer).explosionSprite->getLocalZOrder(), 30);
    EXPECT_EQ(inside(layer).gameState, kGamePlaying);
    frames(45);
    EXPECT_EQ(layer->getPosition(), Vec2(0, 0)) << "the shake ends where it began";

    frames(50);  // 13 frames of 0.12 s: 1.56 s after the explosion began
    EXPECT_EQ(inside(layer).gameState, kGameOver);
    engine::Node* failed = nullptr;
    for (engine::Node* child : layer->getChildren()) {
        if (const std::optional<Shown> seam = shownBy(child)) {
            failed = child;
            EXPECT_STREQ(seam->screen, "LayerLevelFailed");
            EXPECT_EQ(seam->result.score, scoreBefore + 1);
            EXPECT_EQ(seam->result.level, 6);
        }
    }
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->getLocalZOrder(), 600);
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), layer->getParent())
        << "the scene stays";
    EXPECT_FALSE(armed(&L::leftTime1));
    EXPECT_FALSE(armed(&L::createBomb));
    EXPECT_TRUE(armed(&L::createTimeClick)) << "the time bonus flies on behind the failed screen";
}

TEST_F(LevelEndTest, TheRainbowSetsOffAFrenzyOnlyOnItsLevelsAndTheFrenzyArmsItsTable) {
    struct Case {
        int level;
        bool frenzy;
        bool bombsAfter;
    };
    for (const Case& c :
         std::vector<Case>{{8, true, true}, {11, false, false}, {22, true, false}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        LayerGamePlay* layer = playLevel(c.level);
        const auto pool = patternPool(levelLaunch(c.level)->pool);
        const int cutSounds = countAudio("effect", "sounds/cutsound7.mp3");
        cut(kFruitRainbow, Vec2(640, 360));
        EXPECT_EQ(countAudio("effect", "sounds/cutsound7.mp3"), cutSounds + 1);
        EXPECT_EQ(armed(&L::createFruitCaiHong), c.frenzy);
        EXPECT_EQ(armed(pool), !c.frenzy) << "a frenzy stops the launch timers";
        EXPECT_TRUE(armed(&L::leftTime1)) << "the clock keeps running";
        if (!c.frenzy) continue;

        frames(12);  // the first tick
        ASSERT_NE(inside(layer).rainbowBackdrop, nullptr);
        EXPECT_EQ(inside(layer).rainbowBackdrop->getPosition(), Vec2(640, 300));
        EXPECT_EQ(inside(layer).rainbowBackdrop->getLocalZOrder(), 7);
        int fruit = 0;
        std::set<SpriteFruit*> seen;
        std::vector<engine::Retained<SpriteFruit>> held;  // so no address is reused
        for (int f = 0; f < 60 * 13; ++f) {
            frames(1);
            for (const auto& s : inside(layer).fruits) {
                if (!seen.insert(s.get()).second) continue;
                held.push_back(s);
                fruit += s->getFruitType() <= kFruitLast ? 1 : 0;
            }
        }
        EXPECT_GE(fruit, 100) << "fifty ticks of paired fruit";
        EXPECT_FALSE(armed(&L::createFruitCaiHong));
        EXPECT_EQ(inside(layer).rainbowTicks, 0);
        EXPECT_EQ(inside(layer).rainbowBackdrop, nullptr) << "faded out and removed";
        const FrenzyRearm& rearm = *frenzyRearm(c.level);
        EXPECT_TRUE(armed(patternPool(rearm.pool)));
        EXPECT_EQ(inside(layer).waveSize, rearm.waveSize);
        EXPECT_EQ(armed(&L::createBomb), c.bombsAfter);
        EXPECT_TRUE(armed(&L::randomCHFruit));
    }
}

TEST_F(LevelEndTest, TimeBonusesFlyUnderTheirLimitAndStopAfterTheLevelsCuts) {
    // Level 7 arms the time bonus every 5 s with a limit of 3: two, at about 5 and 10 s.
    LayerGamePlay* layer = playLevel(7);
    std::vector<int> launchedAt;
    std::set<SpriteFruit*> seen;
    std::vector<engine::Retained<SpriteFruit>> held;  // so no address is reused
    const int start = static_cast<int>(platform_->frame());
    for (int f = 0; f < 60 * 30; ++f) {
        frames(1);
        for (const auto& s : inside(layer).fruits) {
            if (s->getFruitType() != kFruitTimeBonus || !seen.insert(s.get()).second) continue;
            held.push_back(s);
            launchedAt.push_back(static_cast<int>(platform_->frame()) - start);
        }
    }
    ASSERT_EQ(launchedAt.size(), 2u);
    EXPECT_NEAR(launchedAt[0], 300, 2);
    EXPECT_NEAR(launchedAt[1], 600, 2);

    // The level's own count of cuts stops the timer: the third on level 6, the seventh from 17.
    struct Case {
        int level, cuts;
    };
    for (const Case& c : std::vector<Case>{{6, 3}, {7, 4}, {8, 5}, {17, 7}}) {
        LayerGamePlay* l = playLevel(c.level);
        l->schedule(&L::createTimeClick, 5.0f);
        for (int i = 1; i <= c.cuts; ++i) {
            EXPECT_TRUE(armed(&L::createTimeClick)) << "level " << c.level << " cut " << i;
            cut(kFruitTimeBonus, Vec2(640, 360));
        }
        EXPECT_FALSE(armed(&L::createTimeClick)) << "level " << c.level;
    }
}

TEST_F(LevelEndTest, BombsFlyWithTheirFuseAndALandingStopsTheLatestFuse) {
    LayerGamePlay* layer = playLevel(3);
    const auto bombs = launch("createBomb", 0);
    ASSERT_EQ(bombs.size(), 1u);
    EXPECT_EQ(bombs[0]->getTag(), kFruitBomb);
    EXPECT_EQ(bombs[0]->getPosition().y, -80);
    ASSERT_EQ(countAudio("effect", "sounds/bombsound.mp3"), 1);
    const uint32_t fuse = inside(layer).bombSoundId;
    EXPECT_NE(fuse, 0u);
    frames(121);
    EXPECT_EQ(bombs[0]->getParent(), nullptr) << "landed and removed";
    bool stopped = false;
    for (const auto& e : platform_->audio().events())
        stopped = stopped || (e.op == "stopEffect" && e.id == fuse);
    EXPECT_TRUE(stopped);
}

}  // namespace
