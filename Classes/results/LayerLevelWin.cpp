#include "results/LayerLevelWin.h"

#include "Screens.h"
#include "data/LevelTable.h"
#include "engine/actions.h"
#include "engine/director.h"
#include "engine/node_description.h"
#include "engine/particle_system.h"
#include "results/ResultButtonLayout.h"
#include "results/ResultParts.h"
#include "services/AAABridge.h"
#include "services/AAAUserDefaultManager.h"
#include "services/GameAssets.h"
#include "services/GameSound.h"
#include "widgets/AAANumber.h"
#include "widgets/FruitButton.h"

using engine::Vec2;

namespace {

// The three falling stars: made above the screen, they drop 400 units into place.
struct FallingStar {
    Vec2 from, to;
    int z;
};
const FallingStar kFallingStars[3] = {
    {{544, 803}, {544, 403}, 300},
    {{646, 823}, {646, 423}, 301},
    {{748, 802}, {748, 402}, 302},
};

// Result screens' fruit buttons are pressed without a grey tint.
FruitButtonLook lookOf(const ResultButtonPlace& p, int ringZ, int ringTurn) {
    return {p.ring, p.fruit, {p.x, p.y}, ringZ, 12, ringTurn, false, p.ringScale};
}
const FruitButtonLook kRetryButton = lookOf(kWonRetryPlace, 1, -1);
const FruitButtonLook kMenuButton = lookOf(kWonMenuPlace, 2, 1);
const FruitButtonLook kNextButton = lookOf(kWonNextPlace, 3, 1);

AAAUserDefaultManager* store() {
    return AAAUserDefaultManager::sharedAAAUserDefaultManager();
}

}  // namespace

engine::Scene* LayerLevelWin::scene(int score, int stars, int theme, int level, int targetScore) {
    return resultScene<LayerLevelWin>(score, stars, theme, level, targetScore);
}

LayerLevelWin* LayerLevelWin::create(int score, int stars, int theme, int level, int targetScore) {
    return createResultScreen<LayerLevelWin>(score, stars, theme, level, targetScore);
}

bool LayerLevelWin::init() {
    if (!engine::Layer::init()) return false;
    visibleSize = engine::Director::getInstance()->getVisibleSize();
    playSound("sounds/gamewin.mp3");
    addResultBackdrop(this, "ktwinbg.png");

    scheduleOnce(&LayerLevelWin::createStar1, 0.5f);
    scheduleOnce(&LayerLevelWin::createScore, 1.5f);
    scheduleOnce(&LayerLevelWin::createButtons, 1.5f);
    recordResult();
    AAABridge::showBanner();
    scheduleOnce(&LayerLevelWin::createNewRecord, 2.5f);

    const char* const confetti[3] = {"wingame1.plist", "wingame2.plist", "wingame3.plist"};
    for (int i = 0; i < 3; ++i) {
        if (engine::ParticleSystem* p = engine::ParticleSystem::create(confetti[i])) {
            p->setPosition(visibleSize.width / 2 + 300.0f * static_cast<float>(i - 1), 720);
            addChild(p, 700);
        }
    }
    return true;
}

void LayerLevelWin::recordResult() {
    AAAUserDefaultManager* s = store();
    // The level's records belong to the theme that holds it, whichever theme is current, so that
    // the level select, the gameplay scene's best score and the badge all read the same keys.
    const int levelTheme = themeOfLevel(result.level);
    s->setLevelUnlocked(result.level + 1);
    s->saveStarsNumber(levelTheme, result.level, result.stars);
    // The theme select follows the player into the next theme once its first level is open; the
    // last theme wraps round to the first.
    switch (s->unlockedLevel) {
        case 10:
            s->currentTheme = 2;
            break;
        case 20:
            s->currentTheme = 3;
            break;
        case 30:
            s->currentTheme = 4;
            break;
        case 40:
            s->currentTheme = 1;
            break;
        default:
            break;
    }
    previousBest = s->getBestScore(levelTheme, result.level);
    s->saveBestScore(levelTheme, result.level, result.score);
}

void LayerLevelWin::dropStar(int index, void (LayerLevelWin::*landed)(engine::Node*)) {
    const FallingStar& f = kFallingStars[index];
    engine::Sprite* star = engine::Sprite::createWithSpriteFrameName("ktsstar.png");
    if (!star) return;
    star->setScale(2.0f);
    star->setPosition(f.from);
    addChild(star, f.z);
    star->runAction(engine::Sequence::create(
        {engine::DelayTime::create(0.5f), engine::MoveTo::create(0.1f, f.to),
         engine::ScaleTo::create(0.2f, 1.0f), engine::CallFunc::create(this, landed)}));
}

void LayerLevelWin::createStar1(float) {
    if (result.stars >= 1) dropStar(0, &LayerLevelWin::createStar2);
}

void LayerLevelWin::createStar2(engine::Node*) {
    playSound("sounds/winstar1.mp3");
    if (result.stars >= 2) dropStar(1, &LayerLevelWin::createStar3);
}

void LayerLevelWin::createStar3(engine::Node*) {
    if (result.stars < 3) return;
    playSound("sounds/winstar2.mp3");
    dropStar(2, &LayerLevelWin::createFeidao);
}

void LayerLevelWin::createFeidao(engine::Node*) {
    playSound("sounds/winstar3.mp3");
}

void LayerLevelWin::createScore(float) {
    scoreDisplay = addResultScore(this, result.score);
}

void LayerLevelWin::createButtons(float) {
    const FruitButton retry = addFruitButton(this, kRetryButton, &LayerLevelWin::retryAction);
    retryButton = retry;
    const FruitButton menu = addFruitButton(this, kMenuButton, &LayerLevelWin::menuAction);
    menuButton = menu;
    const FruitButton next = addFruitButton(this, kNextButton, &LayerLevelWin::nextAction);
    nextButton = next;
    AAABridge::showOfferWall();
}

void LayerLevelWin::createNewRecord(float) {
    if (store()->getBestScore(themeOfLevel(result.level), result.level) <= previousBest) return;
    // Both come down from above the screen to rest above the buttons.
    const ResultBadgePlace& f = kRecordBadgeFront;
    if (engine::Sprite* front = engine::Sprite::createWithSpriteFrameName(f.frame)) {
        front->setScale(f.largestScale);
        front->setPosition(f.x, f.y + 720);
        addChild(front, 300);
        front->runAction(engine::Sequence::create(
            {engine::MoveTo::create(0.3f, Vec2(f.x, f.y)), engine::ScaleTo::create(0.2f, 1.0f)}));
    }
    const ResultBadgePlace& r = kRecordBadgeRays;
    if (engine::Sprite* back = engine::Sprite::createWithSpriteFrameName(r.frame)) {
        back->setPosition(r.x, r.y + 720);
        addChild(back, 299);
        back->runAction(engine::Sequence::create({engine::DelayTime::create(0.5f),
                                                  engine::MoveTo::create(0.3f, Vec2(r.x, r.y)),
                                                  engine::ScaleTo::create(0.2f, 1.0f)}));
        turnForever(back, -1);
    }
    scheduleOnce(&LayerLevelWin::createNewRecordSND, 0.6f);
}

void LayerLevelWin::createNewRecordSND(float) {
    playSound("sounds/winnewrecordsnd.mp3");
}

void LayerLevelWin::menuAction(engine::Ref*) {
    if (runFruitSlice(this, menuButton.ring, menuButton.fruit, sliceRecipe(kSliceWonMenu),
                      &LayerLevelWin::menufun))
        prepareSheetsFor(ScreenSheets::TitleAndHelp);
}

void LayerLevelWin::nextAction(engine::Ref*) {
    if (runFruitSlice(this, nextButton.ring, nextButton.fruit, sliceRecipe(kSliceWonNext),
                      &LayerLevelWin::nextfun))
        prepareSheetsFor(ScreenSheets::Menus);
}

void LayerLevelWin::retryAction(engine::Ref*) {
    runFruitSlice(this, retryButton.ring, retryButton.fruit, sliceRecipe(kSliceWonRetry),
                  &LayerLevelWin::retryfun);
}

void LayerLevelWin::menufun(engine::Node*) {
    pageTurnTo(openWelcome(), true);
    AAABridge::showBanner();
}

void LayerLevelWin::nextfun(engine::Node*) {
    // The last level of the first three themes leads on to the next theme; every other level,
    // the last of all included, back to its theme's levels.
    if (result.level == 10 || result.level == 20 || result.level == 30) {
        store()->currentTheme = result.level / 10 + 1;
        pageTurnTo(openThemeSelect(), true);
    } else {
        pageTurnTo(openLevelSelect(result.theme), true);
    }
}

void LayerLevelWin::retryfun(engine::Node*) {
    pageTurnTo(openLevel(result.theme, result.level), false);
    AAABridge::hideBanner();
}

void LayerLevelWin::describe(engine::NodeDescription& out) const {
    Layer::describe(out);
    out.fieldInt("score", result.score);
    out.fieldInt("stars", result.stars);
    out.fieldInt("level", result.level);
    out.fieldInt("theme", result.theme);
    out.fieldInt("targetScore", result.targetScore);
    out.fieldInt("previousBest", previousBest);
    out.fieldBool("buttonBusy", buttonBusy);
}

engine::Scene* wonScene(const LevelResult& r) {
    return LayerLevelWin::scene(r.score, r.stars, r.theme, r.level, r.targetScore);
}

void openWonScreen(int score, int stars, int theme, int level, int targetScore) {
    fadeTo(wonScene({score, stars, theme, level, targetScore}));
}
