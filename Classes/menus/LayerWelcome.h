// The title screen and the first scene of every run: loads the sheets every screen draws from,
// starts the menu music, shows the animated title and the play, help and more-games fruit
// buttons, picks the theme the theme select opens on, and owns the exit and more-games overlays.
#pragma once

#include "engine/layer.h"
#include "menus/LayerExitGame.h"
#include "menus/LayerMoreGames.h"
#include "widgets/MenuWidgets.h"

class LayerWelcome : public engine::Layer, public MoreGamesOpener, public ExitGameOpener {
public:
    static engine::Scene* scene();
    static LayerWelcome* create();
    bool init() override;
    // Gives up the sheets the title screen does not draw.
    void onEnterTransitionDidFinish() override;
    const char* typeName() const override { return "LayerWelcome"; }

    void playAction(engine::Ref* sender);
    void helpAction(engine::Ref* sender);
    void moreAction(engine::Ref* sender);
    void startGame(engine::Node* node);
    void startHelp(engine::Node* node);
    void startMore(engine::Node* node);

    void closeExitGame() override;
    void removeExitGame(engine::Node* node);
    void closeShowMoreGames() override;
    void removeShowMoreGames(engine::Node* node);
    void setKeypad(bool enabled) override;

    void keyBackClicked() override;
    void keyMenuClicked() override {}

    FruitButtonNodes play, help, more;
    bool buttonBusy = false;
    LayerExitGame* exitGame = nullptr;    // a child while open
    LayerMoreGames* moreGames = nullptr;  // a child while open
    bool exitGameClosing = false;
    bool moreGamesClosing = false;
};
