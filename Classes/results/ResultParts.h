// What the level-won and level-failed screens share: their making from the five result values,
// the backdrop with its banner sliding in from the top edge, the final score counting up from 0,
// and the page turn that leaves them.
#pragma once

#include "engine/layer.h"

class AAANumber4;

// The result background (z 0), the score board (z 10) and the banner frame `banner` (z 11), which
// slides from the top edge down to its place in 0.2 s.
void addResultBackdrop(engine::Layer* screen, const char* banner);
// The score label (z 20) and a display (z 25) counting up from 0 to `score`, with its sound.
AAANumber4* addResultScore(engine::Layer* screen, int score);
// Leaves a result screen for `scene` through a page turn of 0.8 s.
void pageTurnTo(engine::Scene* scene, bool backwards);
// Replaces the running scene with a result's `scene` through a 1 s fade.
void fadeTo(engine::Scene* scene);

// A result screen made from (score, stars, theme, level, target score); null when its set-up
// fails.
template <class Screen>
Screen* createResultScreen(int score, int stars, int theme, int level, int targetScore) {
    auto* screen = new Screen();
    screen->result = {score, stars, theme, level, targetScore};
    if (screen->init()) {
        screen->autorelease();
        return screen;
    }
    delete screen;
    return nullptr;
}

// A new scene holding one such screen.
template <class Screen>
engine::Scene* resultScene(int score, int stars, int theme, int level, int targetScore) {
    engine::Scene* scene = engine::Scene::create();
    if (Screen* screen = Screen::create(score, stars, theme, level, targetScore))
        scene->addChild(screen);
    return scene;
}
