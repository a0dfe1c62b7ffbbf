#include "menus/LayerHelp.h"

#include "Screens.h"
#include "engine/director.h"
#include "engine/transition.h"
#include "services/AAABridge.h"
#include "services/GameAssets.h"
#include "services/GameSound.h"
#include "widgets/FruitButton.h"
#include "widgets/SoundToggles.h"

engine::Scene* LayerHelp::scene() {
    return sceneWith(create());
}

LayerHelp* LayerHelp::create() {
    return engine::createObject<LayerHelp>();
}

bool LayerHelp::init() {
    if (!Layer::init()) return false;
    preloadEffectsFor(ScreenSheets::TitleAndHelp);
    for (const char* frame : {"ktwelcomebg.png", "help_bg.png"}) {
        engine::Sprite* s = engine::Sprite::createWithSpriteFrameName(frame);
        if (!s) return false;
        s->setPosition(engine::Vec2(640, 360));
        addChild(s, 0);
    }
    back = addBackButton(this, &LayerHelp::backAction);
    if (!back.ring) return false;
    AAABridge::showBanner();
    if (SoundToggles* toggles = SoundToggles::create(SoundToggles::kHelpScreen))
        addChild(toggles, SoundToggles::kZ);
    setKeypadEnabled(true);
    return true;
}

void LayerHelp::backAction(engine::Ref*) {
    runFruitSlice(this, back.ring, back.fruit, sliceRecipe(kSliceHelpBack), &LayerHelp::backfun);
}

void LayerHelp::backfun(engine::Node*) {
    engine::Director::getInstance()->replaceScene(
        engine::TransitionPageTurn::create(0.8f, openWelcome(), true));
}

void LayerHelp::keyBackClicked() {
    backAction(nullptr);
}

void LayerHelp::keyMenuClicked() {
    AAABridge::showOfferWall();
}

void LayerHelp::onEnterTransitionDidFinish() {
    engine::Layer::onEnterTransitionDidFinish();
    releaseSheetsNotDrawnBy(ScreenSheets::TitleAndHelp);
    unloadEffectsNotPlayedBy(ScreenSheets::TitleAndHelp);
}
