// The launch primitives every formation is built from: each makes one fruit, places it, adds it
// at z 10, starts its spin and its path, and appends it to the fruit array. Also the single random
// fruit and the drifting cloud.
#include <vector>

#include "engine/actions.h"
#include "engine/actions_instant.h"
#include "engine/random.h"
#include "gameplay/LayerGamePlay.h"
#include "gameplay/SpriteFruit.h"

using engine::Vec2;
namespace a = engine;

int LayerGamePlay::randomFruitType() {
    return 1 + static_cast<int>(fruitTypeCount * a::nextUniform());
}

SpriteFruit* LayerGamePlay::placeFruit(int type, const Vec2& start) {
    SpriteFruit* fruit = SpriteFruit::create(type);
    if (!fruit) return nullptr;
    fruit->setPosition(start);
    addChild(fruit, 10);
    return fruit;
}

void LayerGamePlay::launched(SpriteFruit* fruit) {
    fruits.emplace_back(fruit);
}

void LayerGamePlay::setTagFruit(engine::Node*, void* data) {
    static_cast<engine::Node*>(data)->setTag(REMOVE_TAG);
}

void LayerGamePlay::flyFruit(int type, const Vec2& start, float spinSeconds, float spinDegrees,
                             std::vector<a::FiniteTimeAction*> path) {
    SpriteFruit* fruit = placeFruit(type, start);
    if (!fruit) return;
    fruit->runAction(a::RepeatForever::create(a::RotateBy::create(spinSeconds, spinDegrees)));
    path.push_back(a::CallFunc::create(this, &LayerGamePlay::setTagFruit, fruit));
    fruit->runAction(a::Sequence::create(path));
    launched(fruit);
}

void LayerGamePlay::CreateFruitDemo(Vec2 start, Vec2 apex, float d, int type) {
    // A vertical toss: up to the apex height and back down to the start; apex.x is not used.
    const float flight = d + flightTimeOffset;
    flyFruit(type, start, flight, 720, {a::JumpTo::create(flight, start, apex.y - start.y, 1)});
}

void LayerGamePlay::CreateFruitDemoX_Y(Vec2 start, Vec2 end, float d, int type, float delay) {
    const float flight = d + flightTimeOffset;
    flyFruit(type, start, flight, 720,
             {a::DelayTime::create(delay), a::JumpTo::create(flight, end, 500, 2)});
}

void LayerGamePlay::CreateFruitDemoY_X(Vec2 start, Vec2 end, float d, int type, float delay) {
    const float flight = d + flightTimeOffset;
    flyFruit(type, start, flight, 720,
             {a::DelayTime::create(delay), a::JumpTo::create(flight, end, -500, 2)});
}

void LayerGamePlay::createLuan(Vec2 start, Vec2 end, int type, float d, int h) {
    const float flight = d + flightTimeOffset;
    flyFruit(type, start, flight, 720, {a::JumpTo::create(flight, end, static_cast<float>(h), 1)});
}

void LayerGamePlay::createTop(Vec2 start, Vec2 end, int type, float d) {
    flyFruit(type, start, d + flightTimeOffset, 360 * d, {a::MoveTo::create(d, end)});
}

void LayerGamePlay::creatLeftLeftOne(Vec2 start, Vec2 end, int h, float d, float delay, int type) {
    const float flight = d + flightTimeOffset;
    flyFruit(
        type, start, flight, 360 * d,
        {a::DelayTime::create(delay), a::JumpTo::create(flight, end, static_cast<float>(h), 1)});
}

void LayerGamePlay::createYuanOne(Vec2 start, Vec2 ring, Vec2 exit, float a1, float b, float c,
                                  int type) {
    SpriteFruit* fruit = placeFruit(type, start);
    if (!fruit) return;
    fruit->runAction(
        a::RepeatForever::create(a::RotateBy::create(a1 + flightTimeOffset, 360 * a1)));
    // To the fixed centre of the screen, out to its place on the ring, hold, then drop away.
    fruit->runAction(a::MoveTo::create(a1, Vec2(640, 360)));
    fruit->runAction(a::Sequence::create({a::DelayTime::create(a1), a::MoveTo::create(a1, ring)}));
    fruit->runAction(a::Sequence::create(
        {a::DelayTime::create(a1 + b), a::JumpTo::create(c + flightTimeOffset, exit, 100, 1),
         a::Hide::create(), a::CallFunc::create(this, &LayerGamePlay::setTagFruit, fruit)}));
    launched(fruit);
}

void LayerGamePlay::tossFruit(int type, Vec2 start, const TossPath& path, float d, float spin) {
    SpriteFruit* fruit = placeFruit(type, start);
    if (!fruit) return;
    a::FiniteTimeAction* move =
        path.jump ? static_cast<a::FiniteTimeAction*>(
                        a::JumpTo::create(d + flightTimeOffset, path.end, path.height, 1))
                  : static_cast<a::FiniteTimeAction*>(a::MoveTo::create(d, path.end));
    fruit->runAction(a::Sequence::create(
        {a::Spawn::create({move, a::RotateBy::create(d + flightTimeOffset, spin)}),
         a::Hide::create(), a::CallFunc::create(this, &LayerGamePlay::setTagFruit, fruit)}));
    launched(fruit);
}

void LayerGamePlay::randomOneFruit(float t) {
    const int type = randomFruitType();
    long width = static_cast<long>(visibleSize.width);
    if (width <= 0) width = 1280;  // the visible area is 1280 wide under the exact-fit policy
    const float startX = static_cast<float>(a::nextRandom() % width);
    const float endX = static_cast<float>(a::nextRandom() % width);
    tossFruit(type, Vec2(startX, -80), TossPath{true, Vec2(endX, -80), visibleSize.height - 100}, t,
              360 * t);
}

void LayerGamePlay::createCloud(float x0, float y0, float x1, float y1, int duration, int delay) {
    engine::Sprite* cloud = engine::Sprite::createWithSpriteFrameName("cloud.png");
    if (!cloud) return;
    cloud->setScale(1.5f);
    cloud->setPosition(x0, y0);
    addChild(cloud, 200);
    cloud->runAction(
        a::Sequence::create({a::DelayTime::create(static_cast<float>(delay)),
                             a::MoveTo::create(static_cast<float>(duration), Vec2(x1, y1))}));
}
