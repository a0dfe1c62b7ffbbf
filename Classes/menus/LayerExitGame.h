// The exit overlay of the welcome screen (opened by the back key): a promotion for the first
// promoted game, and buttons to cancel, leave the game, or open the more-games list. Built on an
// 800 x 480 panel that the welcome screen scales to the screen.
#pragma once

#include "engine/layer.h"
#include "menus/LayerMoreGames.h"

// The screen the exit overlay lies on (the welcome screen): it closes the overlay, and turns its
// own back key off while the more-games list is open over the overlay.
class ExitGameOpener {
public:
    virtual ~ExitGameOpener() = default;
    virtual void closeExitGame() = 0;
    virtual void setKeypad(bool enabled) = 0;
};

class LayerExitGame : public engine::Layer, public MoreGamesOpener {
public:
    static LayerExitGame* create();
    bool init() override;
    const char* typeName() const override { return "LayerExitGame"; }

    void gotomarketFun(engine::Ref* sender);
    void cancelFun(engine::Ref* sender);
    void exitFun(engine::Ref* sender);
    void moreFun(engine::Ref* sender);
    void closeShowMoreGames() override;
    void removeShowMoreGames(engine::Node* node);

    LayerMoreGames* moreGames = nullptr;  // a child while open
    bool moreGamesClosing = false;

private:
    ExitGameOpener* welcome() const;
};
