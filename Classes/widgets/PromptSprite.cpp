#include "widgets/PromptSprite.h"

#include "widgets/TypedNumber.h"

PromptSprite* PromptSprite::create(int targetScore) {
    auto* prompt = new PromptSprite();
    if (prompt->initWithTarget(targetScore)) {
        prompt->autorelease();
        return prompt;
    }
    delete prompt;
    return nullptr;
}

bool PromptSprite::initWithTarget(int targetScore) {
    targetScore_ = targetScore;
    if (!engine::Sprite::init()) return false;
    if (engine::Sprite* card = engine::Sprite::createWithSpriteFrameName("kttargetbg.png")) {
        card->setPosition(640, 360);
        addChild(card, 1);
    }
    if (TypedNumber* number = TypedNumber::create(targetScore_, 30, 1)) {
        number->setPosition(678, 331);
        addChild(number, 2);
    }
    return true;
}
