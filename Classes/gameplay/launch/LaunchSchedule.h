// The launch schedule of every level: the pattern pool that runs one formation per tick, how
// often it ticks and how many of its formations can be drawn, and the timers of the single random
// fruit, the bombs, the time bonus and the rainbow fruit. Also which formation each pool runs for
// each index it draws.
#pragma once

class LayerGamePlay;
// A launch routine of the gameplay layer taking its time argument.
using LaunchMember = void (LayerGamePlay::*)(float t);

// One level's row. An interval of 0 leaves that timer unarmed; a limit of 0 leaves the layer's
// own (1: no launch).
struct LevelLaunch {
    int pool;  // 1, 2 or 3
    int waveSize;
    float poolEvery;
    float oneFruitEvery;
    float bombEvery;
    float timeBonusEvery;
    int timeBonusLimit;
    float rainbowEvery;
    int rainbowLimit;
};

// What the end of a rainbow frenzy arms again on a frenzy level. An interval of 0 leaves that
// timer stopped; a wave size or limit of 0 leaves the layer's value.
struct FrenzyRearm {
    float bombEvery;
    float rainbowEvery;
    int rainbowLimit;
    float oneFruitEvery;
    int pool;  // 1, 2 or 3
    float poolEvery;
    int waveSize;
    float timeBonusEvery;
    int timeBonusLimit;
};

// The row of a level 1..40; null for any other level.
const LevelLaunch* levelLaunch(int level);
// The pattern pool 1, 2 or 3 itself (randomCreateFruits1_10 ...); null for any other number.
LaunchMember patternPool(int pool);
// The formation that pool 1, 2 or 3 runs for index k; null when that index runs nothing.
LaunchMember poolFormation(int pool, int k);
// The re-arm of a frenzy level; null for a level where a rainbow fruit sets off no frenzy.
const FrenzyRearm* frenzyRearm(int level);
