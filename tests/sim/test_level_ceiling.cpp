// The balance report's measuring players: the ceiling a level's launches allow and the blind
// sweep.
#include <gtest/gtest.h>

#include <vector>

#include "data/LevelTable.h"
#include "engine/texture_cache.h"
#include "level_ceiling.h"

namespace {

TEST(LevelCeiling, ALevelsRunsOfLaunchesScoreOnceAndTheLongOnesTwice) {
    struct Case {
        const char* what;
        std::vector<int> runs;  // objects of each run of launches
        int ceiling;
    };
    const Case cases[] = {
        {"nothing launched", {}, 0},
        {"single fruit and pairs pay no combo", {1, 2, 1, 2}, 6},
        {"three in one stroke pay three more", {3}, 6},
        // 5 + 5, then 1, then 2, then 3 + 3, then a frenzy run of 100 fruit: 100 + 100.
        {"a small level", {5, 1, 2, 3, 100}, 10 + 1 + 2 + 6 + 200},
    };
    for (const Case& c : cases) {
        std::vector<sim::LaunchGroup> groups;
        long frame = 0;
        for (int n : c.runs)
            groups.push_back(sim::LaunchGroup{frame += 180, n});
        EXPECT_EQ(sim::ceilingOf(groups), c.ceiling) << c.what;
    }
}

// The perfect player's own games: it cuts no bomb, and what it scores is never above the ceiling
// of what its game launched (a ceiling below a real score would be no ceiling).
TEST(LevelCeiling, ThePerfectPlayerCutsNoBombAndStaysUnderItsCeiling) {
    engine::setAssetRoot(JS_ASSET_DIR);
    for (int level : {1, 6, 21, 40}) {
        const sim::Launches l = sim::launchesOf(level, 3);
        EXPECT_FALSE(l.bombed) << "level " << level;
        const int ceiling = sim::ceilingOf(l.groups);
        EXPECT_GT(l.score, 0) << "level " << level;
        EXPECT_LE(l.score, ceiling) << "level " << level;
    }
}

TEST(LevelCeiling, TheBlindSweepWinsTheFirstLevelAndCutsABombWhereTheyFly) {
    engine::setAssetRoot(JS_ASSET_DIR);
    EXPECT_TRUE(sim::sweepLevel(1, 3).won);
    const sim::SweepResult bombs = sim::sweepLevel(6, 3);
    EXPECT_FALSE(bombs.won);
    EXPECT_LT(bombs.score, kLevelTargetScore[5]);
}

}  // namespace
