#include "results/ResultParts.h"

#include "engine/actions.h"
#include "engine/director.h"
#include "engine/layer.h"
#include "engine/sprite.h"
#include "engine/transition.h"
#include "results/ResultButtonLayout.h"
#include "services/GameSound.h"
#include "widgets/AAANumber.h"

using engine::Vec2;

namespace {
engine::Sprite* addFrame(engine::Layer* screen, const char* name, const Vec2& at, int z) {
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(name);
    if (!sprite) return nullptr;
    sprite->setPosition(at);
    screen->addChild(sprite, z);
    return sprite;
}
}  // namespace

void addResultBackdrop(engine::Layer* screen, const char* banner) {
    addFrame(screen, "ktlevel_bg.png", Vec2(640, 360), 0);
    addFrame(screen, kResultBoard.frame, Vec2(kResultBoard.x, kResultBoard.y), 10);
    if (engine::Sprite* s = addFrame(screen, banner, Vec2(640, 720), 11))
        s->runAction(engine::EaseSineIn::create(engine::MoveTo::create(0.2f, Vec2(640, 520))));
}

AAANumber4* addResultScore(engine::Layer* screen, int score) {
    addFrame(screen, "ktscore.png", Vec2(595, 330), 20);
    AAANumber4* display = AAANumber4::create(0, 25);
    if (display) {
        display->setPosition(648, 309);
        screen->addChild(display, 25);
        display->setNumberWithAnimation(score);
    }
    playSound("sounds/countsnd.mp3");
    return display;
}

void pageTurnTo(engine::Scene* scene, bool backwards) {
    engine::Director::getInstance()->replaceScene(
        engine::TransitionPageTurn::create(0.8f, scene, backwards));
}

void fadeTo(engine::Scene* scene) {
    engine::Director::getInstance()->replaceScene(engine::TransitionFade::create(1.0f, scene));
}
