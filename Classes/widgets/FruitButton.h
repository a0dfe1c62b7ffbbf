// The fruit buttons of the menu and result screens: a ring (a one-item menu) with a fruit inside,
// the two turning slowly in opposite directions; and the slice press, which cuts the pressed
// button's fruit in two, sends the ring hopping away, bursts juice and runs the screen's
// follow-up one second later. A screen's presses share its busy flag, so only the first one runs.
#pragma once

#include <string>
#include <vector>

#include "engine/actions_instant.h"
#include "engine/geometry.h"
#include "engine/menu.h"
#include "engine/sprite.h"

// The buttons that cut a fruit when pressed, one row each in the recipe table.
enum SliceButton {
    kSliceWelcomePlay,
    kSliceWelcomeHelp,
    kSliceWelcomeMore,
    kSliceThemeSelectBack,
    kSliceLevelSelectBack,
    kSliceHelpBack,
    kSliceWonMenu,
    kSliceWonNext,
    kSliceWonRetry,
    kSliceFailedMenu,
    kSliceFailedRetry,
    kSliceFailedMore,
    kSliceButtonCount
};

// One half of the cut fruit: where it appears, where it falls to, and how far it spins on the way
// (degrees, positive clockwise).
struct SliceHalf {
    const char* image;
    engine::Vec2 at;
    engine::Vec2 to;
    float spin;
};

// Everything a slice press shows; a scale of 0 leaves that node unscaled.
struct SliceRecipe {
    SliceHalf a, b;
    engine::Vec2 hopTo;
    float hopHeight;
    const char* particle;
    float particleScale;
    const char* sound;
    const char* splash;  // frame-name pattern of the juice splash
    float splashScale;
    engine::Vec2 centre;
};

const SliceRecipe& sliceRecipe(SliceButton button);

// The 25 splash frames of a pattern: n = 1, 4, ..., 73, each written after the pattern's fixed
// zeros ("green00%d.png" gives green001.png ... green0010.png ... green0073.png).
std::vector<std::string> sliceSplashFrames(const char* pattern);

// The press itself, for a screen whose busy flag is `busy`: false (and nothing shown) when the
// flag was already set. Half A runs `followUp` when it has fallen, one second after the press.
bool runFruitSlice(engine::Node* screen, bool& busy, engine::Node* ring, engine::Node* fruit,
                   const SliceRecipe& recipe, engine::FiniteTimeAction* followUp);

// The press from a screen's button callback: the screen's `buttonBusy` flag, and its follow-up
// called with the falling half.
template <class Screen>
bool runFruitSlice(Screen* screen, engine::Node* ring, engine::Node* fruit,
                   const SliceRecipe& recipe, void (Screen::*followUp)(engine::Node*)) {
    if (screen->buttonBusy) return false;
    return runFruitSlice(screen, screen->buttonBusy, ring, fruit, recipe,
                         engine::CallFunc::create(screen, followUp));
}

// How one fruit button looks: the ring and fruit images, where it sits, the ring's z (the fruit
// is drawn at fruitZ), which way the ring turns (+1 clockwise, -1 the other way; the fruit turns
// against it), whether the pressed ring is tinted grey, and the ring item's scale.
struct FruitButtonLook {
    const char* ring;
    const char* fruit;
    engine::Vec2 at;
    int ringZ;
    int fruitZ;
    int ringTurn;
    bool tintPressed;
    float ringScale;
};

// The two nodes of a fruit button, both children of the screen: the ring's menu sits at the
// button's place with its item at the menu's origin, so the menu hops and the item turns.
struct FruitButton {
    engine::Menu* ring = nullptr;
    engine::MenuItemSprite* item = nullptr;
    engine::Sprite* fruit = nullptr;
};

// Adds a fruit button to `screen`, both nodes turning forever; null members when an image is
// missing.
FruitButton addFruitButton(engine::Node* screen, const FruitButtonLook& look);

template <class Screen>
FruitButton addFruitButton(Screen* screen, const FruitButtonLook& look,
                           void (Screen::*press)(engine::Ref*)) {
    FruitButton button = addFruitButton(static_cast<engine::Node*>(screen), look);
    if (button.item) button.item->setCallback(screen, press);
    return button;
}

// One full turn every 20 s in four rotate-to steps of 5 s to 90, 180, 270 and 360 degrees
// (direction +1) or to -90 ... -360 (direction -1), forever.
void turnForever(engine::Node* node, int direction);
