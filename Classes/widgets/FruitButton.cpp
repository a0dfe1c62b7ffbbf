#include "widgets/FruitButton.h"

#include <cstdio>

#include "engine/actions.h"
#include "engine/animation.h"
#include "engine/particle_system.h"
#include "services/GameSound.h"

using engine::Vec2;

namespace {

// Each fruit keeps its own effects: watermelon with effect 13, the green splash and cut sound 5;
// orange with effect 2, juhong and 6; apple with effect 14, red and 7; the back-button fruit with
// effect 6, white and 4.
// clang-format off
const SliceRecipe kBackButtonSlice = {
    {"ktbackbtnfruit1.png", {60, 645}, {60, -50}, -360},
    {"ktbackbtnfruit2.png", {100, 645}, {100, -50}, 360},
    {30, -120}, 100, "kteffect/effect6.plist", 0, "sounds/cutsound4.mp3", "white00%d.png", 0, {80, 645}};

// Half A and half B (image, from, to, spin); the ring's hop (to, height); particle file and scale;
// cut sound; splash frames and scale; centre of the burst.
const SliceRecipe kSliceRecipes[kSliceButtonCount] = {
    // welcome: play, help, more games
    {{"ktxigua2.png", {732, 366}, {712, -50}, -360}, {"ktxigua1.png", {755, 297}, {775, -50}, 360},
     {700, -120}, 250, "kteffect/effect13.plist", 1.5f, "sounds/cutsound5.mp3", "green00%d.png", 1.2f, {750, 330}},
    {{"ktjuzi2.png", {408, 320}, {388, -50}, -360}, {"ktjuzi1.png", {432, 241}, {452, -50}, 360},
     {375, -120}, 250, "kteffect/effect2.plist", 1.5f, "sounds/cutsound6.mp3", "juhong00%d.png", 1.2f, {425, 273}},
    {{"ktpinguo2.png", {1040, 393}, {1020, -50}, -360}, {"ktpinguo1.png", {1110, 374}, {1130, -50}, 360},
     {1025, -120}, 250, "kteffect/effect14.plist", 1.5f, "sounds/cutsound7.mp3", "red00%d.png", 1.2f, {1075, 387}},
    // the back buttons of the theme select, the level select and the help screen
    kBackButtonSlice,
    kBackButtonSlice,
    kBackButtonSlice,
    // level won: menu, next, retry
    {{"ktresultxigua1.png", {337, 173}, {337, -100}, -360}, {"ktresultxigua2.png", {297, 233}, {297, -100}, -360},
     {357, -73}, 150, "kteffect/effect13.plist", 1.5f, "sounds/cutsound5.mp3", "green00%d.png", 1.2f, {317, 203}},
    {{"ktresultpinguo2.png", {938, 203}, {938, -100}, -360}, {"ktresultpinguo1.png", {988, 203}, {988, -100}, -360},
     {913, -73}, 150, "kteffect/effect14.plist", 1.5f, "sounds/cutsound7.mp3", "red00%d.png", 1.2f, {963, 203}},
    {{"ktresultjuzi1.png", {615, 113}, {615, -100}, -360}, {"ktresultjuzi2.png", {665, 173}, {665, -100}, -360},
     {690, -73}, 150, "kteffect/effect2.plist", 1.5f, "sounds/cutsound6.mp3", "juhong00%d.png", 1.2f, {640, 143}},
    // level failed: menu, retry, more games
    {{"ktresultxigua1.png", {337, 173}, {337, -100}, -360}, {"ktresultxigua2.png", {297, 233}, {297, -100}, -360},
     {357, -73}, 150, "kteffect/effect13.plist", 1.5f, "sounds/cutsound5.mp3", "green00%d.png", 1.2f, {317, 203}},
    {{"ktresultjuzi1.png", {938, 173}, {938, -100}, -360}, {"ktresultjuzi2.png", {988, 233}, {988, -100}, -360},
     {913, -73}, 150, "kteffect/effect2.plist", 1.5f, "sounds/cutsound6.mp3", "juhong00%d.png", 1.2f, {963, 203}},
    {{"ktresultpinguo2.png", {615, 143}, {615, -100}, -360}, {"ktresultpinguo1.png", {665, 143}, {665, -100}, -360},
     {590, -73}, 150, "kteffect/effect14.plist", 1.5f, "sounds/cutsound7.mp3", "red00%d.png", 1.2f, {640, 143}},
};
// clang-format on

constexpr float kSliceSeconds = 1.0f;
constexpr float kTurnStepSeconds = 5.0f;

engine::FiniteTimeAction* fall(const SliceHalf& half) {
    return engine::Spawn::create({engine::MoveTo::create(kSliceSeconds, half.to),
                                  engine::RotateBy::create(kSliceSeconds, half.spin)});
}

}  // namespace

const SliceRecipe& sliceRecipe(SliceButton button) {
    return kSliceRecipes[button];
}

std::vector<std::string> sliceSplashFrames(const char* pattern) {
    std::vector<std::string> names;
    for (int n = 1; n <= 73; n += 3) {
        char name[64];
        std::snprintf(name, sizeof name, pattern, n);
        names.emplace_back(name);
    }
    return names;
}

bool runFruitSlice(engine::Node* screen, bool& busy, engine::Node* ring, engine::Node* fruit,
                   const SliceRecipe& recipe, engine::FiniteTimeAction* followUp) {
    if (busy) return false;
    busy = true;
    if (fruit) fruit->setVisible(false);

    if (engine::Sprite* a = engine::Sprite::createWithSpriteFrameName(recipe.a.image)) {
        a->setPosition(recipe.a.at);
        screen->addChild(a, 12);
        a->runAction(engine::Sequence::create({fall(recipe.a), followUp}));
    }
    if (engine::Sprite* b = engine::Sprite::createWithSpriteFrameName(recipe.b.image)) {
        b->setPosition(recipe.b.at);
        screen->addChild(b, 12);
        b->runAction(fall(recipe.b));
    }
    if (ring)
        ring->runAction(engine::JumpTo::create(kSliceSeconds, recipe.hopTo, recipe.hopHeight, 1));

    if (engine::ParticleSystem* burst = engine::ParticleSystem::create(recipe.particle)) {
        if (recipe.particleScale > 0) burst->setScale(recipe.particleScale);
        burst->setPosition(recipe.centre);
        screen->addChild(burst, 111);
    }
    playSound(recipe.sound);

    const std::vector<std::string> frames = sliceSplashFrames(recipe.splash);
    if (engine::Sprite* splash = engine::Sprite::createWithSpriteFrameName(frames.front())) {
        if (recipe.splashScale > 0) splash->setScale(recipe.splashScale);
        splash->setPosition(recipe.centre);
        screen->addChild(splash, 4);
        splash->runAction(
            engine::Animate::create(engine::Animation::createWithFrameNames(frames, 0.1f)));
    }
    return true;
}

void turnForever(engine::Node* node, int direction) {
    const float d = direction < 0 ? -1.0f : 1.0f;
    node->runAction(engine::RepeatForever::create(
        engine::Sequence::create({engine::RotateTo::create(kTurnStepSeconds, 90 * d),
                                  engine::RotateTo::create(kTurnStepSeconds, 180 * d),
                                  engine::RotateTo::create(kTurnStepSeconds, 270 * d),
                                  engine::RotateTo::create(kTurnStepSeconds, 360 * d)})));
}

FruitButton addFruitButton(engine::Node* screen, const FruitButtonLook& look) {
    FruitButton button;
    engine::Sprite* normal = engine::Sprite::createWithSpriteFrameName(look.ring);
    engine::Sprite* pressed = engine::Sprite::createWithSpriteFrameName(look.ring);
    if (normal && pressed) {
        if (look.tintPressed) pressed->setColor(engine::Color3B(200, 200, 200));
        button.item = engine::MenuItemSprite::create(normal, pressed);
    }
    if (button.item) {
        button.item->setScale(look.ringScale);
        button.ring = engine::Menu::createWithItem(button.item);
    }
    if (button.ring) {
        button.ring->setPosition(look.at);
        screen->addChild(button.ring, look.ringZ);
        turnForever(button.item, look.ringTurn);
    } else {
        button.item = nullptr;
    }
    button.fruit = engine::Sprite::createWithSpriteFrameName(look.fruit);
    if (button.fruit) {
        button.fruit->setPosition(look.at);
        screen->addChild(button.fruit, look.fruitZ);
        turnForever(button.fruit, -look.ringTurn);
    }
    return button;
}
