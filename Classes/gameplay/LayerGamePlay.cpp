// Set-up of a level and the start of play.
#include "gameplay/LayerGamePlay.h"

#include <cstdio>

#include "Screens.h"
#include "data/LevelTable.h"
#include "engine/actions.h"
#include "engine/actions_instant.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/node_description.h"
#include "engine/random.h"
#include "engine/texture_cache.h"
#include "gameplay/Blade.h"
#include "gameplay/DrawLines.h"
#include "gameplay/SpriteFruit.h"
#include "services/AAABridge.h"
#include "services/AAAUserDefaultManager.h"
#include "services/GameAssets.h"
#include "services/GameSound.h"
#include "widgets/AAANumber.h"
#include "widgets/ProgressView.h"
#include "widgets/PromptSprite.h"
#include "widgets/TypedNumber.h"

using engine::Vec2;

const Vec2 kStarSlots[3] = {{149, 685}, {223, 685}, {297, 685}};

namespace {

// The routine that starts a level range's play (its music and background are in the level
// table). Row 0 is for a level outside 1..40.
void (LayerGamePlay::*const kRangeStarts[5])() = {
    &LayerGamePlay::startGame1, &LayerGamePlay::startGame1, &LayerGamePlay::startGame2,
    &LayerGamePlay::startGame3, &LayerGamePlay::startGame4,
};

// A 1-based choice of `count` from one draw of the game's generator: int(r / 2^31 * count + 1).
int drawOneOf(int count) {
    return static_cast<int>(static_cast<double>(engine::nextRandom()) / 2147483648.0 * count + 1.0);
}

engine::Sprite* frameSprite(const char* name, const Vec2& at, float scale = 1.0f) {
    engine::Sprite* s = engine::Sprite::createWithSpriteFrameName(name);
    if (!s) return nullptr;
    s->setPosition(at);
    s->setScale(scale);
    return s;
}

}  // namespace

engine::Scene* LayerGamePlay::scene(int theme, int level) {
    engine::Scene* scene = engine::Scene::create();
    if (LayerGamePlay* layer = create(theme, level)) scene->addChild(layer);
    return scene;
}

LayerGamePlay* LayerGamePlay::create(int theme, int level) {
    auto* layer = new LayerGamePlay();
    layer->theme = theme;
    layer->level = level;
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

LayerGamePlay::~LayerGamePlay() = default;

void LayerGamePlay::startMusic() {
    const int track = levelRangeLook(level).track;
    if (track != kTrackNone) playMusicTrack(track);
}

bool LayerGamePlay::init() {
    if (!engine::Layer::init()) return false;
    if (!isValidLevel(level)) {
        // Every caller passes a level from the select screens; anything else has no table entry.
        engine::logError("the gameplay scene was asked for level %d, which does not exist", level);
        return false;
    }
    engine::Director* director = engine::Director::getInstance();

    startMusic();
    preloadEffectsFor(ScreenSheets::Level);
    targetScore = kLevelTargetScore[level - 1];
    timeLeft = kLevelSeconds[level - 1];
    visibleOrigin = director->getVisibleOrigin();
    visibleSize = director->getVisibleSize();

    timeDisplay = AAANumber3::create(timeLeft, 23);
    if (timeDisplay) {
        timeDisplay->setPosition(1206, 649);
        addChild(timeDisplay, 120);
    }

    drawLines = DrawLines::create();
    if (drawLines) {
        drawLines->setTouchEnabled(false);
        addChild(drawLines, 10);
    }

    fruits.clear();

    engine::logDebug("level %d", level);
    if (engine::Sprite* bg = frameSprite(levelRangeLook(level).background,
                                         Vec2(visibleSize.width / 2, visibleSize.height / 2))) {
        addChild(bg, 0);
    }

    currentBlade = nullptr;
    int trail = drawOneOf(5);
    if (trail < 2 || trail > 5) trail = 1;
    char trailFile[32];
    std::snprintf(trailFile, sizeof trailFile, "kteffect%d.png", trail);
    engine::Texture2D* trailTexture = engine::TextureCache::getInstance().addImage(trailFile);
    for (int i = 0; i < 3; ++i) {
        Blade* blade = Blade::bladeWithMaximumPoint(50);
        blade->setAutoDim(false);
        blade->setTexture(trailTexture);
        addChild(blade, 2);
        blades.emplace_back(blade);
    }

    setTouchEnabled(false);
    setKeypadEnabled(true);

    progressBar = ProgressView::create();
    progressBar->setBackgroundTexture("hb2.png");
    progressBar->setForegroundTexture("hb1.png");
    progressBar->setTotalProgress(100);
    progressBar->setCurrentProgress(0);
    progressBar->setPosition(193, 672);
    addChild(progressBar, 21);

    addHud();
    createTarget();
    scheduleOnce(&LayerGamePlay::setBegin, 1.0f);
    scheduleUpdate();
    AAABridge::hideBanner();
    return true;
}

void LayerGamePlay::addHud() {
    scoreDisplay = AAANumber4::create(score, 25);
    if (scoreDisplay) {
        scoreDisplay->setPosition(93, 618);
        addChild(scoreDisplay, 20);
    }
    if (engine::Sprite* s = frameSprite("ktbest.png", Vec2(33, 618), 0.5f)) addChild(s, 20);
    // The record belongs to the level, so it is read under the theme that holds the level.
    const int best = AAAUserDefaultManager::sharedAAAUserDefaultManager()->getBestScore(
        themeOfLevel(level), level);
    if (TypedNumber* bestDisplay = TypedNumber::create(best, 30, 6)) {
        bestDisplay->setPosition(55, 606);
        bestDisplay->setScale(0.5f);
        addChild(bestDisplay, 20);
    }
    if (engine::Sprite* s = frameSprite("kttag.png", Vec2(33, 677))) addChild(s, 20);
    if (engine::Sprite* s = frameSprite("ktjt.png", Vec2(198, 635))) addChild(s, 20);
    targetDisplay = AAANumber4::create(0, 25);
    if (targetDisplay) {
        targetDisplay->setPosition(219, 618);
        addChild(targetDisplay, 20);
        targetDisplay->setNumberWithAnimation(targetScore);
    }
    if (engine::Sprite* s = frameSprite("ktclock.png", Vec2(1182, 677))) addChild(s, 20);
    for (const Vec2& slot : kStarSlots) {
        if (engine::Sprite* s = frameSprite("ktsstar2.png", slot, 0.6f)) addChild(s, 22);
    }
    for (int i = 0; i < 3; ++i) {
        bigStars[i] = frameSprite("ktsstar.png", Vec2(kStarSlots[i].x, 793), 2.0f);
        if (bigStars[i]) addChild(bigStars[i], 22);
    }
}

void LayerGamePlay::createTarget() {
    promptBackdrop = engine::Sprite::create("exit/bgbg.png");
    if (promptBackdrop) {
        promptBackdrop->setScale(2.0f);
        promptBackdrop->setOpacity(200);
        promptBackdrop->setPosition(640, 360);
        addChild(promptBackdrop, 1000);
    }
    promptSprite = PromptSprite::create(targetScore);
    if (promptSprite) {
        promptSprite->setPosition(0, 510);
        addChild(promptSprite, 1000);
        promptSprite->runAction(engine::Sequence::create(
            {engine::DelayTime::create(0.5f), engine::MoveTo::create(0.8f, Vec2(0, 0)),
             engine::DelayTime::create(1.0f), engine::MoveTo::create(0.8f, Vec2(0, -510)),
             engine::CallFunc::create(this, &LayerGamePlay::removePromptSprite)}));
    }
    // Two target sounds, 0.5 s and 1.7 s in: one timer called twice.
    schedule(&LayerGamePlay::createTargetSnd, 1.2f, 1, 0.5f);
}

void LayerGamePlay::holdTargetCard() {
    if (promptSprite) promptSprite->stopAllActions();
}

void LayerGamePlay::createTargetSnd(float) {
    playSound("sounds/targetsnd.mp3");
}

void LayerGamePlay::setBegin(float) {
    if (drawLines) drawLines->setTouchEnabled(true);
    setTouchEnabled(true);
}

void LayerGamePlay::removePromptSprite(engine::Node*) {
    if (promptSprite) removeChild(promptSprite, true);
    if (promptBackdrop) removeChild(promptBackdrop, true);
    promptSprite = nullptr;
    promptBackdrop = nullptr;
    (this->*kRangeStarts[levelRange(level)])();
    if (level != 1 && (level - 1) % 3 == 0) {
        const CloudPath& c = kCloudPaths[drawOneOf(kCloudPathCount) - 1];
        createCloud(c.from.x, c.from.y, c.to.x, c.to.y, c.seconds, 2);
    }
}

void LayerGamePlay::describe(engine::NodeDescription& out) const {
    Layer::describe(out);
    out.fieldInt("level", level);
    out.fieldInt("theme", theme);
    out.fieldInt("score", score);
    out.fieldInt("stars", stars);
    out.fieldInt("timeLeft", timeLeft);
    out.fieldInt("gameState", gameState);
    out.fieldInt("targetScore", targetScore);
    out.fieldInt("swipeCuts", swipeCuts);
    out.fieldInt("pendingCombo", pendingCombo);
    out.fieldInt("waveSize", waveSize);
}

void LayerGamePlay::onEnterTransitionDidFinish() {
    engine::Layer::onEnterTransitionDidFinish();
    releaseSheetsNotDrawnBy(ScreenSheets::Level, level);
}

engine::Scene* openLevel(int theme, int level) {
    return LayerGamePlay::scene(theme, level);
}
