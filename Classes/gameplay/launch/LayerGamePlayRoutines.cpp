#include "gameplay/launch/LayerGamePlayRoutines.h"

#include "gameplay/LayerGamePlay.h"

const std::vector<LaunchRoutine>& launchRoutines() {
    using L = LayerGamePlay;
    constexpr int no = kNotInPool;
    static const std::vector<LaunchRoutine> routines = {
        {"randomOneFruit", &L::randomOneFruit, {16, no, no}},
        {"createBomb", &L::createBomb, {no, no, no}},
        {"createTimeClick", &L::createTimeClick, {no, no, no}},
        {"randomCHFruit", &L::randomCHFruit, {no, no, no}},
        {"randomCreateFruits1_10", &L::randomCreateFruits1_10, {no, no, no}},
        {"randomCreateFruits10_20", &L::randomCreateFruits10_20, {no, no, no}},
        {"randomCreateFruits20_30", &L::randomCreateFruits20_30, {no, no, no}},
        {"AAA", &L::AAA, {no, no, 1}},
        {"BBB", &L::BBB, {no, no, 2}},
        {"CCC", &L::CCC, {no, no, 3}},
        {"DDD", &L::DDD, {no, no, 4}},
        {"EEE", &L::EEE, {no, no, 5}},
        {"FFF", &L::FFF, {no, no, 6}},
        {"GGG", &L::GGG, {no, no, 8}},
        {"HHH", &L::HHH, {no, no, 9}},
        {"III", &L::III, {no, no, 10}},
        {"JJJ", &L::JJJ, {no, no, 11}},
        {"KKK", &L::KKK, {no, no, 12}},
        {"LLL", &L::LLL, {no, no, 13}},
        {"MMM", &L::MMM, {no, no, 14}},
        {"NNN", &L::NNN, {no, no, 15}},
        {"OOO", &L::OOO, {no, no, 16}},
        {"PPP", &L::PPP, {no, no, 17}},
        {"QQQ", &L::QQQ, {no, no, 18}},
        {"RRR", &L::RRR, {no, no, 19}},
        {"SSS", &L::SSS, {no, no, 20}},
        {"TTT", &L::TTT, {no, no, 21}},
        {"UUU", &L::UUU, {no, no, 22}},
        {"VVV", &L::VVV, {no, no, 23}},
        {"WWW", &L::WWW, {no, no, 24}},
        {"XXX", &L::XXX, {no, no, 25}},
        {"YYY", &L::YYY, {no, no, 26}},
        {"ZZZ", &L::ZZZ, {no, no, 27}},
        {"creatLuan5", &L::creatLuan5, {7, no, 28}},
        {"createLuan4", &L::createLuan4, {8, no, no}},
        {"createLuanTop5", &L::createLuanTop5, {14, no, no}},
        {"createLuanTop4", &L::createLuanTop4, {15, no, no}},
        {"createTop5", &L::createTop5, {11, no, no}},
        {"createTop4", &L::createTop4, {12, no, no}},
        {"createTop3", &L::createTop3, {13, no, no}},
        {"creatLeftLeft", &L::creatLeftLeft, {9, 8, no}},
        {"creatRightRight", &L::creatRightRight, {10, no, no}},
        {"createYuan", &L::createYuan, {6, 7, 7}},
        {"createRightAndLeft", &L::createRightAndLeft, {18, no, no}},
        {"createLeftAndRight", &L::createLeftAndRight, {19, no, no}},
        {"createRightAndLeft_Top", &L::createRightAndLeft_Top, {0, no, no}},
        {"createLeftAndRight_Top", &L::createLeftAndRight_Top, {17, no, no}},
        {"createEightFruitRound", &L::createEightFruitRound, {5, no, no}},
        {"createFourFruitRound", &L::createFourFruitRound, {4, no, no}},
        {"randomCreateFourFruit", &L::randomCreateFourFruit, {1, no, no}},
        {"randomCreateFiveFruit", &L::randomCreateFiveFruit, {2, no, no}},
        {"randomCreateSixFruit", &L::randomCreateSixFruit, {3, no, no}},
        {"randomCreateSixFruitHJ", &L::randomCreateSixFruitHJ, {no, 1, no}},
        {"randomCreateSevenFruitHJ", &L::randomCreateSevenFruitHJ, {no, 2, no}},
        {"randomCreateSevenXiaFruitHJ", &L::randomCreateSevenXiaFruitHJ, {no, 3, no}},
        {"randomCreateSevenMovetoFruitHJ", &L::randomCreateSevenMovetoFruitHJ, {no, 4, no}},
        {"randomCreateSevenMovetoXFruitHJ", &L::randomCreateSevenMovetoXFruitHJ, {no, 5, no}},
        {"randomCreateSevenMovetoShangFruitHJ",
         &L::randomCreateSevenMovetoShangFruitHJ,
         {no, 6, no}},
        {"randomCreateSevenMovetoXShangFruitHJ",
         &L::randomCreateSevenMovetoXShangFruitHJ,
         {no, 17, no}},
        {"randomCreateSevenMovetoZuoShangDaoXiaFruitHJ",
         &L::randomCreateSevenMovetoZuoShangDaoXiaFruitHJ,
         {no, 18, no}},
        {"randomCreateSevenMovetoZuoXiaDaoShangFruitHJ",
         &L::randomCreateSevenMovetoZuoXiaDaoShangFruitHJ,
         {no, 9, no}},
        {"randomCreateSevenMovetoYouXiaDaoShangFruitHJ",
         &L::randomCreateSevenMovetoYouXiaDaoShangFruitHJ,
         {no, 10, no}},
        {"randomCreateSevenMovetoYouShangDaoXiaFruitHJ",
         &L::randomCreateSevenMovetoYouShangDaoXiaFruitHJ,
         {no, 11, no}},
        {"randomCreateSevenMovetoZuoDaoYouFruitHJ",
         &L::randomCreateSevenMovetoZuoDaoYouFruitHJ,
         {no, 12, no}},
        {"randomCreateSevenMovetoYouDaoZuoFruitHJ",
         &L::randomCreateSevenMovetoYouDaoZuoFruitHJ,
         {no, 13, no}},
        {"randomCreateSevenMovetoZuoYouJiaoChaFruitHJ",
         &L::randomCreateSevenMovetoZuoYouJiaoChaFruitHJ,
         {no, 14, no}},
        {"randomCreateSevenMovetoYouZuoJiaoChaFruitHJ",
         &L::randomCreateSevenMovetoYouZuoJiaoChaFruitHJ,
         {no, 15, no}},
        {"randomCreateSevenMovetoFourFourChaFruitHJ",
         &L::randomCreateSevenMovetoFourFourChaFruitHJ,
         {no, 16, no}},
    };
    return routines;
}

const LaunchRoutine* findLaunchRoutine(const std::string& name) {
    for (const LaunchRoutine& r : launchRoutines()) {
        if (name == r.name) return &r;
    }
    return nullptr;
}

const char* launchRoutineName(void (LayerGamePlay::*run)(float t)) {
    for (const LaunchRoutine& r : launchRoutines()) {
        if (r.run == run) return r.name;
    }
    return nullptr;
}
