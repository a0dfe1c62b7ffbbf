#include "widgets/MenuWidgets.h"

#include "engine/actions.h"

engine::Scene* sceneWith(engine::Layer* layer) {
    engine::Scene* scene = engine::Scene::create();
    if (layer) scene->addChild(layer);
    return scene;
}

engine::Menu* menuOfItem(engine::MenuItemSprite* item) {
    return item ? engine::Menu::createWithItem(item) : nullptr;
}

engine::MenuItemSprite* frameItem(const std::string& normal, const std::string& selected,
                                  bool tint) {
    engine::Sprite* up = engine::Sprite::createWithSpriteFrameName(normal);
    engine::Sprite* down = engine::Sprite::createWithSpriteFrameName(selected);
    if (!up || !down) return nullptr;
    if (tint) down->setColor(engine::Color3B(200, 200, 200));
    return engine::MenuItemSprite::create(up, down);
}

engine::MenuItemSprite* imageItem(const std::string& normal, const std::string& selected) {
    return engine::MenuItemImage::create(normal, selected);
}

engine::Menu* inertImageMenu(const std::string& image) {
    return menuOfItem(imageItem(image, image));
}

engine::Node* ringItem(engine::Menu* ring) {
    return ring && !ring->getChildren().empty() ? ring->getChildren()[0] : nullptr;
}

namespace {

engine::ActionInterval* quarterTurns(float sign) {
    return engine::Sequence::create(
        {engine::RotateTo::create(5.0f, 90 * sign), engine::RotateTo::create(5.0f, 180 * sign),
         engine::RotateTo::create(5.0f, 270 * sign), engine::RotateTo::create(5.0f, 360 * sign)});
}

}  // namespace

void turnFruitButton(engine::Node* ring, engine::Node* fruit) {
    if (ring) ring->runAction(engine::RepeatForever::create(quarterTurns(1)));
    if (fruit) fruit->runAction(engine::RepeatForever::create(quarterTurns(-1)));
}

void popInFruitButton(const FruitButtonNodes& button, float delay) {
    for (engine::Node* node :
         {static_cast<engine::Node*>(button.ring), static_cast<engine::Node*>(button.fruit)}) {
        if (!node) continue;
        node->setScale(0.01f);
        node->runAction(engine::Sequence::create(
            {engine::DelayTime::create(delay), engine::ScaleTo::create(0.5f, 1.0f)}));
    }
}

engine::ActionInterval* slideTo(const engine::Vec2& to) {
    return engine::EaseSineIn::create(engine::MoveTo::create(0.5f, to));
}
