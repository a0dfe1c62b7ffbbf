#pragma once

#include <optional>
#include <vector>

namespace engine {
class Node;
class Scene;
}  // namespace engine

class LayerGamePlay;
class SpriteFruit;

// The gameplay layer on the given scene, or null when no level runs there.
LayerGamePlay* findRunningLevel(engine::Scene* scene);

// A running level as it is seen from outside: the numbers on its screen, its fruit in flight and
// its pause button. The state dumps, the browser page and the bot all read a level through this.
struct RunningLevel {
    int level = 0;
    int theme = 0;
    int score = 0;
    int stars = 0;
    int timeLeft = 0;
    int gameState = 0;
    int targetScore = 0;
    int swipeCuts = 0;
    int pendingCombo = 0;
    int waveSize = 0;
    // The pause menu shows. It opens before the game freezes, so for a moment the game still
    // runs under it while it takes every touch.
    bool pauseMenu = false;
    // The fruit in flight, in launch order (never null).
    std::vector<const SpriteFruit*> fruits;
    // The pause button while it is on screen, else null.
    const engine::Node* pauseButton = nullptr;
};

// The level running on the given scene, or nothing when none runs there.
std::optional<RunningLevel> viewRunningLevel(engine::Scene* scene);
