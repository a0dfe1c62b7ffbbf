// The launch schedule: the per-level rows, the three pattern pools with their index rules and
// formations, and levels played headless, watching which timers launch what and when.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "data/LevelTable.h"
#include "engine/director.h"
#include "engine/scheduler.h"
#include "game_fixture.h"
#include "gameplay/LayerGamePlay.h"
#include "gameplay/SpriteFruit.h"
#include "gameplay/launch/LaunchSchedule.h"
#include "gameplay/launch/LayerGamePlayRoutines.h"
#include "support/layer_gameplay_test_access.h"

using engine::Retained;
using engine::Vec2;

namespace {

// Each pool tick logs its drawn index behind this prefix, and the tests learn the index from there
// alone. If the game's log text changes, poolIndices finds nothing and the tests that count ticks
// fail.
const std::string kPoolLine = "-------------------------rando : ";

// How many fruit each pool's formation launches, by index k.
const std::vector<int> kPool1Fruit = {8, 4, 5, 6, 4, 8, 8, 5, 4, 7, 7, 5, 4, 3, 5, 4, 1, 8, 8, 8};
const std::vector<int> kPool2Fruit = {0, 6, 7, 7, 7, 7, 7, 8, 7, 7, 7, 7, 7, 7, 8, 8, 4, 7, 7};
const std::vector<int> kPool3Fruit = {0,  11, 12, 9,  10, 11, 9, 8, 11, 11, 9, 9, 9, 7, 12,
                                      11, 8,  10, 10, 12, 10, 9, 9, 9,  13, 9, 7, 9, 5};

// Past the end of its table, pool 1 falls back to a formation of 8 and pool 2 to one of 7, while
// pool 3 launches nothing: k = 35 gives 8 in pool 1, k = 25 gives 7 in pool 2 and k = 29 gives 0
// in pool 3. A pool number other than 1 or 2 is read as pool 3.
int fruitOf(int pool, int k) {
    const std::vector<int>& counts = pool == 1   ? kPool1Fruit
                                     : pool == 2 ? kPool2Fruit
                                                 : kPool3Fruit;
    if (pool == 1 && k >= 20) return 8;
    if (pool == 2 && k >= 18) return 7;
    return k >= 0 && k < static_cast<int>(counts.size()) ? counts[k] : 0;
}

std::vector<int> poolIndices(const std::vector<std::string>& lines) {
    std::vector<int> ks;
    for (const std::string& line : lines) {
        if (line.rfind(kPoolLine, 0) == 0) ks.push_back(std::stoi(line.substr(kPoolLine.size())));
    }
    return ks;
}

// A null routine and one that launchRoutineName has no name for both read as "nothing", so a
// missing formation can be written into the case table and compared as text.
const char* nameOf(LaunchMember m) {
    const char* name = m ? launchRoutineName(m) : nullptr;
    return name ? name : "nothing";
}

class LaunchScheduleTest : public jstest::GameTest {};

struct RowCase {
    int level;
    LevelLaunch row;
};

TEST(LaunchScheduleTable, RowsOfTheLevelTable) {
    const std::vector<RowCase> cases = {
        {1, {1, 8, 3, 0, 0, 0, 0, 0, 0}},         {2, {1, 10, 3, 3, 0, 0, 0, 0, 0}},
        {7, {1, 20, 3, 3, 3, 5, 3, 0, 0}},        {11, {2, 8, 2.5f, 2.5f, 0, 0, 0, 0, 0}},
        {13, {2, 16, 2.2f, 2.5f, 6, 0, 0, 0, 0}}, {19, {2, 18, 2.2f, 2.5f, 4, 0, 0, 7, 2}},
        {24, {3, 24, 2, 0, 5, 0, 0, 8, 2}},       {28, {3, 28, 2.5f, 0, 5, 0, 0, 8, 2}},
        {30, {3, 28, 2, 0, 3, 10, 2, 6, 2}},      {33, {1, 20, 3, 0, 4, 10, 2, 6, 2}},
        {36, {2, 18, 2.5f, 0, 4, 10, 2, 8, 2}},   {40, {1, 20, 2, 0, 3, 10, 10, 8, 10}},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        const LevelLaunch* row = levelLaunch(c.level);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->pool, c.row.pool);
        EXPECT_EQ(row->waveSize, c.row.waveSize);
        EXPECT_EQ(row->poolEvery, c.row.poolEvery);
        EXPECT_EQ(row->oneFruitEvery, c.row.oneFruitEvery);
        EXPECT_EQ(row->bombEvery, c.row.bombEvery);
        EXPECT_EQ(row->timeBonusEvery, c.row.timeBonusEvery);
        EXPECT_EQ(row->timeBonusLimit, c.row.timeBonusLimit);
        EXPECT_EQ(row->rainbowEvery, c.row.rainbowEvery);
        EXPECT_EQ(row->rainbowLimit, c.row.rainbowLimit);
    }
    EXPECT_EQ(levelLaunch(0), nullptr);
    EXPECT_EQ(levelLaunch(41), nullptr);
    // Every level draws within what its pool holds.
    for (int level = 1; level <= kLevelCount; ++level) {
        const LevelLaunch& row = *levelLaunch(level);
        // The limits keep each draw inside the pool's own table. Pool 1 draws 0 to waveSize - 1,
        // so a size of 20 reaches index 19; pools 2 and 3 draw 1 to waveSize, so 18 and 28 are
        // themselves the last index.
        EXPECT_LE(row.waveSize, row.pool == 1 ? 20 : row.pool == 2 ? 18 : 28) << level;
        // Levels 31 to 39 go through pools 1 to 3 again, three levels each: 33 gives 2 / 3 + 1 = 1
        // and 36 gives 5 / 3 + 1 = 2. Level 40 would give 4, which is no pool, so it is set to 1.
        // For levels up to 30 this value is not used.
        const int reused = level == 40 ? 1 : (level - 31) / 3 + 1;  // 31-33, 34-36, 37-39, 40
        EXPECT_EQ(row.pool, level <= 30 ? levelRange(level) : reused) << level;
    }
}

struct PoolRowCase {
    int pool, k;
    const char* formation;
};

TEST(LaunchScheduleTable, EachPoolIndexRunsItsFormation) {
    const std::vector<PoolRowCase> cases = {
        {1, -1, "nothing"},
        {1, 0, "createRightAndLeft_Top"},
        {1, 1, "randomCreateFourFruit"},
        {1, 6, "createYuan"},
        {1, 7, "creatLuan5"},
        {1, 11, "createTop5"},
        {1, 16, "randomOneFruit"},
        {1, 17, "createLeftAndRight_Top"},
        {1, 19, "createLeftAndRight"},
        {1, 20, "createRightAndLeft_Top"},
        {1, 35, "createRightAndLeft_Top"},
        {2, 0, "nothing"},
        {2, 1, "randomCreateSixFruitHJ"},
        {2, 4, "randomCreateSevenMovetoFruitHJ"},
        {2, 7, "createYuan"},
        {2, 8, "creatLeftLeft"},
        {2, 9, "randomCreateSevenMovetoZuoXiaDaoShangFruitHJ"},
        {2, 14, "randomCreateSevenMovetoZuoYouJiaoChaFruitHJ"},
        {2, 16, "randomCreateSevenMovetoFourFourChaFruitHJ"},
        {2, 17, "randomCreateSevenMovetoXShangFruitHJ"},
        {2, 18, "randomCreateSevenMovetoZuoShangDaoXiaFruitHJ"},
        {2, 25, "randomCreateSevenMovetoZuoShangDaoXiaFruitHJ"},
        {3, 0, "nothing"},
        {3, 1, "AAA"},
        {3, 6, "FFF"},
        {3, 7, "createYuan"},
        {3, 8, "GGG"},
        {3, 9, "HHH"},
        {3, 23, "VVV"},
        {3, 24, "WWW"},
        {3, 27, "ZZZ"},
        {3, 28, "creatLuan5"},
        {3, 29, "nothing"},
        {4, 1, "nothing"},
    };
    for (const PoolRowCase& c : cases) {
        EXPECT_STREQ(nameOf(poolFormation(c.pool, c.k)), c.formation)
            << "pool " << c.pool << ", k " << c.k;
    }
    EXPECT_STREQ(nameOf(patternPool(1)), "randomCreateFruits1_10");
    EXPECT_STREQ(nameOf(patternPool(2)), "randomCreateFruits10_20");
    EXPECT_STREQ(nameOf(patternPool(3)), "randomCreateFruits20_30");
    EXPECT_EQ(patternPool(0), nullptr);
}

// The pools are gathered from the launch routines' list: every index a pool draws up to its last
// row runs a formation, so a row left out or given a wrong index shows here.
TEST(LaunchScheduleTable, EveryPoolIndexUpToTheLastRowRunsSomething) {
    struct PoolSpan {
        int pool, firstK, lastK;
    };
    const PoolSpan spans[] = {{1, 0, 19}, {2, 1, 18}, {3, 1, 28}};
    for (const PoolSpan& s : spans) {
        for (int k = s.firstK; k <= s.lastK; ++k) {
            EXPECT_NE(poolFormation(s.pool, k), nullptr) << "pool " << s.pool << ", k " << k;
        }
    }
}

struct IndexCase {
    const char* pool;
    int poolNumber, waveSize, lowest, highest;
};

TEST_F(LaunchScheduleTest, EachPoolDrawsItsIndexFromItsWaveSize) {
    const std::vector<IndexCase> cases = {
        {"randomCreateFruits1_10", 1, 8, 0, 7},    {"randomCreateFruits1_10", 1, 30, 0, 29},
        {"randomCreateFruits10_20", 2, 18, 1, 18}, {"randomCreateFruits20_30", 3, 28, 1, 28},
        {"randomCreateFruits20_30", 3, 40, 1, 40},
    };
    for (const IndexCase& c : cases) {
        SCOPED_TRACE(std::string(c.pool) + " with waveSize " + std::to_string(c.waveSize));
        LayerGamePlay* layer = openQuietLevel(1, 1);
        inside(layer).waveSize = c.waveSize;
        jstest::LogCapture log;
        std::set<int> seen;
        for (int tick = 0; tick < 60 * c.waveSize; ++tick) {
            log.lines.clear();
            const auto fruit = launch(c.pool, 2.0f);
            const std::vector<int> ks = poolIndices(log.lines);
            ASSERT_EQ(ks.size(), 1u) << "one index a tick, written to the log";
            seen.insert(ks[0]);
            EXPECT_EQ(static_cast<int>(fruit.size()), fruitOf(c.poolNumber, ks[0]))
                << "k " << ks[0];
            for (const auto& f : fruit)
                layer->removeChild(f.get(), true);
            inside(layer).fruits.clear();
        }
        EXPECT_EQ(*seen.begin(), c.lowest);
        EXPECT_EQ(*seen.rbegin(), c.highest);
        EXPECT_EQ(static_cast<int>(seen.size()), c.highest - c.lowest + 1) << "every index comes";
    }
}

TEST_F(LaunchScheduleTest, APoolTickDrawsOnceBeforeItsFormationDraws) {
    LayerGamePlay* layer = openQuietLevel(1, 1);
    inside(layer).waveSize = 28;
    for (long seed = 1; seed < 40; ++seed) {
        const std::vector<long> draws = jstest::seedAndPeek(seed, 2);
        const int k = static_cast<int>(draws[0] / 2147483648.0 * 28 + 1);
        if (k == 7 || k == 28) continue;  // the letters only: one type for all, drawn first
        const auto fruit = launch("randomCreateFruits20_30", 2.0f);
        ASSERT_EQ(static_cast<int>(fruit.size()), fruitOf(3, k)) << "seed " << seed;
        EXPECT_EQ(fruit[0]->getFruitType(), jstest::typeOfDraw(draws[1])) << "seed " << seed;
        EXPECT_EQ(fruit[0]->getPosition().y, -100.0f);
        for (const auto& f : fruit)
            layer->removeChild(f.get(), true);
        inside(layer).fruits.clear();
    }
}

// What one level's first seconds of play launched, frame by frame.
struct PlayRecord {
    int start = -1;               // the frame play started on
    std::vector<int> poolFrames;  // frames of the pool's ticks, the direct call first
    std::vector<int> poolKs;
    std::vector<int> oneFruitFrames;  // frames where a single random fruit came besides the pool
    std::vector<int> unexplained;     // frames whose fruit neither timer accounts for
    std::vector<int> firstLifetimes, laterLifetimes;  // frames from launch to removal
};

class LevelPlayTest : public jstest::GameTest {
protected:
    PlayRecord play(int level, int pool, int seconds) {
        PlayRecord r;
        jstest::LogCapture log;
        LayerGamePlay* layer =
            level <= kLevelCount ? openLevel(themeOfLevel(level), level) : openLevel(1, 1);
        if (level > kLevelCount)
            inside(layer).level = level;  // no scene is made for it: play as one
        std::vector<Retained<SpriteFruit>> seen;
        std::set<SpriteFruit*> known;
        std::vector<std::pair<int, int>> born;  // frame, tick of each fruit seen
        for (int frame = 1; frame <= 200 + 60 * seconds; ++frame) {
            log.lines.clear();
            frames(1);
            if (r.start < 0 && inside(layer).gameState == kGamePlaying) r.start = frame;
            int fromPool = 0;
            for (int k : poolIndices(log.lines)) {
                r.poolFrames.push_back(frame);
                r.poolKs.push_back(k);
                fromPool += fruitOf(pool, k);
            }
            int fresh = 0;
            for (const auto& f : inside(layer).fruits) {
                // The bombs, time bonuses and rainbow fruit have timers of their own.
                if (f->getFruitType() > kFruitLast) continue;
                if (!known.insert(f.get()).second) continue;
                seen.push_back(f);
                born.emplace_back(frame, static_cast<int>(r.poolFrames.size()));
                ++fresh;
            }
            if (fresh == fromPool + 1) {
                r.oneFruitFrames.push_back(frame);
            } else if (fresh != fromPool) {
                r.unexplained.push_back(frame);
            }
            for (std::size_t i = 0; i < seen.size(); ++i) {
                if (seen[i]->getParent() || born[i].first < 0) continue;
                (born[i].second == 1 ? r.firstLifetimes : r.laterLifetimes)
                    .push_back(frame - born[i].first);
                born[i].first = -1;
            }
        }
        return r;
    }
};

// The n-th tick of a timer armed at frame `start` every `frames` frames, within a frame.
void expectTicks(const std::vector<int>& ticks, int start, int every, int expectedCount,
                 const char* what) {
    ASSERT_EQ(static_cast<int>(ticks.size()), expectedCount) << what;
    for (std::size_t n = 0; n < ticks.size(); ++n) {
        // A tick may be one frame off its due time, but the gaps must be exact: from start 186
        // with every 180, ticks at 367 and 547 pass, while 366 and 547 do not.
        EXPECT_NEAR(ticks[n], start + every * static_cast<int>(n + 1), 1) << what << " tick " << n;
        if (n > 0) {
            EXPECT_EQ(ticks[n] - ticks[n - 1], every) << what << " tick " << n;
        }
    }
}

// The limits are what the layer holds, not what the table row says: where the row has 0, as for
// both limits on level 1, the layer holds 1. An interval of 0 means that no such timer is
// expected.
struct LevelCase {
    int level;
    int pool;  // 0: nothing launched
    int waveSize;
    float poolEvery, oneFruitEvery;
    int timeBonusLimit, rainbowLimit;
};

TEST_F(LevelPlayTest, EachLevelRunsItsOwnTimers) {
    const std::vector<LevelCase> cases = {
        {1, 1, 8, 3, 0, 1, 1},        {2, 1, 10, 3, 3, 1, 1},  {7, 1, 20, 3, 3, 3, 1},
        {11, 2, 8, 2.5f, 2.5f, 1, 1}, {24, 3, 24, 2, 0, 1, 2}, {40, 1, 20, 2, 0, 10, 10},
        {41, 0, 0, 0, 0, 1, 1},
    };
    const int seconds = 12;
    for (const LevelCase& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        const PlayRecord r = play(c.level, c.pool, seconds);
        ASSERT_GT(r.start, 180) << "play starts when the target card has gone, at 3.1 s";
        EXPECT_LE(r.start, 190);
        LayerGamePlay* layer = layer_;
        EXPECT_EQ(inside(layer).waveSize, c.waveSize);
        EXPECT_EQ(inside(layer).timeBonusLimit, c.timeBonusLimit);
        EXPECT_EQ(inside(layer).rainbowLimit, c.rainbowLimit);
        EXPECT_TRUE(r.unexplained.empty()) << "fruit came from something else, first at frame "
                                           << (r.unexplained.empty() ? 0 : r.unexplained[0]);
        const int last = 200 + 60 * seconds;
        if (c.pool == 0) {
            EXPECT_TRUE(r.poolFrames.empty());
            EXPECT_TRUE(r.oneFruitFrames.empty());
            EXPECT_TRUE(inside(layer).fruits.empty());
            engine::Scheduler* s = engine::Director::getInstance()->getScheduler();
            EXPECT_TRUE(s->isScheduled(layer, engine::toSelector(&LayerGamePlay::setLevelScore)));
            continue;
        }
        ASSERT_FALSE(r.poolFrames.empty());
        EXPECT_EQ(r.poolFrames[0], r.start) << "the first formation flies at once";
        const int poolFrames = static_cast<int>(std::lround(c.poolEvery * 60));
        const std::vector<int> timerTicks(r.poolFrames.begin() + 1, r.poolFrames.end());
        expectTicks(timerTicks, r.start, poolFrames, (last - r.start + 1) / poolFrames, "pool");
        for (int k : r.poolKs) {
            EXPECT_GE(k, c.pool == 1 ? 0 : 1);
            EXPECT_LE(k, c.pool == 1 ? c.waveSize - 1 : c.waveSize);
        }
        if (c.oneFruitEvery > 0) {
            const int every = static_cast<int>(std::lround(c.oneFruitEvery * 60));
            expectTicks(r.oneFruitFrames, r.start, every, (last - r.start + 1) / every,
                        "single fruit");
        } else {
            EXPECT_TRUE(r.oneFruitFrames.empty()) << "no single fruit timer";
        }
    }
}

TEST_F(LevelPlayTest, TheFirstFormationFliesWithTimeTwoAndTheLaterOnesWithTheirInterval) {
    // Level 21 ticks every 2.5 s through letters: a letter flies t - 0.2 (the circle 0.91 t).
    const PlayRecord r = play(21, 3, 8);
    // Empty lists would let the loops below pass without checking a single fruit.
    ASSERT_FALSE(r.firstLifetimes.empty());
    ASSERT_FALSE(r.laterLifetimes.empty());
    // With t = 2 a letter flies 1.8 s or 108 frames and the circle 1.82 s or just over 109, so 110
    // bounds both.
    for (int frames : r.firstLifetimes)
        EXPECT_LE(frames, 110) << "t = 2";
    // With t = 2.5 a letter flies 2.3 s or 138 frames and the circle 2.275 s or 136.5, so 136 is
    // the lower bound. The two ranges do not meet, which keeps a mixed-up t from passing.
    for (int frames : r.laterLifetimes)
        EXPECT_GE(frames, 136) << "t = 2.5";
}

}  // namespace
