// A dump of the running game as one JSON object: time, frame, the screen layer's class, the whole
// node tree, the gameplay state while a level runs, the sounds and host requests since the
// previous dump, and every stored setting.
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

class LayerGamePlay;

namespace engine {
struct StoredValue;
class Node;
class RecordingAudio;
}  // namespace engine

namespace recording {

// Every stored setting as one JSON object, in the store's key order: booleans as true or false,
// integers as numbers. Linear in the keys (an ordered JSON object looks a key up by walking it,
// so filling one key by key would take the square of a large store's keys).
nlohmann::ordered_json storeJson(const std::map<std::string, engine::StoredValue>& store);

// The gameplay layer of the scene the player is on (during a transition, the incoming one), or
// null when no level runs.
LayerGamePlay* runningGameplay();

// What a dump shows of the screen and of a running level, for players that read the game the way
// the dumps do (the bot): the screen layer's class, the pause, the gameplay numbers and every
// launched object with its type and position in array order.
struct SeenObject {
    int type = 0;
    float x = 0, y = 0;
    // The box the game cuts it through, as offsets from its position (the sprite's size and
    // scale, as the slice test takes them).
    float left = 0, bottom = 0, right = 0, top = 0;
};
// A screen rectangle in design units.
struct Box {
    float left = 0, bottom = 0, right = 0, top = 0;
};
struct GameView {
    std::string scene;
    bool paused = false;
    // The pause menu shows. It opens 0.7 s before the game freezes, so for that long the game
    // still runs under it while it takes every touch.
    bool pauseMenu = false;
    bool inLevel = false;  // a gameplay layer runs; the numbers below are its own
    int score = 0, stars = 0, timeLeft = 0, gameState = 0, targetScore = 0, level = 0, theme = 0;
    int swipeCuts = 0, pendingCombo = 0, waveSize = 0;
    std::vector<SeenObject> fruits;
    // The buttons over the play area (the pause button), where a touch is the button's.
    std::vector<Box> buttons;
};
GameView viewGame();
nlohmann::ordered_json describeTree(const engine::Node& node);
// What the screen and the store hold: the dump's "scene", "paused", "tree", "game" (in a level)
// and "store", without the sounds and host requests, which depend on who plays them.
nlohmann::ordered_json screenState();
// Takes (and so clears) the sounds and host requests recorded since the last dump.
nlohmann::ordered_json makeDump(double t, uint64_t frame, engine::RecordingAudio& audio);

}  // namespace recording
