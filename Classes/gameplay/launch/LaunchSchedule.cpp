// The three pattern pools' formations by index.
#include "gameplay/launch/LaunchSchedule.h"

#include "data/LevelTable.h"
#include "gameplay/LayerGamePlay.h"

namespace {

using L = LayerGamePlay;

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
