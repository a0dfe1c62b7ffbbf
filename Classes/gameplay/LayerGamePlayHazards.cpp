// The bomb, the time bonus and the rainbow fruit: how each flies, what its cut does, and the
// rainbow frenzy with the launch timers it stops and arms again.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/actions.h"
#include "engine/actions_instant.h"
#include "engine/animation.h"
#include "engine/audio.h"
#include "gameplay/BombAboutToBlow.h"
#include "gameplay/LayerGamePlay.h"
#include "gameplay/SpriteFruit.h"
#include "gameplay/launch/LaunchSchedule.h"
#include "services/AAAUserDefaultManager.h"
#include "services/GameSound.h"

using engine::Vec2;

namespace {

using L = LayerGamePlay;

// The launch timers a frenzy stops; the clock keeps running.
const std::vector<void (L::*)(float)> kStoppedByFrenzy = {
    &L::createBomb,
    &L::randomCHFruit,
    &L::randomOneFruit,
    &L::createTimeClick,
    &L::randomCreateFruits1_10,
    &L::randomCreateFruits10_20,
    &L::randomCreateFruits20_30,
};

// After the time-bonus cut that makes this many on a level, no more time bonuses are launched.
int timeBonusCutsAllowed(int level) {
    if (level == 6) return 3;
    if (level == 7) return 4;
    if (level == 8) return 5;
    if (level >= 17) return 7;
    return 0;  // no stop
}

bool soundOn() {
    return AAAUserDefaultManager::sharedAAAUserDefaultManager()->soundEnabled;
}

engine::Sprite* fadingLabel(const Vec2& at, float scale) {
    engine::Sprite* label = engine::Sprite::createWithSpriteFrameName("ktadd5s.png");
    if (!label) return nullptr;
    label->setScale(scale);
    label->setPosition(at);
    return label;
}

}  // namespace

SpriteFruit* LayerGamePlay::flySpecial(int type, float flight, bool hide,
                                       void (LayerGamePlay::*landed)(engine::Node*, void*)) {
    const int w = static_cast<int>(visibleSize.width);
    const float x0 = static_cast<float>(randomBelow(w));
    const float x1 = static_cast<float>(randomBelow(w));
    SpriteFruit* object = placeFruit(type, Vec2(x0, -80));
    if (!object) return nullptr;
    const float d = flightTimeOffset + flight;
    std::vector<engine::FiniteTimeAction*> steps = {engine::Spawn::create(
        {engine::JumpTo::create(d, Vec2(x1, -80), visibleSize.height - 100, 1),
         engine::RotateBy::create(d, 720)})};
    if (hide) steps.push_back(engine::Hide::create());
    steps.push_back(engine::CallFunc::create(this, landed, object));
    object->runAction(engine::Sequence::create(steps));
    launched(object);
    return object;
}

void LayerGamePlay::createBomb(float) {
    SpriteFruit* bomb =
        flySpecial(kFruitBomb, 2.0f, false, &LayerGamePlay::setTagFruitAndStopBombSound);
    if (bomb) bomb->setTag(kFruitBomb);
    // One id for every bomb in the air: a landing stops the latest fuse, whichever bomb it was.
    if (soundOn()) bombSoundId = playSound("sounds/bombsound.mp3");
}

void LayerGamePlay::setTagFruitAndStopBombSound(engine::Node*, void* data) {
    static_cast<engine::Node*>(data)->setTag(REMOVE_TAG);
    if (soundOn()) engine::AudioEngine::getInstance().stopEffect(bombSoundId);
}

void LayerGamePlay::createTimeClick(float) {
    // A limit of n lets n - 1 time bonuses fly in a level, however often the timer ticks.
    if (++timeBonusLaunches < timeBonusLimit)
        flySpecial(kFruitTimeBonus, 4.0f, true, &LayerGamePlay::setTagFruit);
}

void LayerGamePlay::randomCHFruit(float) {
    if (++rainbowLaunches < rainbowLimit)
        flySpecial(kFruitRainbow, 2.0f, true, &LayerGamePlay::setTagFruit);
}

void LayerGamePlay::cutBomb(SpriteFruit* bomb, const Vec2& p) {
    shakeScreen(5.0f);
    explosionPoint = Vec2(p.x - 30, p.y - 50);
    // Its flight ends where it was cut; the fuse goes on unseen, and so does its sound.
    bomb->stopAllActions();
    playSound("sounds/explode.mp3");
    bomb->setVisible(false);
    // Until the fireball the player sees the bomb about to blow where it was cut.
    constexpr float kFireballDelay = 0.5f;
    showBombAboutToBlow(this, *bomb, kFireballDelay, 29);
    scheduleOnce(&LayerGamePlay::createBombAction, kFireballDelay);
}

void LayerGamePlay::createBombAction(float) {
    explosionSprite = engine::Sprite::createWithSpriteFrameName("ktx_1.png");
    if (!explosionSprite) {
        getBombGameOver();
        return;
    }
    explosionSprite->setScale(2.0f);
    explosionSprite->setPosition(explosionPoint);
    addChild(explosionSprite, 30);
    std::vector<std::string> frames;
    for (int i = 1; i <= 13; ++i)
        frames.push_back("ktx_" + std::to_string(i) + ".png");
    explosionSprite->runAction(engine::Sequence::create(
        {engine::Animate::create(engine::Animation::createWithFrameNames(frames, 0.12f)),
         engine::CallFunc::create(this, &LayerGamePlay::removeBombAction)}));
}

void LayerGamePlay::removeBombAction(engine::Node*) {
    getBombGameOver();
}

void LayerGamePlay::cutTimeBonus(const Vec2& p) {
    timeLeft += 5;  // shown at the next tick of the clock
    for (engine::Sprite* label : {fadingLabel(p, 1.0f), fadingLabel(Vec2(757, 422), 0.5f)}) {
        if (!label) continue;
        addChild(label, 300);
        label->runAction(engine::Sequence::create(
            {engine::FadeOut::create(2.0f),
             engine::CallFunc::create(this, &LayerGamePlay::removeEffectFruit)}));
    }
    playSound("sounds/add5ssnd.mp3");
    float d = flightTimeOffset + 1.0f;
    if (d < 0.5f) d = 0.5f;
    dropHalves("kttimeclick_1.png", "kttimeclick_2.png", p, d);
    ++timeBonusCuts;
    if (timeBonusCuts == timeBonusCutsAllowed(level)) unschedule(&LayerGamePlay::createTimeClick);
}

void LayerGamePlay::startFrenzy() {
    if (!frenzyRearm(level)) return;
    unscheduleAll(kStoppedByFrenzy);
    // A frenzy already running only keeps its interval and its count.
    schedule(&LayerGamePlay::createFruitCaiHong, 0.2f);
}

void LayerGamePlay::createFruitCaiHong(float dt) {
    if (gameState == kGameOver) return;
    if (rainbowTicks == 0) {
        rainbowBackdrop = engine::Sprite::createWithSpriteFrameName("rktbg.png");
        if (rainbowBackdrop) {
            rainbowBackdrop->setScale(1.35f, 1.5f);
            rainbowBackdrop->setOpacity(0);
            rainbowBackdrop->setPosition(visibleOrigin.x + visibleSize.width * 0.5f,
                                         visibleOrigin.y + visibleSize.height * 0.5f - 60);
            addChild(rainbowBackdrop, 7);
            rainbowBackdrop->runAction(engine::FadeIn::create(0.5f));
        }
    }
    float d = flightTimeOffset + 2.0f;
    if (d < 0.5f) d = 0.5f;
    // One fruit from each bottom corner, each landing near the other corner.
    for (int side = 0; side < 2; ++side) {
        SpriteFruit* fruit = SpriteFruit::create(randomFruitType());
        if (!fruit) continue;
        const float left = visibleOrigin.x;
        const float right = visibleOrigin.x + visibleSize.width;
        const Vec2 from = side == 0 ? Vec2(left + 100, 20) : Vec2(right - 100, 20);
        const Vec2 to = side == 0 ? Vec2(right + fruit->getContentSize().width / 2 - 150, 20)
                                  : Vec2(left + 150, 20);
        fruit->setPosition(from);
        addChild(fruit, 10);
        fruit->runAction(engine::Sequence::create(
            {engine::Spawn::create(
                 {engine::JumpTo::create(d, to, 470, 1), engine::RotateBy::create(d, dt * 360)}),
             engine::Hide::create(),
             engine::CallFunc::create(this, &LayerGamePlay::setTagFruit, fruit)}));
        launched(fruit);
    }
    rainbowTicks += 2;
    if (rainbowTicks < 100) return;

    // Fifty ticks, a hundred fruit: the frenzy ends and the level's launch timers come back.
    unschedule(&LayerGamePlay::createFruitCaiHong);
    rainbowTicks = 0;
    if (rainbowBackdrop) {
        rainbowBackdrop->runAction(engine::Sequence::create(
            {engine::DelayTime::create(0.8f), engine::FadeOut::create(1.0f),
             engine::CallFunc::create(this, &LayerGamePlay::removeCaiHong)}));
    }
    const FrenzyRearm* rearm = frenzyRearm(level);
    if (!rearm) return;
    if (rearm->waveSize > 0) waveSize = rearm->waveSize;
    if (rearm->rainbowLimit > 0) rainbowLimit = rearm->rainbowLimit;
    if (rearm->timeBonusLimit > 0) timeBonusLimit = rearm->timeBonusLimit;
    if (rearm->bombEvery > 0) schedule(&LayerGamePlay::createBomb, rearm->bombEvery);
    if (rearm->rainbowEvery > 0) schedule(&LayerGamePlay::randomCHFruit, rearm->rainbowEvery);
    if (rearm->oneFruitEvery > 0) schedule(&LayerGamePlay::randomOneFruit, rearm->oneFruitEvery);
    schedule(patternPool(rearm->pool), rearm->poolEvery);
    if (rearm->timeBonusEvery > 0) schedule(&LayerGamePlay::createTimeClick, rearm->timeBonusEvery);
}

void LayerGamePlay::removeCaiHong(engine::Node* sender) {
    // The backdrop that faded out goes, even if another frenzy has put up a new one since.
    removeChild(sender, true);
    if (rainbowBackdrop == sender) rainbowBackdrop = nullptr;
}
