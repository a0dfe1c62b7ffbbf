// Pieces the menu screens share: one-item menus made from sheet frames or image files, the fruit
// button's two turning nodes, and the press that runs a button's follow-up once per screen.
// The slice animation itself and the music and sound toggles belong to the fruit-button widgets;
// these helpers are the one place each screen reaches them through.
#pragma once

#include <string>

#include "engine/actions_instant.h"
#include "engine/layer.h"
#include "engine/menu.h"
#include "engine/sprite.h"

// A new scene holding `layer` (an empty one when the layer could not be made).
engine::Scene* sceneWith(engine::Layer* layer);

// A one-item menu whose item shows `normal` and, while pressed, `selected` (both sheet frames, or
// both image files); `tint` darkens the pressed copy to (200, 200, 200). Null when an image is
// missing (logged by the engine).
template <class T>
engine::Menu* frameMenu(const std::string& normal, const std::string& selected, bool tint,
                        T* target, void (T::*fn)(engine::Ref*));
template <class T>
engine::Menu* imageMenu(const std::string& normal, const std::string& selected, T* target,
                        void (T::*fn)(engine::Ref*));
// An item with no action that still takes the touches over it (an overlay's backing).
engine::Menu* inertImageMenu(const std::string& image);

// How the overlays come and go: a 0.5-s move with a sine ease-in.
engine::ActionInterval* slideTo(const engine::Vec2& to);

// The ring and the fruit of a fruit button, both kept by the screen.
struct FruitButtonNodes {
    engine::Menu* ring = nullptr;
    engine::Sprite* fruit = nullptr;
};

// The item of a one-item menu. A menu spans the screen, so the ring turns and scales through its
// item, which sits on the menu's position.
engine::Node* ringItem(engine::Menu* ring);
// Sets the ring turning clockwise and the fruit counter-clockwise, a full turn every 20 s, in
// four 5-s quarter steps.
void turnFruitButton(engine::Node* ring, engine::Node* fruit);
// Both nodes start at scale 0.01 and grow to 1.0 over 0.5 s after `delay`.
void popInFruitButton(const FruitButtonNodes& button, float delay);

// The back button of the theme select, level select and help screens: ring "ktbackbtn.png"
// (pressed state not tinted) at (80, 645), z 5, fruit "ktbackbtnfruit.png" at z 10, turning.
template <class T>
FruitButtonNodes addBackButton(T* screen, void (T::*fn)(engine::Ref*));

// ----------------------------------------------------------------------------------------------

engine::Menu* menuOfItem(engine::MenuItemSprite* item);
engine::MenuItemSprite* frameItem(const std::string& normal, const std::string& selected,
                                  bool tint);
engine::MenuItemSprite* imageItem(const std::string& normal, const std::string& selected);

template <class T>
engine::Menu* frameMenu(const std::string& normal, const std::string& selected, bool tint,
                        T* target, void (T::*fn)(engine::Ref*)) {
    engine::MenuItemSprite* item = frameItem(normal, selected, tint);
    if (!item) return nullptr;
    item->setCallback(target, fn);
    return menuOfItem(item);
}

template <class T>
engine::Menu* imageMenu(const std::string& normal, const std::string& selected, T* target,
                        void (T::*fn)(engine::Ref*)) {
    engine::MenuItemSprite* item = imageItem(normal, selected);
    if (!item) return nullptr;
    item->setCallback(target, fn);
    return menuOfItem(item);
}

template <class T>
FruitButtonNodes addBackButton(T* screen, void (T::*fn)(engine::Ref*)) {
    FruitButtonNodes b;
    b.ring = frameMenu("ktbackbtn.png", "ktbackbtn.png", false, screen, fn);
    b.fruit = engine::Sprite::createWithSpriteFrameName("ktbackbtnfruit.png");
    if (!b.ring || !b.fruit) return FruitButtonNodes{};
    b.ring->setPosition(engine::Vec2(80, 645));
    b.fruit->setPosition(engine::Vec2(80, 645));
    screen->addChild(b.ring, 5);
    screen->addChild(b.fruit, 10);
    turnFruitButton(ringItem(b.ring), b.fruit);
    return b;
}
