// The forty levels and everything known about each: the score it needs and the seconds on its
// clock, its launch row (the pattern pool and the timers of what it throws besides), the re-arm of
// a rainbow frenzy, and what its range of ten (1-10, 11-20, 21-30, 31-40) picks: the music and the
// background. Also the paths the drifting cloud takes. The pool's formations and the routine that
// starts a range's play are the gameplay layer's (gameplay/launch/LaunchSchedule.h and
// LayerGamePlay).
#pragma once

#include "data/MusicTracks.h"
#include "engine/geometry.h"

constexpr int kLevelCount = 40;
constexpr int kLevelsPerTheme = 10;

extern const int kLevelTargetScore[kLevelCount];
extern const int kLevelSeconds[kLevelCount];

// 1 for levels 1-10 ... 4 for levels 31-40; 0 outside 1..40.
int levelRange(int level);
// The theme that holds a level: (level + 9) / 10.
int themeOfLevel(int level);
bool isValidLevel(int level);

// One level's launch row. An interval of 0 leaves that timer unarmed; a limit of 0 leaves the
// layer's own (1: no launch). The setters name a row's fields where the table is written.
struct LevelLaunch {
    int pool = 0;  // 1, 2 or 3
    int waveSize = 0;
    float poolEvery = 0;
    float oneFruitEvery = 0;
    float bombEvery = 0;
    float timeBonusEvery = 0;
    int timeBonusLimit = 0;
    float rainbowEvery = 0;
    int rainbowLimit = 0;

    constexpr LevelLaunch oneFruit(float every) const {
        LevelLaunch r = *this;
        r.oneFruitEvery = every;
        return r;
    }
    constexpr LevelLaunch bombs(float every) const {
        LevelLaunch r = *this;
        r.bombEvery = every;
        return r;
    }
    constexpr LevelLaunch timeBonus(float every, int limit) const {
        LevelLaunch r = *this;
        r.timeBonusEvery = every;
        r.timeBonusLimit = limit;
        return r;
    }
    constexpr LevelLaunch rainbow(float every, int limit) const {
        LevelLaunch r = *this;
        r.rainbowEvery = every;
        r.rainbowLimit = limit;
        return r;
    }
};

// What the end of a rainbow frenzy arms again on a frenzy level: the same fields as a launch row.
// An interval of 0 leaves that timer stopped; a wave size or limit of 0 leaves the layer's value.
using FrenzyRearm = LevelLaunch;

// The row of a level 1..40; null for any other level.
const LevelLaunch* levelLaunch(int level);
// The re-arm of a frenzy level; null for a level where a rainbow fruit sets off no frenzy.
const FrenzyRearm* frenzyRearm(int level);

// What a level's range brings: its music and its background (a sheet frame).
struct LevelRangeLook {
    MusicTrack track;
    const char* background;
};
// The look of the range that holds `level`; outside 1..40, no music over the first background.
const LevelRangeLook& levelRangeLook(int level);

// A path of the drifting cloud: from, to, seconds of travel.
struct CloudPath {
    engine::Vec2 from, to;
    int seconds;
};
constexpr int kCloudPathCount = 4;
extern const CloudPath kCloudPaths[kCloudPathCount];
