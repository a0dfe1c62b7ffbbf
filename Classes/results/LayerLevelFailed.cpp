#include "results/LayerLevelFailed.h"

#include "Screens.h"
#include "engine/actions.h"
#include "engine/actions_instant.h"
#include "engine/node_description.h"
#include "results/ResultButtonLayout.h"
#include "results/ResultParts.h"
#include "services/AAABridge.h"
#include "services/GameAssets.h"
#include "services/GameSound.h"
#include "widgets/AAANumber.h"
#include "widgets/FruitButton.h"

using engine::Vec2;

namespace {

// Result screens' fruit buttons are pressed without a grey tint.
FruitButtonLook lookOf(const ResultButtonPlace& p, int ringZ, int ringTurn) {
    return {p.ring, p.fruit, {p.x, p.y}, ringZ, 12, ringTurn, false, p.ringScale};
}
const FruitButtonLook kMenuButton = lookOf(kFailedMenuPlace, 2, 1);
const FruitButtonLook kMoreButton = lookOf(kFailedMorePlace, 3, 1);
const FruitButtonLook kRetryButton = lookOf(kFailedRetryPlace, 1, -1);

// The more-games overlay opened from here.
constexpr int kMoreGamesMode = 3;

}  // namespace

engine::Scene* LayerLevelFailed::scene(int score, int stars, int theme, int level,
                                       int targetScore) {
    return resultScene<LayerLevelFailed>(score, stars, theme, level, targetScore);
}

LayerLevelFailed* LayerLevelFailed::create(int score, int stars, int theme, int level,
                                           int targetScore) {
    return createResultScreen<LayerLevelFailed>(score, stars, theme, level, targetScore);
}

bool LayerLevelFailed::init() {
    if (!engine::Layer::init()) return false;
    moreGames = nullptr;
    playSound("sounds/gamefailedsnd.mp3");
    addResultBackdrop(this, "ktfailedbg.png");
    scheduleOnce(&LayerLevelFailed::createScore, 0.4f);
    scheduleOnce(&LayerLevelFailed::createButtons, 0.6f);
    AAABridge::showBanner();
    AAABridge::showOfferWall();
    return true;
}

void LayerLevelFailed::createScore(float) {
    scoreDisplay = addResultScore(this, result.score);
}

void LayerLevelFailed::createButtons(float) {
    const FruitButton menu = addFruitButton(this, kMenuButton, &LayerLevelFailed::menuAction);
    menuButton = menu;
    const FruitButton more = addFruitButton(this, kMoreButton, &LayerLevelFailed::moreAction);
    moreButton = more;
    const FruitButton retry = addFruitButton(this, kRetryButton, &LayerLevelFailed::retryAction);
    retryButton = retry;
}

void LayerLevelFailed::menuAction(engine::Ref*) {
    if (runFruitSlice(this, menuButton.ring, menuButton.fruit, sliceRecipe(kSliceFailedMenu),
                      &LayerLevelFailed::menufun))
        prepareSheetsFor(ScreenSheets::TitleAndHelp);
}

void LayerLevelFailed::retryAction(engine::Ref*) {
    runFruitSlice(this, retryButton.ring, retryButton.fruit, sliceRecipe(kSliceFailedRetry),
                  &LayerLevelFailed::retryfun);
}

void LayerLevelFailed::moreAction(engine::Ref*) {
    runFruitSlice(this, moreButton.ring, moreButton.fruit, sliceRecipe(kSliceFailedMore),
                  &LayerLevelFailed::morefun);
}

void LayerLevelFailed::menufun(engine::Node*) {
    pageTurnTo(openWelcome(), true);
    AAABridge::showBanner();
}

void LayerLevelFailed::retryfun(engine::Node*) {
    pageTurnTo(openLevel(result.theme, result.level), false);
    AAABridge::hideBanner();
}

engine::Layer* LayerLevelFailed::playLayer() const {
    return dynamic_cast<engine::Layer*>(getParent());
}

void LayerLevelFailed::morefun(engine::Node*) {
    // The more button comes back and every button reacts again, the overlay open or not.
    if (moreButton.ring)
        moreButton.ring->runAction(engine::JumpTo::create(1.0f, kMoreButton.at, 150, 1));
    if (moreButton.fruit) moreButton.fruit->setVisible(true);
    buttonBusy = false;
    if (moreGames) {
        closeShowMoreGames();
        return;
    }
    // Over the play area the play layer's back key would leave the level under the overlay.
    if (engine::Layer* play = playLayer()) play->setKeypadEnabled(false);
    moreGames = openMoreGames(this, kMoreGamesMode);
    if (!moreGames) return;
    moreGames->setPosition(0, -720);
    addChild(moreGames, 100000);
    moreGames->runAction(engine::EaseSineIn::create(engine::MoveTo::create(0.5f, Vec2(0, 0))));
}

void LayerLevelFailed::closeShowMoreGames() {
    if (!moreGames) return;
    moreGames->runAction(engine::Sequence::create(
        {engine::EaseSineIn::create(engine::MoveTo::create(0.5f, Vec2(0, -480))),
         engine::CallFunc::create(this, &LayerLevelFailed::removeShowMoreGames)}));
    playSound("sounds/btnsnd.mp3");
}

void LayerLevelFailed::removeShowMoreGames(engine::Node*) {
    if (moreGames) removeChild(moreGames, true);
    moreGames = nullptr;
    if (engine::Layer* play = playLayer()) play->setKeypadEnabled(true);
}

void LayerLevelFailed::describe(engine::NodeDescription& out) const {
    Layer::describe(out);
    out.fieldInt("score", result.score);
    out.fieldInt("stars", result.stars);
    out.fieldInt("level", result.level);
    out.fieldInt("theme", result.theme);
    out.fieldInt("targetScore", result.targetScore);
    out.fieldBool("buttonBusy", buttonBusy);
}

engine::Scene* failedScene(const LevelResult& r) {
    return LayerLevelFailed::scene(r.score, r.stars, r.theme, r.level, r.targetScore);
}

engine::Layer* failedOverPlay(const LevelResult& r) {
    return LayerLevelFailed::create(r.score, r.stars, r.theme, r.level, r.targetScore);
}

void openFailedScreen(int score, int stars, int theme, int level, int targetScore) {
    fadeTo(failedScene({score, stars, theme, level, targetScore}));
}

void layFailedOverPlay(engine::Layer* play, int score, int stars, int theme, int level,
                       int targetScore) {
    engine::Layer* failed = failedOverPlay({score, stars, theme, level, targetScore});
    if (!play || !failed) return;
    failed->setAnchorPoint(engine::Vec2(0, 0));
    failed->setPosition(0, 0);
    play->addChild(failed, 600);
}
