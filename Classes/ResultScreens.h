// How the end of a level opens its result: the level-won or level-failed scene in place of the
// gameplay scene, or the level-failed layer over the play area after a bomb.
#pragma once

#include "engine/layer.h"

// The five numbers every result screen is made from, in this order.
struct LevelResult {
    int score;
    int stars;
    int theme;
    int level;
    int targetScore;
};

// The level-won scene of a result (LayerLevelWin).
engine::Scene* wonScene(const LevelResult& result);
// The level-failed scene of a result (LayerLevelFailed).
engine::Scene* failedScene(const LevelResult& result);
// The level-failed layer of a result, to lay over the play area after a bomb; not yet added.
engine::Layer* failedOverPlay(const LevelResult& result);

// The level-won scene replaces the running scene through a 1 s fade.
void openWonScreen(int score, int stars, int theme, int level, int targetScore);
// The level-failed scene replaces the running scene through a 1 s fade.
void openFailedScreen(int score, int stars, int theme, int level, int targetScore);
// The level-failed layer over the play layer `play` at z 600, its corner at the play layer's.
void layFailedOverPlay(engine::Layer* play, int score, int stars, int theme, int level,
                       int targetScore);
