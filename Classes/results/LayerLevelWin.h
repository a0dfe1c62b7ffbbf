// The result scene of a level whose target was reached: records the result (the next level
// unlocked, the stars and the best score of the level), celebrates it with falling stars, the
// score counting up, confetti and a new-record badge, and offers menu, retry and next.
#pragma once

#include "Screens.h"
#include "engine/layer.h"
#include "engine/menu.h"
#include "engine/sprite.h"
#include "widgets/FruitButton.h"

class AAANumber4;

class LayerLevelWin : public engine::Layer {
public:
    static engine::Scene* scene(int score, int stars, int theme, int level, int targetScore);
    static LayerLevelWin* create(int score, int stars, int theme, int level, int targetScore);
    bool init() override;
    const char* typeName() const override { return "LayerLevelWin"; }
    void describe(engine::NodeDescription& out) const override;

    // --- the celebration, each step once ---
    void createStar1(float dt);
    void createStar2(engine::Node* sender);
    void createStar3(engine::Node* sender);
    void createFeidao(engine::Node* sender);
    void createScore(float dt);
    void createButtons(float dt);
    void createNewRecord(float dt);
    void createNewRecordSND(float dt);

    // --- the buttons and where they lead ---
    void menuAction(engine::Ref* sender);
    void nextAction(engine::Ref* sender);
    void retryAction(engine::Ref* sender);
    void menufun(engine::Node* sender);
    void nextfun(engine::Node* sender);
    void retryfun(engine::Node* sender);

    engine::Size visibleSize;
    LevelResult result{0, 0, 1, 1, 0};  // score, stars, theme, level, target score
    AAANumber4* scoreDisplay = nullptr;
    FruitButton menuButton, nextButton, retryButton;
    bool buttonBusy = false;
    int previousBest = 0;

private:
    void recordResult();
    // Star `index` (0..2) falls into place, then `landed` runs.
    void dropStar(int index, void (LayerLevelWin::*landed)(engine::Node*));
};
