#include "gameplay/ControlLayer.h"

#include "engine/actions.h"
#include "engine/actions_instant.h"
#include "engine/director.h"
#include "engine/node_description.h"
#include "engine/sprite.h"
#include "gameplay/LayerGamePlay.h"
#include "gameplay/PauseLayer.h"
#include "services/AAABridge.h"
#include "services/GameSound.h"

namespace {

constexpr const char* kClick = "sounds/btnsnd.mp3";

engine::Director* director() {
    return engine::Director::getInstance();
}

}  // namespace

ControlLayer* ControlLayer::create(int theme, int level) {
    auto* layer = new ControlLayer();
    if (layer->initWith(theme, level)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool ControlLayer::initWith(int t, int l) {
    if (!Layer::init()) return false;
    theme = t;
    level = l;
    pauseItem =
        engine::MenuItemSprite::create(engine::Sprite::createWithSpriteFrameName("ktpausebtn1.png"),
                                       engine::Sprite::createWithSpriteFrameName("ktpausebtn2.png"),
                                       this, &ControlLayer::menuPauseCallback);
    if (pauseItem) {
        engine::Menu* menu = engine::Menu::createWithItem(pauseItem);
        // The pause button keeps working while the pause menu is up, ahead of its backdrop,
        // which covers the screen and swallows every touch it sees.
        menu->setTouchPriority(engine::Menu::kDefaultPriority - 1);
        menu->setPosition(45, 45);
        addChild(menu, 0);
    }
    return true;
}

void ControlLayer::describe(engine::NodeDescription& out) const {
    Layer::describe(out);
    out.fieldInt("level", level);
    out.fieldInt("theme", theme);
}

bool ControlLayer::levelOver() const {
    auto* game = dynamic_cast<LayerGamePlay*>(getParent());
    return game && game->isOver();
}

void ControlLayer::menuPauseCallback(engine::Ref*) {
    if (director()->isPaused()) {
        playSound(kClick);
        resumeMusic();
        AAABridge::hideBanner();
        director()->resume();
        removeChildByTag(PAUSE_BACKDROP_TAG, true);
        removeChildByTag(PAUSE_LAYER_TAG, true);
        return;
    }
    pressPause();
}

void ControlLayer::backPauseCallback() {
    if (director()->isPaused()) {
        playSound(kClick);
        AAABridge::hideBanner();
        resumeMusic();
        director()->resume();
        // The menu goes on the next frame, once the game runs again.
        if (engine::Node* menu = getChildByTag(PAUSE_LAYER_TAG)) {
            menu->runAction(engine::Sequence::create(
                {engine::CallFunc::create(this, &ControlLayer::resumeGames)}));
        }
        return;
    }
    pressPause();
}

void ControlLayer::pressPause() {
    if (levelOver()) return;
    playSound(kClick);
    if (isPauseMenuOpen()) return;  // a second press while it opens only clicks
    openPauseMenu();
}

void ControlLayer::pauseForHost() {
    if (director()->isPaused() || levelOver() || isPauseMenuOpen()) return;
    openPauseMenu();
}

void ControlLayer::openPauseMenu() {
    AAABridge::showBanner();

    // A full-screen item that takes every touch reaching it, so the play area below gets none.
    if (engine::MenuItemSprite* sheet = engine::MenuItemImage::create(
            "exit/bgbg.png", "exit/bgbg.png", this, &ControlLayer::nothingFunc)) {
        sheet->setScale(2.0f);
        engine::Menu* backdrop = engine::Menu::createWithItem(sheet);
        backdrop->setOpacity(200);
        const engine::Size win = director()->getWinSize();
        backdrop->setPosition(win.width / 2, win.height / 2);
        addChild(backdrop, PAUSE_BACKDROP_TAG, PAUSE_BACKDROP_TAG);
    }

    pauseMusic();

    PauseLayer* menu = PauseLayer::create(theme, level);
    if (!menu) return;
    menu->setPosition(0, 0);
    menu->setScale(1.5f);
    addChild(menu, PAUSE_LAYER_TAG, PAUSE_LAYER_TAG);
    // The game freezes once the menu has settled, 0.7 s after the press.
    menu->runAction(engine::Sequence::create(
        {engine::EaseElasticOut::create(engine::ScaleTo::create(0.2f, 1.0f)),
         engine::DelayTime::create(0.5f),
         engine::CallFunc::create(this, &ControlLayer::pauseFun)}));
}

void ControlLayer::levelEnded() {
    if (!isPauseMenuOpen() || director()->isPaused()) return;
    AAABridge::hideBanner();
    resumeMusic();
    removeChildByTag(PAUSE_BACKDROP_TAG, true);
    removeChildByTag(PAUSE_LAYER_TAG, true);
}

void ControlLayer::pauseFun(engine::Node*) {
    stopAllSounds();
    director()->pause();
}

void ControlLayer::resumegameFun() {
    playSound(kClick);
    AAABridge::hideBanner();
    resumeMusic();
    director()->resume();
    if (engine::Node* menu = getChildByTag(PAUSE_LAYER_TAG)) {
        menu->runAction(
            engine::Sequence::create({engine::CallFunc::create(this, &ControlLayer::removeFun)}));
    }
    removeChildByTag(PAUSE_BACKDROP_TAG, true);
}

void ControlLayer::resumeGames(engine::Node*) {
    removeChildByTag(PAUSE_BACKDROP_TAG, true);
    removeChildByTag(PAUSE_LAYER_TAG, true);
}

void ControlLayer::removeFun(engine::Node*) {
    removeChildByTag(PAUSE_LAYER_TAG, true);
}

void ControlLayer::nothingFunc(engine::Ref*) {}
