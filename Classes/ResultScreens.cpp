#include "ResultScreens.h"

#include "LayerLevelFailed.h"
#include "LayerLevelWin.h"
#include "engine/director.h"
#include "engine/transition.h"

namespace {
void fadeTo(engine::Scene* scene) {
    engine::Director::getInstance()->replaceScene(engine::TransitionFade::create(1.0f, scene));
}
}  // namespace

void openWonScreen(int score, int stars, int theme, int level, int targetScore) {
    fadeTo(LayerLevelWin::scene(score, stars, theme, level, targetScore));
}

void openFailedScreen(int score, int stars, int theme, int level, int targetScore) {
    fadeTo(LayerLevelFailed::scene(score, stars, theme, level, targetScore));
}

void layFailedOverPlay(engine::Layer* play, int score, int stars, int theme, int level,
                       int targetScore) {
    LayerLevelFailed* failed = LayerLevelFailed::create(score, stars, theme, level, targetScore);
    if (!play || !failed) return;
    failed->setAnchorPoint(engine::Vec2(0, 0));
    failed->setPosition(0, 0);
    play->addChild(failed, 600);
}
