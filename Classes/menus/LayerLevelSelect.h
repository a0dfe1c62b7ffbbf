// The level select: the ten levels of one theme as two rows of five turning level buttons. An
// open level shows its number and stars and starts play; a locked one shows a lock and only
// plays the locked sound. The back button returns to the theme select on the same theme.
#pragma once

#include "engine/layer.h"
#include "widgets/MenuWidgets.h"

class LayerLevelSelect : public engine::Layer {
public:
    static engine::Scene* scene(int theme);
    static LayerLevelSelect* create(int theme);
    using engine::Layer::init;
    bool init(int theme);
    // Gives up the sheets the theme and level choices do not draw, but for this theme's levels'
    // background, read ahead.
    void onEnterTransitionDidFinish() override;
    const char* typeName() const override { return "LayerLevelSelect"; }
    void describe(engine::NodeDescription& out) const override;

    // Where level button k (0 to 9 within the theme) sits.
    static engine::Vec2 buttonPosition(int k);

    void levelFun(engine::Ref* sender);
    void levelFunUnlock(engine::Ref* sender);
    void backAction(engine::Ref* sender);
    void backfun(engine::Node* node);
    void startLevel();
    void keyBackClicked() override;
    void keyMenuClicked() override;

    int theme = 1;
    bool buttonBusy = false;
    int lastLevel = 0;
    FruitButtonNodes back;

private:
    bool addLevelButton(int level, const engine::Vec2& at, bool open);
    int firstLevel() const { return 10 * theme - 9; }
};
