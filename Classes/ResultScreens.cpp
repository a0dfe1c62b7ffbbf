/*
 * Turns the five numbers of a finished level into a won or failed screen. The scene functions only
 * build; the open functions build and then hand the scene to the director through a fade, while
 * the layer variant is added to the running play layer instead.
 */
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

engine::Scene* wonScene(const LevelResult& r) {
    return LayerLevelWin::scene(r.score, r.stars, r.theme, r.level, r.targetScore);
}

engine::Scene* failedScene(const LevelResult& r) {
    return LayerLevelFailed::scene(r.score, r.stars, r.theme, r.level, r.targetScore);
}

engine::Layer* failedOverPlay(const LevelResult& r) {
    return LayerLevelFailed::create(r.score, r.stars, r.theme, r.level, r.targetScore);
}

void openWonScreen(int score, int stars, int theme, int level, int targetScore) {
    // The braces fill LevelResult in field order. All five are ints, so swapped arguments would
    // compile without complaint.
    fadeTo(wonScene({score, stars, theme, level, targetScore}));
}

void openFailedScreen(int score, int stars, int theme, int level, int targetScore) {
    fadeTo(failedScene({score, stars, theme, level, targetScore}));
}

void layFailedOverPlay(engine::Layer* play, int score, int stars, int theme, int level,
                       int targetScore) {
    engine::Layer* failed = failedOverPlay({score, stars, theme, level, targetScore});
    // The layer is created before this check, so a null play layer still costs its creation but
    // nothing is shown.
    if (!play || !failed) return;
    failed->setAnchorPoint(engine::Vec2(0, 0));
    failed->setPosition(0, 0);
    // The play layer becomes the parent, so the failed layer moves and goes away with it.
    play->addChild(failed, 600);
}
