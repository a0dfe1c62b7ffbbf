// The pause control of a level: the pause button in the lower left corner. Pressing it (or the
// back key while playing) dims the screen, opens the pause menu and, once the menu has settled,
// freezes the whole game; pressing it again while frozen resumes.
#pragma once

#include "engine/layer.h"
#include "engine/menu.h"

class LayerGamePlay;

// The dimming backdrop and the pause menu while the menu is open; tag 201 marks it open.
constexpr int PAUSE_BACKDROP_TAG = 200;
constexpr int PAUSE_LAYER_TAG = 201;

class ControlLayer : public engine::Layer {
public:
    static ControlLayer* create(int theme, int level);
    const char* typeName() const override { return "ControlLayer"; }
    void describe(engine::NodeDescription& out) const override;

    void menuPauseCallback(engine::Ref* sender);
    // The back key while the level is playing.
    void backPauseCallback();
    // The pause menu's resume and menu buttons.
    void resumegameFun();
    void pauseFun(engine::Node* sender);
    void resumeGames(engine::Node* sender);
    void removeFun(engine::Node* sender);
    void nothingFunc(engine::Ref* sender);
    // Opens the pause menu without a click, for a host that pauses the game itself (the desktop
    // window losing focus); nothing when the menu is open, the game frozen or the level over.
    void pauseForHost();
    bool isPauseMenuOpen() const { return getChildByTag(PAUSE_LAYER_TAG) != nullptr; }
    // The level has ended (the clock ran out, a bomb went off). A pause menu still opening goes
    // with its freeze, which would otherwise stop the level's end halfway; the music it paused
    // plays on.
    void levelEnded();

    engine::MenuItemSprite* pauseItem = nullptr;
    int level = 1;
    int theme = 1;

private:
    bool initWith(int theme, int level);
    bool levelOver() const;
    // The pause branch of the button and the back key while the game runs.
    void pressPause();
    // The steps after the click: banner, backdrop, music, the menu and its freeze.
    void openPauseMenu();
};
