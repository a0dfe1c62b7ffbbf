#include "data/LevelTable.h"

const int kLevelTargetScore[kLevelCount] = {
    86,  100, 120, 130, 140, 150, 180, 250, 300, 320,   // 1-10
    200, 220, 200, 150, 240, 320, 280, 340, 380, 400,   // 11-20
    300, 350, 320, 400, 360, 400, 350, 460, 430, 460,   // 21-30
    140, 220, 250, 280, 200, 350, 420, 450, 460, 2000,  // 31-40
};

const int kLevelSeconds[kLevelCount] = {
    42, 48, 54, 58, 60, 64, 66, 70, 72, 75,  // 1-10
    50, 50, 55, 55, 60, 60, 65, 65, 70, 70,  // 11-20
    45, 45, 50, 50, 55, 55, 60, 60, 65, 65,  // 21-30
    50, 50, 55, 55, 60, 60, 65, 65, 70, 99,  // 31-40
};

bool isValidLevel(int level) {
    return level >= 1 && level <= kLevelCount;
}

int levelRange(int level) {
    if (!isValidLevel(level)) return 0;
    return (level - 1) / kLevelsPerTheme + 1;
}

int themeOfLevel(int level) {
    return (level + 9) / 10;
}

namespace {

// A row's pool, its wave size and how often the pool ticks; the setters add the other timers.
constexpr LevelLaunch launch(int pool, int waveSize, float poolEvery) {
    LevelLaunch r;
    r.pool = pool;
    r.waveSize = waveSize;
    r.poolEvery = poolEvery;
    return r;
}

// Levels 11-20 list the single fruit that their starting routine arms itself.
const LevelLaunch kLevelLaunches[kLevelCount] = {
    launch(1, 8, 3),                                               // 1
    launch(1, 10, 3).oneFruit(3),                                  // 2
    launch(1, 12, 3).oneFruit(3).bombs(6),                         // 3
    launch(1, 14, 3).oneFruit(3).bombs(5),                         // 4
    launch(1, 16, 3).oneFruit(3).bombs(4),                         // 5
    launch(1, 18, 3).oneFruit(3).bombs(3).timeBonus(6, 2),         // 6
    launch(1, 20, 3).oneFruit(3).bombs(3).timeBonus(5, 3),         // 7
    launch(1, 20, 3).oneFruit(3).bombs(5).rainbow(6, 2),           // 8
    launch(1, 20, 3).oneFruit(3).bombs(5).rainbow(6, 2),           // 9
    launch(1, 20, 3).oneFruit(3).bombs(5).rainbow(6, 2),           // 10
    launch(2, 8, 2.5f).oneFruit(2.5f),                             // 11
    launch(2, 14, 2.5f).oneFruit(2.5f),                            // 12
    launch(2, 16, 2.2f).oneFruit(2.5f).bombs(6),                   // 13
    launch(2, 18, 2).oneFruit(2.5f).bombs(5),                      // 14
    launch(2, 18, 2).oneFruit(2.5f).bombs(4),                      // 15
    launch(2, 18, 2.5f).oneFruit(2.5f).bombs(5).rainbow(8, 2),     // 16
    launch(2, 18, 2.5f).oneFruit(2.5f).bombs(5).timeBonus(10, 2),  // 17
    launch(2, 18, 2.5f).oneFruit(2.5f).bombs(5).rainbow(8, 2),     // 18
    launch(2, 18, 2.2f).oneFruit(2.5f).bombs(4).rainbow(7, 2),     // 19
    launch(2, 18, 2).oneFruit(2.5f).bombs(3).rainbow(6, 2),        // 20
    launch(3, 8, 2.5f),                                            // 21
    launch(3, 14, 2.5f).rainbow(8, 2),                             // 22
    launch(3, 20, 2.2f).bombs(6),                                  // 23
    launch(3, 24, 2).bombs(5).rainbow(8, 2),                       // 24
    launch(3, 28, 2).bombs(4),                                     // 25
    launch(3, 28, 2.5f).bombs(5).rainbow(8, 2),                    // 26
    launch(3, 28, 2.5f).bombs(5).timeBonus(10, 2),                 // 27
    launch(3, 28, 2.5f).bombs(5).rainbow(8, 2),                    // 28
    launch(3, 28, 2.2f).bombs(4).timeBonus(10, 2),                 // 29
    launch(3, 28, 2).bombs(3).timeBonus(10, 2).rainbow(6, 2),      // 30
    launch(1, 20, 3).bombs(6),                                     // 31
    launch(1, 20, 3).bombs(5).rainbow(8, 2),                       // 32
    launch(1, 20, 3).bombs(4).timeBonus(10, 2).rainbow(6, 2),      // 33
    launch(2, 18, 2.5f).bombs(6),                                  // 34
    launch(2, 18, 2.5f).bombs(5).rainbow(8, 2),                    // 35
    launch(2, 18, 2.5f).bombs(4).timeBonus(10, 2).rainbow(8, 2),   // 36
    launch(3, 28, 2.2f).bombs(6),                                  // 37
    launch(3, 28, 2.5f).bombs(5).rainbow(8, 2),                    // 38
    launch(3, 28, 2.2f).bombs(4).timeBonus(10, 2).rainbow(8, 2),   // 39
    launch(1, 20, 2).bombs(3).timeBonus(10, 10).rainbow(8, 10),    // 40
};

struct FrenzyRow {
    int levels[4];  // 0 ends the list
    FrenzyRearm rearm;
};
const FrenzyRow kFrenzyRows[] = {
    {{8, 9, 10}, launch(1, 20, 2).oneFruit(3).bombs(5).rainbow(6, 2)},
    {{16, 35}, launch(2, 18, 2.5f).bombs(5).rainbow(8, 2)},
    {{18}, launch(2, 18, 2.5f).bombs(5).rainbow(8, 2)},
    {{19}, launch(2, 18, 2.2f).bombs(4).rainbow(7, 2)},
    {{20}, launch(2, 18, 2).bombs(3).rainbow(6, 2)},
    {{22}, launch(3, 14, 2.5f).rainbow(8, 2)},
    {{24}, launch(3, 24, 2.5f).bombs(5).rainbow(8, 2)},
    {{26, 28, 30, 38}, launch(3, 28, 2.5f).bombs(5).rainbow(8, 2)},
    {{32}, launch(1, 20, 3).bombs(5).rainbow(8, 2)},
    {{33}, launch(1, 0, 3).bombs(5).timeBonus(10, 2).rainbow(6, 2)},
    {{36}, launch(2, 18, 2.5f).bombs(5).timeBonus(10, 2).rainbow(8, 2)},
    {{39}, launch(3, 28, 2.2f).bombs(5).timeBonus(10, 2).rainbow(8, 2)},
    {{40}, launch(1, 20, 2).bombs(3).timeBonus(10, 10).rainbow(8, 10)},
};

// Row 0 is for a level outside 1..40.
const LevelRangeLook kRangeLooks[5] = {
    {kTrackNone, "ktgamebg1.png"},         {kTrackLevels1To10, "ktgamebg1.png"},
    {kTrackLevels11To20, "ktgamebg2.png"}, {kTrackLevels21To30, "ktgamebg3.png"},
    {kTrackLevels31To40, "ktgamebg4.png"},
};

}  // namespace

const LevelLaunch* levelLaunch(int level) {
    return isValidLevel(level) ? &kLevelLaunches[level - 1] : nullptr;
}

const FrenzyRearm* frenzyRearm(int level) {
    for (const FrenzyRow& row : kFrenzyRows) {
        for (int l : row.levels) {
            if (l == level && l != 0) return &row.rearm;
        }
    }
    return nullptr;
}

const LevelRangeLook& levelRangeLook(int level) {
    return kRangeLooks[levelRange(level)];
}

// Each waits 2 s before moving.
const CloudPath kCloudPaths[kCloudPathCount] = {
    {{-313, 933}, {1650, -176}, 40},
    {{-347, -178}, {1674, 853}, 50},
    {{-383, 353}, {1672, 377}, 60},
    {{626, 983}, {642, -278}, 50},
};
