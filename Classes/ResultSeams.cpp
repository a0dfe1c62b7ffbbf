/*
 * Builds simple result screens that show a level's five numbers, and the way on from them. The won
 * and failed scenes each wrap a seam that listens for the back key; the layer laid over play is
 * returned bare for the caller to add. Pressing back on a seam with its own scene fades to the
 * gameplay scene of the start level.
 */
#include "ResultSeams.h"

#include "AAANumber.h"
#include "GameApplication.h"
#include "LayerGamePlay.h"
#include "LevelTable.h"
#include "engine/director.h"
#include "engine/node_description.h"
#include "engine/sprite.h"
#include "engine/transition.h"

namespace {

// A null layer gives an empty scene, so callers get a scene to switch to even when the seam's
// set-up fails.
engine::Scene* sceneOf(engine::Layer* layer) {
    engine::Scene* scene = engine::Scene::create();
    if (layer) scene->addChild(layer);
    return scene;
}

}  // namespace

engine::Scene* openWonScreen(const LevelResult& result) {
    return sceneOf(ResultSeam::create("LayerLevelWin", result, true));
}

engine::Scene* openFailedScreen(const LevelResult& result) {
    return sceneOf(ResultSeam::create("LayerLevelFailed", result, true));
}

engine::Layer* layFailedOverPlay(const LevelResult& result) {
    return ResultSeam::create("LayerLevelFailed", result, false);
}

engine::Scene* openWelcomeScreen() {
    const int level = GameApplication::startLevel();
    // The theme is derived from the level, so the two can't disagree.
    return LayerGamePlay::scene(themeOfLevel(level), level);
}

ResultSeam* ResultSeam::create(const char* name, const LevelResult& r, bool ownScene) {
    auto* seam = new ResultSeam();
    if (seam->initWith(name, r, ownScene)) {
        seam->autorelease();
        return seam;
    }
    delete seam;
    return nullptr;
}

bool ResultSeam::initWith(const char* name, const LevelResult& r, bool ownScene) {
    if (!Layer::init()) return false;
    // Only the pointer is kept, so the name must outlive the seam; the callers here pass string
    // literals.
    screen = name;
    result = r;
    if (engine::Sprite* sheet = engine::Sprite::create("exit/bgbg.png")) {
        sheet->setScale(2.0f);
        sheet->setOpacity(200);
        sheet->setPosition(640, 360);
        addChild(sheet, 0);
    }
    const int numbers[5] = {r.score, r.stars, r.theme, r.level, r.targetScore};
    for (int i = 0; i < 5; ++i) {
        if (AAANumber4* n = AAANumber4::create(numbers[i], 25)) {
            // One row per number, 70 apart from the top down: score at y 520, then 450, 380, 310
            // and the target score at 240.
            n->setPosition(600, 520 - 70 * i);
            addChild(n, 1);
        }
    }
    // A seam over play must not take the key, or back would be handled here as well as by the
    // gameplay.
    if (ownScene) setKeypadEnabled(true);
    return true;
}

void ResultSeam::describe(engine::NodeDescription& out) const {
    Layer::describe(out);
    out.fieldString("screen", screen);
    out.fieldInt("score", result.score);
    out.fieldInt("stars", result.stars);
    out.fieldInt("theme", result.theme);
    out.fieldInt("level", result.level);
    out.fieldInt("targetScore", result.targetScore);
}

void ResultSeam::keyBackClicked() {
    engine::Director::getInstance()->replaceScene(
        engine::TransitionFade::create(0.6f, openWelcomeScreen()));
}
