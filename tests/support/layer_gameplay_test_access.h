// The gameplay layer's fields, for the tests, the gameplay benchmarks and the JVM tests' natives
// to set up cases and look at outcomes: `inside(game).score = 30;`. `LayerGamePlay` names this
// struct its one friend; the game and its hosts never include this header and read a level
// through its view (gameplay/RunningLevel.h).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/retained.h"
#include "gameplay/LayerGamePlay.h"

struct LayerGamePlayTestAccess {
    explicit LayerGamePlayTestAccess(LayerGamePlay& game)
        : fruits(game.fruits),
          timeLeft(game.timeLeft),
          level(game.level),
          theme(game.theme),
          targetScore(game.targetScore),
          stars(game.stars),
          controlLayer(game.controlLayer),
          score(game.score),
          swipeCuts(game.swipeCuts),
          pendingCombo(game.pendingCombo),
          gameState(game.gameState),
          waveSize(game.waveSize),
          currentBlade(game.currentBlade),
          timeDisplay(game.timeDisplay),
          progressBar(game.progressBar),
          rainbowBackdrop(game.rainbowBackdrop),
          bigStars(game.bigStars),
          promptSprite(game.promptSprite),
          drawLines(game.drawLines),
          blades(game.blades),
          explosionSprite(game.explosionSprite),
          swipePoint(game.swipePoint),
          rainbowTicks(game.rainbowTicks),
          timeBonusLimit(game.timeBonusLimit),
          rainbowLimit(game.rainbowLimit),
          bombSoundId(game.bombSoundId) {}

    std::vector<engine::Retained<SpriteFruit>>& fruits;
    int& timeLeft;
    int& level;
    int& theme;
    int& targetScore;
    int& stars;
    ControlLayer*& controlLayer;
    int& score;
    int& swipeCuts;
    int& pendingCombo;
    int& gameState;
    int& waveSize;
    Blade*& currentBlade;
    AAANumber3*& timeDisplay;
    ProgressView*& progressBar;
    engine::Sprite*& rainbowBackdrop;
    engine::Sprite* (&bigStars)[3];
    PromptSprite*& promptSprite;
    DrawLines*& drawLines;
    std::vector<engine::Retained<Blade>>& blades;
    engine::Sprite*& explosionSprite;
    engine::Vec2& swipePoint;
    int& rainbowTicks;
    int& timeBonusLimit;
    int& rainbowLimit;
    uint32_t& bombSoundId;
};

// The state of `game`, to read or to set.
inline LayerGamePlayTestAccess inside(LayerGamePlay& game) {
    return LayerGamePlayTestAccess(game);
}
inline LayerGamePlayTestAccess inside(LayerGamePlay* game) {
    return LayerGamePlayTestAccess(*game);
}
