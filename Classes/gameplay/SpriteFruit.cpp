#include "gameplay/SpriteFruit.h"

#include <string>
#include <vector>

#include "engine/actions.h"
#include "engine/animation.h"
#include "engine/node_description.h"

SpriteFruit* SpriteFruit::create(int type) {
    auto* fruit = new SpriteFruit();
    fruit->fruitType_ = type;
    if (fruit->init()) {
        fruit->autorelease();
        return fruit;
    }
    delete fruit;
    return nullptr;
}

std::string SpriteFruit::frameNameFor(int type) {
    if (type >= kFruitFirst && type <= kFruitLast) return "fruitkt" + std::to_string(type) + ".png";
    switch (type) {
        case kFruitBomb:
            return "ktbomb1.png";
        case kFruitRainbow:
            return "caihkt.png";
        case kFruitTimeBonus:
            return "kttimeclick.png";
        default:
            return "";
    }
}

bool SpriteFruit::init() {
    if (!engine::Sprite::init()) return false;
    const std::string frame = frameNameFor(fruitType_);
    if (frame.empty()) return true;  // an empty sprite with no picture
    engine::Sprite* picture = engine::Sprite::createWithSpriteFrameName(frame);
    if (!picture) return false;
    picture->setAnchorPoint(engine::Vec2(0, 0));
    setContentSize(picture->getContentSize());
    picture->setPosition(0, 0);
    addChild(picture, fruitType_, fruitType_);
    setFruitType(fruitType_);
    if (fruitType_ == kFruitBomb) {
        std::vector<std::string> names;
        for (int i = 1; i <= 10; ++i)
            names.push_back("ktbomb" + std::to_string(i) + ".png");
        engine::Animation* fuse = engine::Animation::createWithFrameNames(names, 0.1f);
        picture->runAction(engine::RepeatForever::create(engine::Animate::create(fuse)));
    }
    return true;
}

void SpriteFruit::describe(engine::NodeDescription& out) const {
    Sprite::describe(out);
    out.fieldInt("fruitType", fruitType_);
}
