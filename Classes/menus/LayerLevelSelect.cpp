#include "menus/LayerLevelSelect.h"

#include <cstdio>

#include "Screens.h"
#include "engine/director.h"
#include "engine/node_description.h"
#include "engine/transition.h"
#include "menus/LayerThemeSelect.h"
#include "services/AAABridge.h"
#include "services/AAAUserDefaultManager.h"
#include "services/GameAssets.h"
#include "services/GameSound.h"
#include "widgets/AAANumber.h"
#include "widgets/FruitButton.h"
#include "widgets/SoundToggles.h"

engine::Scene* LayerLevelSelect::scene(int theme) {
    return sceneWith(create(theme));
}

LayerLevelSelect* LayerLevelSelect::create(int theme) {
    return engine::createObject<LayerLevelSelect>(theme);
}

engine::Vec2 LayerLevelSelect::buttonPosition(int k) {
    return engine::Vec2(290.0f + 174.0f * static_cast<float>(k % 5), k < 5 ? 450.0f : 275.0f);
}

bool LayerLevelSelect::init(int t) {
    if (!engine::Layer::init()) return false;
    theme = t < 1 ? 1 : t > 4 ? 4 : t;
    playMusicTrack(kTrackMenu);
    preloadEffectsFor(ScreenSheets::Menus);
    // A level button turns the page at once: the background sheet of this theme's levels is read
    // while the player chooses, so that the turn does not stop to read it.
    prepareSheetsFor(ScreenSheets::Level, firstLevel());

    engine::Sprite* background = engine::Sprite::createWithSpriteFrameName("ktlevel_bg.png");
    engine::Sprite* heading = engine::Sprite::createWithSpriteFrameName("ktselectlevel.png");
    if (!background || !heading) return false;
    background->setPosition(engine::Vec2(640, 360));
    addChild(background, 0);
    heading->setPosition(engine::Vec2(640, 610));
    addChild(heading, 1);

    const int unlocked = AAAUserDefaultManager::sharedAAAUserDefaultManager()->unlockedLevel;
    for (int k = 0; k < 10; ++k) {
        const int level = firstLevel() + k;
        if (!addLevelButton(level, buttonPosition(k), level <= unlocked)) return false;
    }
    back = addBackButton(this, &LayerLevelSelect::backAction);
    if (!back.ring) return false;

    setKeypadEnabled(true);
    if (SoundToggles* toggles = SoundToggles::create(SoundToggles::kMenuScreen))
        addChild(toggles, SoundToggles::kZ);
    AAABridge::showBanner();
    return true;
}

bool LayerLevelSelect::addLevelButton(int level, const engine::Vec2& at, bool open) {
    engine::MenuItemSprite* item = frameItem(open ? "slevelbtn.png" : "slevelbtn_lock.png",
                                             open ? "slevelbtn.png" : "slevelbtn_lock.png", true);
    engine::Sprite* fruit =
        engine::Sprite::createWithSpriteFrameName(open ? "levelfruit.png" : "levelfruit_lock.png");
    if (!item || !fruit) return false;
    if (open)
        item->setCallback(this, &LayerLevelSelect::levelFun);
    else
        item->setCallback(this, &LayerLevelSelect::levelFunUnlock);
    item->setTag(level);
    engine::Menu* ring = menuOfItem(item);
    if (!ring) return false;
    ring->setPosition(at);
    addChild(ring, open ? 10 : 12);
    fruit->setPosition(at);
    addChild(fruit, 15, level + 1000);
    turnFruitButton(item, fruit);

    if (open) {
        AAANumber5* number = AAANumber5::create(level, 28);
        if (!number) return false;
        number->setPosition(engine::Vec2(at.x - (level < 10 ? 20.0f : 35.0f), at.y - 23));
        addChild(number, 21);
    }
    char star[32];
    std::snprintf(
        star, sizeof star, "ktstar%d.png",
        open ? AAAUserDefaultManager::sharedAAAUserDefaultManager()->getStarsNumber(theme, level)
             : 0);
    engine::Sprite* stars = engine::Sprite::createWithSpriteFrameName(star);
    if (!stars) return false;
    stars->setPosition(engine::Vec2(at.x, at.y - 58));
    addChild(stars, 25, level + 2000);
    return true;
}

void LayerLevelSelect::describe(engine::NodeDescription& out) const {
    Layer::describe(out);
    out.fieldInt("theme", theme);
}

void LayerLevelSelect::levelFunUnlock(engine::Ref*) {
    playSound("sounds/levelclocksnd.mp3");
}

void LayerLevelSelect::levelFun(engine::Ref* sender) {
    lastLevel = static_cast<engine::Node*>(sender)->getTag();
    playSound("sounds/btnsnd.mp3");
    if (buttonBusy) return;
    buttonBusy = true;
    startLevel();
}

void LayerLevelSelect::startLevel() {
    engine::Director::getInstance()->replaceScene(
        engine::TransitionPageTurn::create(0.8f, openLevel(theme, lastLevel), false));
}

void LayerLevelSelect::backAction(engine::Ref*) {
    runFruitSlice(this, back.ring, back.fruit, sliceRecipe(kSliceLevelSelectBack),
                  &LayerLevelSelect::backfun);
}

void LayerLevelSelect::backfun(engine::Node*) {
    engine::Director::getInstance()->replaceScene(
        engine::TransitionPageTurn::create(0.5f, LayerThemeSelect::scene(theme), true));
}

void LayerLevelSelect::keyBackClicked() {
    backAction(nullptr);
}

void LayerLevelSelect::keyMenuClicked() {
    AAABridge::showOfferWall();
}

void LayerLevelSelect::onEnterTransitionDidFinish() {
    engine::Layer::onEnterTransitionDidFinish();
    // The menus' sheets and the one read ahead for the levels.
    releaseSheetsNotDrawnBy(ScreenSheets::Level, firstLevel());
    unloadEffectsNotPlayedBy(ScreenSheets::Menus);
}

engine::Scene* openLevelSelect(int theme) {
    return LayerLevelSelect::scene(theme);
}
