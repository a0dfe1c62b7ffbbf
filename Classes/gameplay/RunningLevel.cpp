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
    return game->view();
}

RunningLevel LayerGamePlay::view() const {
    RunningLevel view;
    view.level = level;
    view.theme = theme;
    view.score = score;
    view.stars = stars;
    view.timeLeft = timeLeft;
    view.gameState = gameState;
    view.targetScore = targetScore;
    view.swipeCuts = swipeCuts;
    view.pendingCombo = pendingCombo;
    view.waveSize = waveSize;
    const ControlLayer* control = controlLayer;
    view.pauseMenu = control && control->isPauseMenuOpen();
    if (control && control->pauseItem && control->pauseItem->getParent())
        view.pauseButton = control->pauseItem;
    view.fruits.reserve(fruits.size());
    for (const auto& fruit : fruits) {
        if (fruit) view.fruits.push_back(fruit.get());
    }
    return view;
}
