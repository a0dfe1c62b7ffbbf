// The forty levels' launch rows and the three pattern pools' formations by index.
#include "gameplay/launch/LaunchSchedule.h"

#include "data/LevelTable.h"
#include "gameplay/LayerGamePlay.h"

namespace {

using L = LayerGamePlay;

// pool, waveSize, pool every, randomOneFruit every, createBomb every, createTimeClick every and
// timeBonusLimit, randomCHFruit every and rainbowLimit. Levels 11-20 list the single fruit that
// their starting routine arms itself.
const LevelLaunch kLevelLaunches[kLevelCount] = {
    {1, 8, 3, 0, 0, 0, 0, 0, 0},          // 1
    {1, 10, 3, 3, 0, 0, 0, 0, 0},         // 2
    {1, 12, 3, 3, 6, 0, 0, 0, 0},         // 3
    {1, 14, 3, 3, 5, 0, 0, 0, 0},         // 4
    {1, 16, 3, 3, 4, 0, 0, 0, 0},         // 5
    {1, 18, 3, 3, 3, 6, 2, 0, 0},         // 6
    {1, 20, 3, 3, 3, 5, 3, 0, 0},         // 7
    {1, 20, 3, 3, 5, 0, 0, 6, 2},         // 8
    {1, 20, 3, 3, 5, 0, 0, 6, 2},         // 9
    {1, 20, 3, 3, 5, 0, 0, 6, 2},         // 10
    {2, 8, 2.5f, 2.5f, 0, 0, 0, 0, 0},    // 11
    {2, 14, 2.5f, 2.5f, 0, 0, 0, 0, 0},   // 12
    {2, 16, 2.2f, 2.5f, 6, 0, 0, 0, 0},   // 13
    {2, 18, 2, 2.5f, 5, 0, 0, 0, 0},      // 14
    {2, 18, 2, 2.5f, 4, 0, 0, 0, 0},      // 15
    {2, 18, 2.5f, 2.5f, 5, 0, 0, 8, 2},   // 16
    {2, 18, 2.5f, 2.5f, 5, 10, 2, 0, 0},  // 17
    {2, 18, 2.5f, 2.5f, 5, 0, 0, 8, 2},   // 18
    {2, 18, 2.2f, 2.5f, 4, 0, 0, 7, 2},   // 19
    {2, 18, 2, 2.5f, 3, 0, 0, 6, 2},      // 20
    {3, 8, 2.5f, 0, 0, 0, 0, 0, 0},       // 21
    {3, 14, 2.5f, 0, 0, 0, 0, 8, 2},      // 22
    {3, 20, 2.2f, 0, 6, 0, 0, 0, 0},      // 23
    {3, 24, 2, 0, 5, 0, 0, 8, 2},         // 24
    {3, 28, 2, 0, 4, 0, 0, 0, 0},         // 25
    {3, 28, 2.5f, 0, 5, 0, 0, 8, 2},      // 26
    {3, 28, 2.5f, 0, 5, 10, 2, 0, 0},     // 27
    {3, 28, 2.5f, 0, 5, 0, 0, 8, 2},      // 28
    {3, 28, 2.2f, 0, 4, 10, 2, 0, 0},     // 29
    {3, 28, 2, 0, 3, 10, 2, 6, 2},        // 30
    {1, 20, 3, 0, 6, 0, 0, 0, 0},         // 31
    {1, 20, 3, 0, 5, 0, 0, 8, 2},         // 32
    {1, 20, 3, 0, 4, 10, 2, 6, 2},        // 33
    {2, 18, 2.5f, 0, 6, 0, 0, 0, 0},      // 34
    {2, 18, 2.5f, 0, 5, 0, 0, 8, 2},      // 35
    {2, 18, 2.5f, 0, 4, 10, 2, 8, 2},     // 36
    {3, 28, 2.2f, 0, 6, 0, 0, 0, 0},      // 37
    {3, 28, 2.5f, 0, 5, 0, 0, 8, 2},      // 38
    {3, 28, 2.2f, 0, 4, 10, 2, 8, 2},     // 39
    {1, 20, 2, 0, 3, 10, 10, 8, 10},      // 40
};

// createBomb every, randomCHFruit every and rainbowLimit, randomOneFruit every, pool and its
// interval, waveSize, createTimeClick every and timeBonusLimit.
struct FrenzyRow {
    int levels[4];  // 0 ends the list
    FrenzyRearm rearm;
};
const FrenzyRow kFrenzyRows[] = {
    {{8, 9, 10}, {5, 6, 2, 3, 1, 2, 20, 0, 0}}, {{16, 35}, {5, 8, 2, 0, 2, 2.5f, 18, 0, 0}},
    {{18}, {5, 8, 2, 0, 2, 2.5f, 18, 0, 0}},    {{19}, {4, 7, 2, 0, 2, 2.2f, 18, 0, 0}},
    {{20}, {3, 6, 2, 0, 2, 2, 18, 0, 0}},       {{22}, {0, 8, 2, 0, 3, 2.5f, 14, 0, 0}},
    {{24}, {5, 8, 2, 0, 3, 2.5f, 24, 0, 0}},    {{26, 28, 30, 38}, {5, 8, 2, 0, 3, 2.5f, 28, 0, 0}},
    {{32}, {5, 8, 2, 0, 1, 3, 20, 0, 0}},       {{33}, {5, 6, 2, 0, 1, 3, 0, 10, 2}},
    {{36}, {5, 8, 2, 0, 2, 2.5f, 18, 10, 2}},   {{39}, {5, 8, 2, 0, 3, 2.2f, 28, 10, 2}},
    {{40}, {3, 8, 10, 0, 1, 2, 20, 10, 10}},
};

// Pool 1 draws k from 0, pools 2 and 3 from 1. Past its last row pool 1 and pool 2 repeat a
// formation, pool 3 runs nothing.
const LaunchMember kPool1[] = {
    &L::createRightAndLeft_Top,  // 0
    &L::randomCreateFourFruit,
    &L::randomCreateFiveFruit,
    &L::randomCreateSixFruit,
    &L::createFourFruitRound,
    &L::createEightFruitRound,  // 5
    &L::createYuan,
    &L::creatLuan5,
    &L::createLuan4,
    &L::creatLeftLeft,
    &L::creatRightRight,  // 10
    &L::createTop5,
    &L::createTop4,
    &L::createTop3,
    &L::createLuanTop5,
    &L::createLuanTop4,  // 15
    &L::randomOneFruit,
    &L::createLeftAndRight_Top,
    &L::createRightAndLeft,
    &L::createLeftAndRight,  // 19
};
const LaunchMember kPool2[] = {
    &L::randomCreateSixFruitHJ,  // 1
    &L::randomCreateSevenFruitHJ,
    &L::randomCreateSevenXiaFruitHJ,
    &L::randomCreateSevenMovetoFruitHJ,
    &L::randomCreateSevenMovetoXFruitHJ,  // 5
    &L::randomCreateSevenMovetoShangFruitHJ,
    &L::createYuan,
    &L::creatLeftLeft,
    &L::randomCreateSevenMovetoZuoXiaDaoShangFruitHJ,
    &L::randomCreateSevenMovetoYouXiaDaoShangFruitHJ,  // 10
    &L::randomCreateSevenMovetoYouShangDaoXiaFruitHJ,
    &L::randomCreateSevenMovetoZuoDaoYouFruitHJ,
    &L::randomCreateSevenMovetoYouDaoZuoFruitHJ,
    &L::randomCreateSevenMovetoZuoYouJiaoChaFruitHJ,
    &L::randomCreateSevenMovetoYouZuoJiaoChaFruitHJ,  // 15
    &L::randomCreateSevenMovetoFourFourChaFruitHJ,
    &L::randomCreateSevenMovetoXShangFruitHJ,
    &L::randomCreateSevenMovetoZuoShangDaoXiaFruitHJ,  // 18
};
// clang-format off
const LaunchMember kPool3[] = {
    &L::AAA, &L::BBB, &L::CCC, &L::DDD, &L::EEE, &L::FFF,  // 1-6
    &L::createYuan,                                        // 7
    &L::GGG, &L::HHH, &L::III, &L::JJJ, &L::KKK, &L::LLL, &L::MMM, &L::NNN, &L::OOO, &L::PPP,
    &L::QQQ, &L::RRR, &L::SSS, &L::TTT, &L::UUU, &L::VVV, &L::WWW, &L::XXX, &L::YYY, &L::ZZZ,
                                                           // 8-27
    &L::creatLuan5,                                        // 28
};
// clang-format on

struct PatternPool {
    LaunchMember tick;
    const LaunchMember* rows;
    int count;
    int firstK;
    LaunchMember beyond;  // past the last row
};
const PatternPool kPools[3] = {
    {&L::randomCreateFruits1_10, kPool1, sizeof kPool1 / sizeof *kPool1, 0,
     &L::createRightAndLeft_Top},
    {&L::randomCreateFruits10_20, kPool2, sizeof kPool2 / sizeof *kPool2, 1,
     &L::randomCreateSevenMovetoZuoShangDaoXiaFruitHJ},
    {&L::randomCreateFruits20_30, kPool3, sizeof kPool3 / sizeof *kPool3, 1, nullptr},
};

}  // namespace

const LevelLaunch* levelLaunch(int level) {
    return isValidLevel(level) ? &kLevelLaunches[level - 1] : nullptr;
}

LaunchMember patternPool(int pool) {
    return pool >= 1 && pool <= 3 ? kPools[pool - 1].tick : nullptr;
}

LaunchMember poolFormation(int pool, int k) {
    if (pool < 1 || pool > 3) return nullptr;
    const PatternPool& p = kPools[pool - 1];
    if (k < p.firstK) return nullptr;
    if (k >= p.firstK + p.count) return p.beyond;
    return p.rows[k - p.firstK];
}

const FrenzyRearm* frenzyRearm(int level) {
    for (const FrenzyRow& row : kFrenzyRows) {
        for (int l : row.levels) {
            if (l == level && l != 0) return &row.rearm;
        }
    }
    return nullptr;
}
