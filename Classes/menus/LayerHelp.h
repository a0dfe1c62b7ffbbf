// The help screen: one page of instructions over the welcome background, with the back fruit
// button. It leaves the menu music as it is.
#pragma once

#include "engine/layer.h"
#include "widgets/MenuWidgets.h"

class LayerHelp : public engine::Layer {
public:
    static engine::Scene* scene();
    static LayerHelp* create();
    bool init() override;
    // Gives up the sheets the help page does not draw.
    void onEnterTransitionDidFinish() override;
    const char* typeName() const override { return "LayerHelp"; }

    void backAction(engine::Ref* sender);
    void backfun(engine::Node* node);
    void keyBackClicked() override;
    void keyMenuClicked() override;

    FruitButtonNodes back;
    bool buttonBusy = false;
};
