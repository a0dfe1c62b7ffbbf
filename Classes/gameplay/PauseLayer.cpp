#include "gameplay/PauseLayer.h"

#include "Screens.h"
#include "engine/actions.h"
#include "engine/director.h"
#include "engine/sprite.h"
#include "engine/transition.h"
#include "gameplay/ControlLayer.h"
#include "gameplay/LayerGamePlay.h"
#include "gameplay/PauseButtonLayout.h"
#include "services/AAABridge.h"
#include "services/AAAUserDefaultManager.h"
#include "services/GameSound.h"

using engine::Vec2;

// One of the three buttons: a ring with a fruit on top, flying in together from below.
struct PauseLayer::Button {
    const PauseButtonPlace& place;
    int ringZ;
    int ringTag;
    Vec2 from;
    void (PauseLayer::*press)(engine::Ref*);
};

namespace {

constexpr const char* kClick = "sounds/btnsnd.mp3";

}  // namespace

PauseLayer* PauseLayer::create(int theme, int level) {
    auto* layer = new PauseLayer();
    if (layer->initWith(theme, level)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool PauseLayer::initWith(int t, int l) {
    if (!Layer::init()) return false;
    theme = t;
    level = l;
    if (engine::Sprite* panel = engine::Sprite::createWithSpriteFrameName("ktpausedbg.png")) {
        panel->setScale(1.2f);
        panel->setPosition(640, 720);
        addChild(panel, 1, 1);
        panel->runAction(engine::MoveTo::create(0.1f, Vec2(640, 450)));
    }
    scheduleOnce(&PauseLayer::createMenu, 0.1f);
    scheduleOnce(&PauseLayer::createRetry, 0.2f);
    scheduleOnce(&PauseLayer::createResume, 0.3f);
    scheduleOnce(&PauseLayer::showoffwall, 0.6f);
    AAABridge::showBanner();
    return true;
}

engine::Menu* PauseLayer::flyInButton(const Button& b) {
    const Vec2 to(b.place.x, b.place.y);
    engine::MenuItemSprite* item = engine::MenuItemSprite::create(
        engine::Sprite::createWithSpriteFrameName(b.place.ring),
        engine::Sprite::createWithSpriteFrameName(b.place.ring), this, b.press);
    if (!item) return nullptr;
    item->setScale(kPauseRingScale);
    engine::Menu* ring = engine::Menu::createWithItem(item);
    // Ahead of the full-screen backdrop, which swallows every touch it sees.
    ring->setTouchPriority(engine::Menu::kDefaultPriority - 1);
    ring->setPosition(b.from);
    addChild(ring, b.ringZ, b.ringTag);
    ring->runAction(engine::MoveTo::create(0.2f, to));
    if (engine::Sprite* fruit = engine::Sprite::createWithSpriteFrameName(b.place.fruit)) {
        fruit->setScale(b.place.fruitScale);
        fruit->setPosition(b.from);
        addChild(fruit, 12);
        fruit->runAction(engine::MoveTo::create(0.2f, to));
    }
    return ring;
}

void PauseLayer::createMenu(float) {
    menuRing = flyInButton(
        {kPauseMenuPlace, 3, engine::kInvalidTag, Vec2(-23, -139), &PauseLayer::menuFunc});
}

void PauseLayer::createRetry(float) {
    retryRing = flyInButton(
        {kPauseRestartPlace, 3, engine::kInvalidTag, Vec2(640, -139), &PauseLayer::restartFunc});
}

void PauseLayer::createResume(float) {
    resumeRing = flyInButton({kPauseResumePlace, 2, 2, Vec2(1303, -139), &PauseLayer::resumeFunc});
}

void PauseLayer::showoffwall(float) {
    AAABridge::showOfferWall();
}

void PauseLayer::resumeFunc(engine::Ref*) {
    playSound(kClick);
    if (auto* control = dynamic_cast<ControlLayer*>(getParent())) control->resumegameFun();
}

void PauseLayer::menuFunc(engine::Ref*) {
    if (auto* control = dynamic_cast<ControlLayer*>(getParent())) control->resumegameFun();
    playSound(kClick);
    engine::Director::getInstance()->replaceScene(
        engine::TransitionPageTurn::create(0.8f, openWelcome(), true));
}

void PauseLayer::restartFunc(engine::Ref*) {
    playSound(kClick);
    // The new scene starts its level track from the beginning, even the one that was playing.
    AAAUserDefaultManager::sharedAAAUserDefaultManager()->playingMusic = kTrackNone;
    engine::Director* director = engine::Director::getInstance();
    director->resume();
    director->replaceScene(
        engine::TransitionFade::create(0.8f, LayerGamePlay::scene(theme, level)));
}
