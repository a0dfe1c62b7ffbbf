// A dump of the running game as one JSON object: time, frame, the screen layer's class, the whole
// node tree, the gameplay state while a level runs, the sounds and host requests since the
// previous dump, and every stored setting.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>

namespace engine {
class Node;
class RecordingAudio;
}  // namespace engine

namespace sim {

nlohmann::ordered_json describeTree(const engine::Node& node);
// Takes (and so clears) the sounds and host requests recorded since the last dump.
nlohmann::ordered_json makeDump(double t, uint64_t frame, engine::RecordingAudio& audio);

}  // namespace sim
