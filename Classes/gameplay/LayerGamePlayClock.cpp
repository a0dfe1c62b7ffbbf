// The level clock: one tick a second with its warning sounds, the end of the level when it runs
// out (won or failed by score), the end after a bomb (the failed screen over the frozen play
// area), and the back key by the state of the level.
#include <vector>

#include "Screens.h"
#include "engine/actions.h"
#include "engine/actions_instant.h"
#include "engine/director.h"
#include "engine/transition.h"
#include "gameplay/ControlLayer.h"
#include "gameplay/LayerGamePlay.h"
#include "services/GameSound.h"
#include "widgets/AAANumber.h"

namespace {

using L = LayerGamePlay;

// What stops when the time is up, and what stops when a bomb has gone off (the time bonus flies
// on behind the failed screen).
const std::vector<void (L::*)(float)> kStoppedAtTimeUp = {
    &L::createBomb,
    &L::randomCHFruit,
    &L::randomOneFruit,
    &L::createTimeClick,
    &L::randomCreateFruits1_10,
    &L::randomCreateFruits10_20,
    &L::randomCreateFruits20_30,
    &L::leftTime1,
    &L::createFruitCaiHong,
};
const std::vector<void (L::*)(float)> kStoppedByBomb = {
    &L::leftTime1,
    &L::createBomb,
    &L::randomOneFruit,
    &L::randomCreateFruits1_10,
    &L::randomCreateFruits10_20,
    &L::randomCreateFruits20_30,
    &L::randomCHFruit,
    &L::createFruitCaiHong,
};

}  // namespace

void LayerGamePlay::unscheduleAll(const std::vector<void (LayerGamePlay::*)(float)>& timers) {
    for (const auto timer : timers)
        unschedule(timer);
}

LevelResult LayerGamePlay::result() const {
    return LevelResult{score, stars, theme, level, targetScore};
}

void LayerGamePlay::leftTime1(float) {
    --timeLeft;
    if (timeDisplay) {
        timeDisplay->setNumberWithAnimation(timeLeft);
        // A single digit stays in place under the clock icon.
        if (timeLeft <= 9) timeDisplay->setPosition(1211, 649);
    }
    if (timeLeft >= 1 && timeLeft <= 6) playSound("sounds/timeticksnd.mp3");
    if (timeLeft > 0) return;
    playSound("sounds/timeupsnd.mp3");
    unscheduleAll(kStoppedAtTimeUp);
    delayGameOver();
}

void LayerGamePlay::delayGameOver() {
    gameState = kGameOver;
    if (controlLayer) {
        controlLayer->setPosition(-1000, -1000);
        controlLayer->levelEnded();
    }
    // What is still in flight can be cut during this last second and counts.
    runAction(engine::Sequence::create({engine::DelayTime::create(1.0f),
                                        engine::CallFunc::create(this, &LayerGamePlay::gameOver)}));
}

void LayerGamePlay::gameOver(engine::Node*) {
    gameState = kGameOver;
    // The score alone decides: a level is won with any number of stars.
    engine::Scene* next = score >= targetScore ? wonScene(result()) : failedScene(result());
    engine::Director::getInstance()->replaceScene(engine::TransitionFade::create(1.0f, next));
}

void LayerGamePlay::getBombGameOver() {
    gameState = kGameOver;
    if (controlLayer) controlLayer->levelEnded();
    unscheduleAll(kStoppedByBomb);
    // The failed screen lies over the frozen play area; the scene stays.
    if (engine::Layer* failed = failedOverPlay(result())) {
        failed->setAnchorPoint(engine::Vec2(0, 0));
        failed->setPosition(0, 0);
        addChild(failed, 600);
    }
}

void LayerGamePlay::keyBackClicked() {
    switch (gameState) {
        case kGamePlaying:
            if (controlLayer) controlLayer->backPauseCallback();
            break;
        case kGameOver:
            playSound("sounds/btnsnd.mp3");
            engine::Director::getInstance()->replaceScene(
                engine::TransitionFade::create(0.6f, openWelcome()));
            break;
        default:
            break;  // the target card is showing
    }
}
