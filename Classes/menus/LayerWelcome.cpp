#include "menus/LayerWelcome.h"

#include <string>
#include <vector>

#include "Screens.h"
#include "engine/actions.h"
#include "engine/animation.h"
#include "engine/director.h"
#include "engine/transition.h"
#include "menus/LayerHelp.h"
#include "menus/LayerThemeSelect.h"
#include "services/AAABridge.h"
#include "services/AAAUserDefaultManager.h"
#include "services/GameAssets.h"
#include "services/GameSound.h"
#include "widgets/FruitButton.h"
#include "widgets/SoundToggles.h"

namespace {

struct ButtonSpec {
    const char* ring;
    const char* fruit;
    void (LayerWelcome::*press)(engine::Ref*);
    engine::Vec2 at;
    float popIn;
    FruitButtonNodes LayerWelcome::*nodes;
};

const ButtonSpec kButtons[] = {
    {"ktplaybtn.png",
     "ktxigua.png",
     &LayerWelcome::playAction,
     {750, 330},
     0.4f,
     &LayerWelcome::play},
    {"kthelpbtn.png",
     "ktjuzi.png",
     &LayerWelcome::helpAction,
     {425, 273},
     0.5f,
     &LayerWelcome::help},
    {"ktmorebtn.png",
     "ktpinguo.png",
     &LayerWelcome::moreAction,
     {1075, 387},
     0.5f,
     &LayerWelcome::more},
};

// The theme of the highest unlocked level; once every level is won, the first.
int themeForUnlockedLevel(int unlocked) {
    if (unlocked <= 10) return 1;
    if (unlocked <= 20) return 2;
    if (unlocked <= 30) return 3;
    if (unlocked <= 40) return 4;
    return 1;
}

}  // namespace

engine::Scene* LayerWelcome::scene() {
    return sceneWith(create());
}

LayerWelcome* LayerWelcome::create() {
    return engine::createObject<LayerWelcome>();
}

bool LayerWelcome::init() {
    if (!Layer::init()) return false;
    loadGameSheets();
    playMusicTrack(kTrackMenu);
    preloadEffectsFor(ScreenSheets::TitleAndHelp);

    engine::Sprite* background = engine::Sprite::createWithSpriteFrameName("ktwelcomebg.png");
    engine::Sprite* title = engine::Sprite::createWithSpriteFrameName("kttitleslice1.png");
    if (!background || !title) return false;
    background->setPosition(engine::Vec2(640, 360));
    addChild(background, 0);
    title->setPosition(engine::Vec2(865, 610));
    addChild(title, 0);
    std::vector<std::string> frames;
    for (int n = 1; n <= 14; ++n)
        frames.push_back("kttitleslice" + std::to_string(n) + ".png");
    if (engine::Animation* slices = engine::Animation::createWithFrameNames(frames, 0.1f)) {
        title->runAction(engine::RepeatForever::create(engine::Sequence::create(
            {engine::DelayTime::create(1.0f), engine::Animate::create(slices)})));
    }

    for (const ButtonSpec& b : kButtons) {
        FruitButtonNodes& nodes = this->*b.nodes;
        nodes.ring = frameMenu(b.ring, b.ring, true, this, b.press);
        nodes.fruit = engine::Sprite::createWithSpriteFrameName(b.fruit);
        if (!nodes.ring || !nodes.fruit) return false;
        nodes.ring->setPosition(b.at);
        nodes.fruit->setPosition(b.at);
        addChild(nodes.ring, 3);
        addChild(nodes.fruit, 5);
        turnFruitButton(ringItem(nodes.ring), nodes.fruit);
        popInFruitButton(nodes, b.popIn);
    }

    AAABridge::showBanner();
    AAAUserDefaultManager* store = AAAUserDefaultManager::sharedAAAUserDefaultManager();
    if (store->themeInitLevel == -1) {
        store->themeInitLevel = store->unlockedLevel;
        store->currentTheme = themeForUnlockedLevel(store->unlockedLevel);
    }
    if (SoundToggles* toggles = SoundToggles::create(SoundToggles::kMenuScreen))
        addChild(toggles, SoundToggles::kZ);
    setKeypadEnabled(true);
    return true;
}

void LayerWelcome::playAction(engine::Ref*) {
    if (runFruitSlice(this, play.ring, play.fruit, sliceRecipe(kSliceWelcomePlay),
                      &LayerWelcome::startGame))
        prepareSheetsFor(ScreenSheets::Menus);
}

void LayerWelcome::helpAction(engine::Ref*) {
    runFruitSlice(this, help.ring, help.fruit, sliceRecipe(kSliceWelcomeHelp),
                  &LayerWelcome::startHelp);
}

void LayerWelcome::moreAction(engine::Ref*) {
    runFruitSlice(this, more.ring, more.fruit, sliceRecipe(kSliceWelcomeMore),
                  &LayerWelcome::startMore);
}

void LayerWelcome::startGame(engine::Node*) {
    const int theme = AAAUserDefaultManager::sharedAAAUserDefaultManager()->currentTheme;
    engine::Director::getInstance()->replaceScene(
        engine::TransitionPageTurn::create(0.8f, LayerThemeSelect::scene(theme), false));
}

void LayerWelcome::startHelp(engine::Node*) {
    engine::Director::getInstance()->replaceScene(
        engine::TransitionPageTurn::create(0.8f, LayerHelp::scene(), false));
}

void LayerWelcome::startMore(engine::Node*) {
    if (moreGames) {
        closeShowMoreGames();
    } else if ((moreGames = LayerMoreGames::create(1))) {
        moreGames->setScale(1.6f, 1.5f);
        moreGames->setPosition(engine::Vec2(0, -720));
        addChild(moreGames, 100000);
        moreGames->runAction(slideTo(engine::Vec2(0, 0)));
    }
    // The more button comes back whole, so the three buttons can be pressed again.
    more.fruit->setVisible(true);
    more.fruit->setScale(0.01f);
    more.fruit->runAction(engine::Sequence::create(
        {engine::DelayTime::create(0.5f), engine::ScaleTo::create(0.3f, 1.0f)}));
    more.ring->runAction(engine::JumpTo::create(1.0f, engine::Vec2(1075, 387), 250, 1));
    buttonBusy = false;
}

void LayerWelcome::closeShowMoreGames() {
    // The back key reaches both this layer and the overlay: the second request does nothing.
    if (!moreGames || moreGamesClosing) return;
    moreGamesClosing = true;
    moreGames->runAction(engine::Sequence::create(
        {slideTo(engine::Vec2(0, -720)),
         engine::CallFunc::create(this, &LayerWelcome::removeShowMoreGames)}));
    playSound("sounds/btnsnd.mp3");
    setKeypad(true);
}

void LayerWelcome::removeShowMoreGames(engine::Node*) {
    if (moreGames) moreGames->removeFromParentAndCleanup(true);
    moreGames = nullptr;
    moreGamesClosing = false;
    AAABridge::showBanner();
}

void LayerWelcome::closeExitGame() {
    if (!exitGame || exitGameClosing) return;
    exitGameClosing = true;
    exitGame->runAction(
        engine::Sequence::create({slideTo(engine::Vec2(1580, 180)),
                                  engine::CallFunc::create(this, &LayerWelcome::removeExitGame)}));
    playSound("sounds/btnsnd.mp3");
}

void LayerWelcome::removeExitGame(engine::Node*) {
    if (exitGame) exitGame->removeFromParentAndCleanup(true);
    exitGame = nullptr;
    exitGameClosing = false;
}

void LayerWelcome::setKeypad(bool enabled) {
    setKeypadEnabled(enabled);
}

void LayerWelcome::keyBackClicked() {
    playSound("sounds/btnsnd.mp3");
    if (moreGames) {
        closeShowMoreGames();
        return;
    }
    if (exitGame) {
        closeExitGame();
        return;
    }
    AAABridge::showOfferWall();
    exitGame = LayerExitGame::create();
    if (!exitGame) return;
    exitGame->setScale(1.6f, 1.5f);
    exitGame->setPosition(engine::Vec2(-1280, 180));
    addChild(exitGame, 10000);
    exitGame->runAction(slideTo(engine::Vec2(385, 180)));
}

void LayerWelcome::onEnterTransitionDidFinish() {
    engine::Layer::onEnterTransitionDidFinish();
    releaseSheetsNotDrawnBy(ScreenSheets::TitleAndHelp);
    unloadEffectsNotPlayedBy(ScreenSheets::TitleAndHelp);
}

engine::Scene* openWelcome() {
    return LayerWelcome::scene();
}
