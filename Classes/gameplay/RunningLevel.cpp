#include "gameplay/RunningLevel.h"

#include "engine/layer.h"
#include "gameplay/ControlLayer.h"
#include "gameplay/LayerGamePlay.h"
#include "gameplay/SpriteFruit.h"

LayerGamePlay* findRunningLevel(engine::Scene* scene) {
    if (!scene) return nullptr;
    for (engine::Node* child : scene->getChildren()) {
        if (auto* layer = dynamic_cast<LayerGamePlay*>(child)) return layer;
    }
    return nullptr;
}

std::optional<RunningLevel> viewRunningLevel(engine::Scene* scene) {
    const LayerGamePlay* game = findRunningLevel(scene);
    if (!game) return std::nullopt;
    RunningLevel view;
    view.level = game->level;
    view.theme = game->theme;
    view.score = game->score;
    view.stars = game->stars;
    view.timeLeft = game->timeLeft;
    view.gameState = game->gameState;
    view.targetScore = game->targetScore;
    view.swipeCuts = game->swipeCuts;
    view.pendingCombo = game->pendingCombo;
    view.waveSize = game->waveSize;
    const ControlLayer* control = game->controlLayer;
    view.pauseMenu = control && control->isPauseMenuOpen();
    if (control && control->pauseItem && control->pauseItem->getParent())
        view.pauseButton = control->pauseItem;
    view.fruits.reserve(game->fruits.size());
    for (const auto& fruit : game->fruits) {
        if (fruit) view.fruits.push_back(fruit.get());
    }
    return view;
}
