// The result of a level whose target was not reached: the final score counting up and three fruit
// buttons (menu, retry, more games). It is a scene of its own when the clock ran out, or lies over
// the frozen play area when a bomb ended the level. Nothing is stored.
#pragma once

#include "Screens.h"
#include "engine/layer.h"
#include "engine/menu.h"
#include "engine/sprite.h"
#include "menus/LayerMoreGames.h"
#include "widgets/FruitButton.h"

class AAANumber4;

class LayerLevelFailed : public engine::Layer, public MoreGamesOpener {
public:
    static engine::Scene* scene(int score, int stars, int theme, int level, int targetScore);
    static LayerLevelFailed* create(int score, int stars, int theme, int level, int targetScore);
    bool init() override;
    const char* typeName() const override { return "LayerLevelFailed"; }
    void describe(engine::NodeDescription& out) const override;

    void createScore(float dt);
    void createButtons(float dt);

    // --- the buttons and where they lead ---
    void menuAction(engine::Ref* sender);
    void retryAction(engine::Ref* sender);
    void moreAction(engine::Ref* sender);
    void menufun(engine::Node* sender);
    void retryfun(engine::Node* sender);
    void morefun(engine::Node* sender);

    // Called by the more-games overlay when it is closed: slides it away.
    void closeShowMoreGames() override;
    void removeShowMoreGames(engine::Node* sender);

    LevelResult result{0, 0, 1, 1, 0};  // score, stars, theme, level, target score
    AAANumber4* scoreDisplay = nullptr;
    FruitButton menuButton, moreButton, retryButton;
    bool buttonBusy = false;
    engine::Layer* moreGames = nullptr;  // the open overlay, a child

private:
    // The play layer this lies over after a bomb; null when it is a scene of its own.
    engine::Layer* playLayer() const;
};
