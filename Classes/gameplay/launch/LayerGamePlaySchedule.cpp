// The start of play and the launch timers. Each level range has a starting routine that switches
// to playing, arms the clock and the score refresh, and arms the level's own launch timers; the
// pattern pools run one randomly drawn formation per tick.
#include <cmath>

#include "data/LevelTable.h"
#include "engine/log.h"
#include "engine/random.h"
#include "gameplay/ControlLayer.h"
#include "gameplay/LayerGamePlay.h"
#include "gameplay/launch/LaunchSchedule.h"

// What sets the four starting routines apart.
struct StartRoutine {
    int range;            // the level range whose launch timers it arms
    int controlLayerZ;    // the pause control's z
    float oneFruitEvery;  // a single random fruit armed for every level it starts; 0: none
};

namespace {

const StartRoutine kStartRoutines[4] = {
    {1, 599, 0},
    {2, 299, 2.5f},
    {3, 299, 0},
    {4, 299, 0},
};

}  // namespace

void LayerGamePlay::startGame1() {
    startLevelPlay(kStartRoutines[0]);
}
void LayerGamePlay::startGame2() {
    startLevelPlay(kStartRoutines[1]);
}
void LayerGamePlay::startGame3() {
    startLevelPlay(kStartRoutines[2]);
}
void LayerGamePlay::startGame4() {
    startLevelPlay(kStartRoutines[3]);
}

void LayerGamePlay::startLevelPlay(const StartRoutine& routine) {
    gameState = kGamePlaying;
    controlLayer = ControlLayer::create(theme, level);
    if (controlLayer) addChild(controlLayer, routine.controlLayerZ, CONTROL_LAYER_TAG);
    if (routine.oneFruitEvery > 0) schedule(&LayerGamePlay::randomOneFruit, routine.oneFruitEvery);
    schedule(&LayerGamePlay::leftTime1, 1.0f);
    schedule(&LayerGamePlay::setLevelScore, 0.3f);

    // A routine started for a level outside its range launches nothing.
    if (levelRange(level) != routine.range) return;
    const LevelLaunch& row = *levelLaunch(level);
    waveSize = row.waveSize;
    if (row.timeBonusLimit > 0) timeBonusLimit = row.timeBonusLimit;
    if (row.rainbowLimit > 0) rainbowLimit = row.rainbowLimit;
    // The first formation flies at once, as if its timer had ticked after 2 s.
    const LaunchMember pool = patternPool(row.pool);
    (this->*pool)(2.0f);
    schedule(pool, row.poolEvery);
    if (row.oneFruitEvery > 0 && routine.oneFruitEvery <= 0)
        schedule(&LayerGamePlay::randomOneFruit, row.oneFruitEvery);
    if (row.bombEvery > 0) schedule(&LayerGamePlay::createBomb, row.bombEvery);
    if (row.timeBonusEvery > 0) schedule(&LayerGamePlay::createTimeClick, row.timeBonusEvery);
    if (row.rainbowEvery > 0) schedule(&LayerGamePlay::randomCHFruit, row.rainbowEvery);
}

void LayerGamePlay::runPatternPool(int pool, float t) {
    // Exactly one draw a tick, before the formation draws its own: pool 1 picks k in 0 .. N - 1,
    // pools 2 and 3 in 1 .. N.
    const double u = engine::nextUniform();
    const int k = static_cast<int>(std::floor(pool == 1 ? u * waveSize : u * waveSize + 1));
    engine::logDebug("-------------------------rando : %d", k);
    if (const LaunchMember formation = poolFormation(pool, k)) (this->*formation)(t);
}

void LayerGamePlay::randomCreateFruits1_10(float t) {
    runPatternPool(1, t);
}
void LayerGamePlay::randomCreateFruits10_20(float t) {
    runPatternPool(2, t);
}
void LayerGamePlay::randomCreateFruits20_30(float t) {
    runPatternPool(3, t);
}
