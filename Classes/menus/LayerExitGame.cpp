#include "menus/LayerExitGame.h"

#include <tuple>

#include "engine/actions.h"
#include "engine/director.h"
#include "juicestorm_config.h"
#include "services/AAABridge.h"
#include "services/GameSound.h"
#include "widgets/MenuWidgets.h"

LayerExitGame* LayerExitGame::create() {
    return engine::createObject<LayerExitGame>();
}

bool LayerExitGame::init() {
    if (!Layer::init()) return false;
    struct Element {
        const char* normal;
        const char* selected;
        engine::Vec2 at;
        int z;
        void (LayerExitGame::*press)(engine::Ref*);
    };
    const Element elements[] = {
        {"exit/bgbg.png", "exit/bgbg.png", {400, 240}, 0, nullptr},
        {"exit/bgbgbg.jpg", "exit/bgbgbg.jpg", {400, 273}, 3, &LayerExitGame::gotomarketFun},
        {"exit/exitcancelbtn1.png",
         "exit/exitcancelbtn2.png",
         {606, 38},
         3,
         &LayerExitGame::cancelFun},
        {"exit/exitgamebtn1.png", "exit/exitgamebtn2.png", {195, 38}, 4, &LayerExitGame::exitFun},
        {"exit/exitmorebtn1.png", "exit/exitmorebtn2.png", {400, 37}, 5, &LayerExitGame::moreFun},
    };
    for (const Element& e : elements) {
        engine::Menu* menu =
            e.press ? imageMenu(e.normal, e.selected, this, e.press) : inertImageMenu(e.normal);
        if (!menu) return false;
        menu->setPosition(e.at);
        addChild(menu, e.z);
    }
    for (const auto& [image, at, z] :
         {std::make_tuple("exit/promptbg.png", engine::Vec2(400, 240), 1),
          std::make_tuple("exit/exittitle.png", engine::Vec2(400, 461), 20)}) {
        engine::Sprite* sprite = engine::Sprite::create(image);
        if (!sprite) return false;
        sprite->setPosition(at);
        addChild(sprite, z);
    }
    AAABridge::showBanner();
    return true;
}

ExitGameOpener* LayerExitGame::welcome() const {
    return dynamic_cast<ExitGameOpener*>(getParent());
}

void LayerExitGame::gotomarketFun(engine::Ref*) {
    playSound("sounds/btnsnd.mp3");
    if (const char* id = jsconfig::promotedPackageId(1)) AAABridge::showMoreGames(id);
}

void LayerExitGame::cancelFun(engine::Ref*) {
    playSound("sounds/btnsnd.mp3");
    if (ExitGameOpener* w = welcome()) w->closeExitGame();
}

void LayerExitGame::exitFun(engine::Ref*) {
    playSound("sounds/btnsnd.mp3");
    engine::Director::getInstance()->end();
}

void LayerExitGame::moreFun(engine::Ref*) {
    playSound("sounds/btnsnd.mp3");
    if (moreGames) {
        closeShowMoreGames();
        return;
    }
    if (ExitGameOpener* w = welcome()) w->setKeypad(false);
    moreGames = LayerMoreGames::create(2);
    if (!moreGames) return;
    moreGames->setPosition(engine::Vec2(0, -480));
    addChild(moreGames, 100000);
    moreGames->runAction(slideTo(engine::Vec2(0, 0)));
}

void LayerExitGame::closeShowMoreGames() {
    // While it slides away a second request (the back key reaches both layers) does nothing.
    if (!moreGames || moreGamesClosing) return;
    moreGamesClosing = true;
    moreGames->runAction(engine::Sequence::create(
        {slideTo(engine::Vec2(0, -480)),
         engine::CallFunc::create(this, &LayerExitGame::removeShowMoreGames)}));
    playSound("sounds/btnsnd.mp3");
}

void LayerExitGame::removeShowMoreGames(engine::Node*) {
    if (moreGames) moreGames->removeFromParentAndCleanup(true);
    moreGames = nullptr;
    moreGamesClosing = false;
    if (ExitGameOpener* w = welcome()) w->setKeypad(true);
}
