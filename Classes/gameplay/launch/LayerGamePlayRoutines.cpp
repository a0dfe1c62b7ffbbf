#include "gameplay/launch/LayerGamePlayRoutines.h"

#include "gameplay/LayerGamePlay.h"

const std::vector<LaunchRoutine>& launchRoutines() {
    using L = LayerGamePlay;
    static const std::vector<LaunchRoutine> routines = {
        {"randomOneFruit", &L::randomOneFruit},
        {"createBomb", &L::createBomb},
        {"createTimeClick", &L::createTimeClick},
        {"randomCHFruit", &L::randomCHFruit},
        {"randomCreateFruits1_10", &L::randomCreateFruits1_10},
        {"randomCreateFruits10_20", &L::randomCreateFruits10_20},
        {"randomCreateFruits20_30", &L::randomCreateFruits20_30},
        {"AAA", &L::AAA},
        {"BBB", &L::BBB},
        {"CCC", &L::CCC},
        {"DDD", &L::DDD},
        {"EEE", &L::EEE},
        {"FFF", &L::FFF},
        {"GGG", &L::GGG},
        {"HHH", &L::HHH},
        {"III", &L::III},
        {"JJJ", &L::JJJ},
        {"KKK", &L::KKK},
        {"LLL", &L::LLL},
        {"MMM", &L::MMM},
        {"NNN", &L::NNN},
        {"OOO", &L::OOO},
        {"PPP", &L::PPP},
        {"QQQ", &L::QQQ},
        {"RRR", &L::RRR},
        {"SSS", &L::SSS},
        {"TTT", &L::TTT},
        {"UUU", &L::UUU},
        {"VVV", &L::VVV},
        {"WWW", &L::WWW},
        {"XXX", &L::XXX},
        {"YYY", &L::YYY},
        {"ZZZ", &L::ZZZ},
        {"creatLuan5", &L::creatLuan5},
        {"createLuan4", &L::createLuan4},
        {"createLuanTop5", &L::createLuanTop5},
        {"createLuanTop4", &L::createLuanTop4},
        {"createTop5", &L::createTop5},
        {"createTop4", &L::createTop4},
        {"createTop3", &L::createTop3},
        {"creatLeftLeft", &L::creatLeftLeft},
        {"creatRightRight", &L::creatRightRight},
        {"createYuan", &L::createYuan},
        {"createRightAndLeft", &L::createRightAndLeft},
        {"createLeftAndRight", &L::createLeftAndRight},
        {"createRightAndLeft_Top", &L::createRightAndLeft_Top},
        {"createLeftAndRight_Top", &L::createLeftAndRight_Top},
        {"createEightFruitRound", &L::createEightFruitRound},
        {"createFourFruitRound", &L::createFourFruitRound},
        {"randomCreateFourFruit", &L::randomCreateFourFruit},
        {"randomCreateFiveFruit", &L::randomCreateFiveFruit},
        {"randomCreateSixFruit", &L::randomCreateSixFruit},
        {"randomCreateSixFruitHJ", &L::randomCreateSixFruitHJ},
        {"randomCreateSevenFruitHJ", &L::randomCreateSevenFruitHJ},
        {"randomCreateSevenXiaFruitHJ", &L::randomCreateSevenXiaFruitHJ},
        {"randomCreateSevenMovetoFruitHJ", &L::randomCreateSevenMovetoFruitHJ},
        {"randomCreateSevenMovetoXFruitHJ", &L::randomCreateSevenMovetoXFruitHJ},
        {"randomCreateSevenMovetoShangFruitHJ", &L::randomCreateSevenMovetoShangFruitHJ},
        {"randomCreateSevenMovetoXShangFruitHJ", &L::randomCreateSevenMovetoXShangFruitHJ},
        {"randomCreateSevenMovetoZuoShangDaoXiaFruitHJ",
         &L::randomCreateSevenMovetoZuoShangDaoXiaFruitHJ},
        {"randomCreateSevenMovetoZuoXiaDaoShangFruitHJ",
         &L::randomCreateSevenMovetoZuoXiaDaoShangFruitHJ},
        {"randomCreateSevenMovetoYouXiaDaoShangFruitHJ",
         &L::randomCreateSevenMovetoYouXiaDaoShangFruitHJ},
        {"randomCreateSevenMovetoYouShangDaoXiaFruitHJ",
         &L::randomCreateSevenMovetoYouShangDaoXiaFruitHJ},
        {"randomCreateSevenMovetoZuoDaoYouFruitHJ", &L::randomCreateSevenMovetoZuoDaoYouFruitHJ},
        {"randomCreateSevenMovetoYouDaoZuoFruitHJ", &L::randomCreateSevenMovetoYouDaoZuoFruitHJ},
        {"randomCreateSevenMovetoZuoYouJiaoChaFruitHJ",
         &L::randomCreateSevenMovetoZuoYouJiaoChaFruitHJ},
        {"randomCreateSevenMovetoYouZuoJiaoChaFruitHJ",
         &L::randomCreateSevenMovetoYouZuoJiaoChaFruitHJ},
        {"randomCreateSevenMovetoFourFourChaFruitHJ",
         &L::randomCreateSevenMovetoFourFourChaFruitHJ},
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
