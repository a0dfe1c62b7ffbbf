#include "gameplay/BombAboutToBlow.h"

#include <string>
#include <vector>

#include "engine/actions.h"
#include "engine/actions_instant.h"
#include "engine/animation.h"
#include "engine/sprite.h"
#include "gameplay/SpriteFruit.h"

namespace {

// Each step of a throb or a flash: its share of the whole time and where it goes.
struct Step {
    float share;
    float value;
};

// The bomb swells in throbs, a little back after each, to nearly half as big again.
const Step kSwell[] = {{0.20f, 1.10f}, {0.12f, 1.03f}, {0.18f, 1.20f}, {0.10f, 1.13f},
                       {0.16f, 1.32f}, {0.08f, 1.26f}, {0.16f, 1.45f}};
// The heat over it flashes faster and brighter until it glows whole.
const Step kHeat[] = {{0.10f, 200}, {0.06f, 90},  {0.10f, 230}, {0.05f, 120},
                      {0.10f, 255}, {0.04f, 160}, {0.55f, 255}};
// The heat's colour changes between red and yellow-white, ever faster, white-hot at the last.
const float kFlickerShares[] = {0.20f, 0.13f, 0.14f, 0.09f, 0.11f,
                                0.08f, 0.07f, 0.06f, 0.06f, 0.06f};
const engine::Color3B kRedHot(255, 96, 64);
const engine::Color3B kWhiteHot(255, 230, 190);

// The fuse's burning end in the bomb picture (124 x 136, origin at the bottom left).
const engine::Vec2 kFuseEnd(105, 98);

engine::Sequence* scaleSteps(float seconds, float base) {
    std::vector<engine::FiniteTimeAction*> steps;
    for (const Step& s : kSwell)
        steps.push_back(engine::ScaleTo::create(s.share * seconds, base * s.value));
    return engine::Sequence::create(steps);
}

engine::Sequence* fadeSteps(float seconds) {
    std::vector<engine::FiniteTimeAction*> steps;
    for (const Step& s : kHeat)
        steps.push_back(engine::FadeTo::create(s.share * seconds, static_cast<uint8_t>(s.value)));
    return engine::Sequence::create(steps);
}

engine::Sequence* flickerSteps(engine::Sprite* sprite, float seconds) {
    std::vector<engine::FiniteTimeAction*> steps;
    bool red = true;
    for (float share : kFlickerShares) {
        const engine::Color3B colour = red ? kRedHot : kWhiteHot;
        steps.push_back(engine::CallFunc::create([sprite, colour] { sprite->setColor(colour); }));
        steps.push_back(engine::DelayTime::create(share * seconds));
        red = !red;
    }
    return engine::Sequence::create(steps);
}

engine::Sprite* additive(const char* frame) {
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frame);
    if (sprite) sprite->setBlendFunc(engine::BlendFunc::ADDITIVE);
    return sprite;
}

}  // namespace

void showBombAboutToBlow(engine::Node* layer, const SpriteFruit& bomb, float seconds, int z) {
    engine::Sprite* body = engine::Sprite::createWithSpriteFrameName("ktbomb1.png");
    engine::Sprite* hot = engine::Sprite::createWithSpriteFrameName("ktbombheat.png");
    engine::Sprite* glow = additive("ktbombheat.png");
    if (!layer || !body || !hot || !glow || seconds <= 0) return;
    engine::Node* root = engine::Node::create();
    root->setPosition(bomb.getPosition());
    layer->addChild(root, z);

    // A glow from the bomb's middle that grows into the fireball's first flash.
    glow->setScale(0.8f);
    glow->setOpacity(0);
    root->addChild(glow, 0);
    glow->runAction(engine::Spawn::create(
        {engine::ScaleTo::create(seconds, 2.2f),
         engine::Sequence::create({engine::FadeTo::create(seconds * 0.6f, 140),
                                   engine::FadeTo::create(seconds * 0.15f, 70),
                                   engine::FadeTo::create(seconds * 0.25f, 230)})}));

    // The bomb as it was cut, its fuse burning three times as fast.
    body->setRotation(bomb.getRotation());
    body->setScale(bomb.getScale());
    root->addChild(body, 1);
    std::vector<std::string> fuse;
    for (int i = 1; i <= 10; ++i)
        fuse.push_back("ktbomb" + std::to_string(i) + ".png");
    body->runAction(engine::RepeatForever::create(
        engine::Animate::create(engine::Animation::createWithFrameNames(fuse, 0.03f))));
    body->runAction(scaleSteps(seconds, bomb.getScale()));

    // Over it the heat: a flash in red and yellow-white, ever faster and brighter, that swells
    // with the bomb until it glows whole.
    hot->setOpacity(0);
    root->addChild(hot, 2);
    hot->runAction(fadeSteps(seconds));
    hot->runAction(scaleSteps(seconds, 0.85f * bomb.getScale()));
    hot->runAction(flickerSteps(hot, seconds));

    // Sparks spitting from the fuse's end, each throbbing at a pace of its own.
    const float sparkBeats[][2] = {{0.05f, 0.04f}, {0.035f, 0.06f}, {0.045f, 0.03f}};
    const engine::Vec2 sparkOffsets[] = {{0, 0}, {-7, 5}, {6, 6}};
    for (int i = 0; i < 3; ++i) {
        engine::Sprite* spark = additive("ktx_1.png");
        if (!spark) break;
        spark->setPosition(kFuseEnd + sparkOffsets[i]);
        spark->setScale(0.1f);
        body->addChild(spark, 2);
        spark->runAction(engine::RepeatForever::create(engine::Sequence::create(
            {engine::ScaleTo::create(sparkBeats[i][0], 0.2f - 0.03f * static_cast<float>(i)),
             engine::ScaleTo::create(sparkBeats[i][1], 0.07f)})));
    }

    root->runAction(
        engine::Sequence::create({engine::DelayTime::create(seconds),
                                  engine::CallFunc::create([root] { root->removeFromParent(); })}));
}
