// A dump of the running game as one JSON object: time, frame, the screen layer's class, the whole
// node tree, the gameplay state while a level runs, the sounds and host requests since the
// previous dump, and every stored setting.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>

class LayerGamePlay;

namespace engine {
class Node;
class RecordingAudio;
}  // namespace engine

namespace sim {

// The gameplay layer of the scene the player is on (during a transition, the incoming one), or
// null when no level runs.
LayerGamePlay* runningGameplay();
nlohmann::ordered_json describeTree(const engine::Node& node);
// Takes (and so clears) the sounds and host requests recorded since the last dump.
nlohmann::ordered_json makeDump(double t, uint64_t frame, engine::RecordingAudio& audio);

}  // namespace sim
