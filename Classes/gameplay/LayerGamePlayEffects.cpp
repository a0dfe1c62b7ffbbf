// What a cut looks and sounds like, the combo labels, the screen shake, the score refresh and the
// star rule.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/actions.h"
#include "engine/actions_instant.h"
#include "engine/animation.h"
#include "engine/particle_system.h"
#include "gameplay/LayerGamePlay.h"
#include "gameplay/SpriteFruit.h"
#include "services/GameSound.h"
#include "widgets/AAANumber.h"

using engine::Vec2;

namespace {

// How long a combo label takes to make way for a newer one.
constexpr float kComboRetireSeconds = 0.15f;

bool isComboLabel(const std::string& frame) {
    return frame == "ktgood.png" || frame == "ktgreat.png" || frame == "ktexcellent.png" ||
           frame == "ktamazing.png";
}

// The cut effect of each ordinary fruit, by type code 1..15.
struct CutRecipe {
    const char* particle;
    const char* sound;
    const char* splash;  // frame-name pattern of the juice splash
    const char* halfA;
    const char* halfB;
};

const CutRecipe kCutRecipes[15] = {
    {"kteffect/effect1.plist", "sounds/cutsound1.mp3", "yellow00%d.png", "fruitkt1_1.png",
     "fruitkt1_2.png"},
    {"kteffect/effect13.plist", "sounds/cutsound2.mp3", "green00%d.png", "fruitkt2_1.png",
     "fruitkt2_2.png"},
    {"kteffect/effect13.plist", "sounds/cutsound3.mp3", "green00%d.png", "fruitkt3_1.png",
     "fruitkt3_2.png"},
    {"kteffect/effect2.plist", "sounds/cutsound4.mp3", "zengse%d.png", "fruitkt4_1.png",
     "fruitkt4_2.png"},
    {"kteffect/effect3.plist", "sounds/cutsound5.mp3", "juhong00%d.png", "fruitkt5_1.png",
     "fruitkt5_2.png"},
    {"kteffect/effect15.plist", "sounds/cutsound6.mp3", "yellow00%d.png", "fruitkt6_1.png",
     "fruitkt6_2.png"},
    {"kteffect/effect9.plist", "sounds/cutsound7.mp3", "white00%d.png", "fruitkt7_1.png",
     "fruitkt7_2.png"},
    {"kteffect/effect9.plist", "sounds/cutsound8.mp3", "white00%d.png", "fruitkt8_1.png",
     "fruitkt8_2.png"},
    {"kteffect/effect1.plist", "sounds/cutsound9.mp3", "yellow00%d.png", "fruitkt9_1.png",
     "fruitkt9_2.png"},
    {"kteffect/effect14.plist", "sounds/cutsound10.mp3", "red00%d.png", "fruitkt10_1.png",
     "fruitkt10_2.png"},
    {"kteffect/effect1.plist", "sounds/cutsound11.mp3", "yellow00%d.png", "fruitkt11_1.png",
     "fruitkt11_2.png"},
    {"kteffect/effect11.plist", "sounds/cutsound12.mp3", "red00%d.png", "fruitkt12_1.png",
     "fruitkt12_2.png"},
    {"kteffect/effect6.plist", "sounds/cutsound12.mp3", "white00%d.png", "fruitkt13_1.png",
     "fruitkt13_2.png"},
    {"kteffect/effect10.plist", "sounds/cutsound12.mp3", "red00%d.png", "fruitkt14_1.png",
     "fruitkt14_2.png"},
    {"kteffect/effect7.plist", "sounds/cutsound12.mp3", "juhong00%d.png", "fruitkt15_1.png",
     "fruitkt15_2.png"},
};

std::string formatName(const char* pattern, int n) {
    char name[64];
    std::snprintf(name, sizeof name, pattern, n);
    return name;
}

// The splash frames: the pattern with 1, 4, 7, ..., 73 (25 frames).
std::vector<std::string> splashFrames(const char* pattern) {
    std::vector<std::string> names;
    for (int k = 1; k <= 73; k += 3)
        names.push_back(formatName(pattern, k));
    return names;
}

// The rainbow fruit is cut like a fruit with its own picture halves and a paler splash.
const CutRecipe kRainbowRecipe = {"kteffect/effect14.plist", "sounds/cutsound7.mp3", "red00%d.png",
                                  "caihkt1.png", "caihkt2.png"};

// A cut's burst, sound and juice splash (the halves are the caller's: their fall differs).
void playCutEffect(LayerGamePlay& layer, const CutRecipe& recipe, const Vec2& p,
                   uint8_t splashOpacity) {
    if (engine::ParticleSystem* burst = engine::ParticleSystem::create(recipe.particle)) {
        burst->setPosition(p);
        // A spent burst leaves the layer; a long level would otherwise walk thousands of them.
        burst->setAutoRemoveOnFinish(true);
        layer.addChild(burst, 111, CUT_PARTICLE_TAG);
    }
    playSound(recipe.sound);

    if (engine::Sprite* splash =
            engine::Sprite::createWithSpriteFrameName(formatName(recipe.splash, 1))) {
        splash->setScale(1.2f);
        splash->setOpacity(splashOpacity);
        splash->setPosition(p);
        layer.addChild(splash, 4, 4);
        engine::Animation* juice =
            engine::Animation::createWithFrameNames(splashFrames(recipe.splash), 0.1f);
        splash->runAction(engine::Sequence::create(
            {engine::Animate::create(juice),
             engine::CallFunc::create(&layer, &LayerGamePlay::removeEffectFruit)}));
    }
}

}  // namespace

void LayerGamePlay::createDestorySprite(SpriteFruit* object, Vec2 position) {
    const int type = object->getFruitType();
    if (type >= kFruitFirst && type <= kFruitLast) {
        cutFruit(object, position);
    } else if (type == kFruitBomb) {
        cutBomb(object, position);
    } else if (type == kFruitRainbow) {
        cutRainbow(position);
    } else if (type == kFruitTimeBonus) {
        cutTimeBonus(position);
    }
}

void LayerGamePlay::cutFruit(SpriteFruit* object, const Vec2& p) {
    const CutRecipe& recipe = kCutRecipes[object->getFruitType() - 1];
    float d = flightTimeOffset + 1.0f;
    if (d < 0.5f) d = 0.5f;
    playCutEffect(*this, recipe, p, 255);
    dropHalves(recipe.halfA, recipe.halfB, p, d);
}

void LayerGamePlay::cutRainbow(const Vec2& p) {
    playCutEffect(*this, kRainbowRecipe, p, 200);
    dropHalves(kRainbowRecipe.halfA, kRainbowRecipe.halfB, p, flightTimeOffset + 1.0f);
    startFrenzy();
}

void LayerGamePlay::dropHalves(const char* halfA, const char* halfB, const Vec2& p, float d) {
    const struct {
        const char* frame;
        float dx, fallDx, spin;
    } halves[2] = {{halfA, -80, -90, -360}, {halfB, 80, 90, 360}};
    for (const auto& h : halves) {
        engine::Sprite* half = engine::Sprite::createWithSpriteFrameName(h.frame);
        if (!half) continue;
        half->setPosition(p.x + h.dx, p.y);
        addChild(half, 4, 4);
        half->runAction(engine::Sequence::create(
            {engine::Spawn::create({engine::MoveTo::create(d, Vec2(p.x + h.fallDx, -80)),
                                    engine::RotateBy::create(d, h.spin)}),
             engine::CallFunc::create(this, &LayerGamePlay::removePropsFruit)}));
    }
}

void LayerGamePlay::createComboN(Vec2 position, int n) {
    const char* label = nullptr;
    if (n >= 3 && n <= 4) label = "ktgood.png";
    if (n >= 5 && n <= 6) label = "ktgreat.png";
    if (n >= 7 && n <= 9) label = "ktexcellent.png";
    if (n >= 10 && n <= 12) label = "ktamazing.png";
    if (!label) return;
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(label);
    if (!sprite) return;
    // A new label never stands on a live one: the older labels swell and fade out at once.
    for (engine::Node* child : getChildren()) {
        auto* older = dynamic_cast<engine::Sprite*>(child);
        if (!older || !isComboLabel(older->getFrameName())) continue;
        older->stopAllActions();
        older->runAction(engine::Sequence::create(
            {engine::Spawn::create({engine::FadeOut::create(kComboRetireSeconds),
                                    engine::ScaleTo::create(kComboRetireSeconds, 1.5f)}),
             engine::CallFunc::create(this, &LayerGamePlay::removeSpriteComboN)}));
    }
    sprite->setScale(0.1f);
    sprite->setPosition(position);
    addChild(sprite, 300);
    sprite->runAction(engine::Sequence::create(
        {engine::ScaleTo::create(0.2f, 1.2f), engine::FadeOut::create(2.0f),
         engine::CallFunc::create(this, &LayerGamePlay::removeSpriteComboN)}));
}

void LayerGamePlay::shakeScreen(float a) {
    runAction(engine::Repeat::create(
        engine::Sequence::create(
            {engine::MoveTo::create(0.05f, Vec2(a, 0)), engine::MoveTo::create(0.05f, Vec2(-a, 0)),
             engine::MoveTo::create(0.05f, Vec2(0, a)), engine::MoveTo::create(0.05f, Vec2(0, -a)),
             engine::MoveTo::create(0.05f, Vec2(0, 0))}),
        5));
}

void LayerGamePlay::setLevelScore(float) {
    if (scoreDisplay) scoreDisplay->setNumberWithAnimation(score);
}

void LayerGamePlay::setStarNumber() {
    const float ratio = static_cast<float>(score) / static_cast<float>(targetScore);
    if (ratio * 3 <= 1.0f && ratio * 4 > 1.0f && stars != 1) {
        stars = 1;
        flyInStar(0);
    } else if (ratio * 3 >= 2.0f && ratio < 1.0f && stars != 2) {
        stars = 2;
        flyInStar(1);
    } else if (static_cast<double>(ratio) >= 1.2 && stars != 3) {
        stars = 3;
        flyInStar(2);
    }
}

void LayerGamePlay::flyInStar(int index) {
    playSound("sounds/starsnd.mp3");
    if (engine::Sprite* star = bigStars[index]) {
        star->runAction(engine::Sequence::create({engine::MoveTo::create(0.2f, kStarSlots[index]),
                                                  engine::ScaleTo::create(0.2f, 0.6f)}));
    }
}

void LayerGamePlay::removeEffectFruit(engine::Node* node) {
    removeChild(node, true);
}
void LayerGamePlay::removePropsFruit(engine::Node* node) {
    removeChild(node, true);
}
void LayerGamePlay::removeSpriteComboN(engine::Node* node) {
    removeChild(node, true);
}
