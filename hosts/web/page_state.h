// What the page can read of the running game, as one JSON object, for its tests and for anyone
// looking at the console: window.juicestorm.state(). Read only.
#pragma once

namespace engine {
namespace web {
class Page;
}
}  // namespace engine

namespace webhost {

void setPage(const engine::web::Page* page);

}  // namespace webhost

// {"frames", "view": [w, h], "scene", "paused", "level": null or {"level", "theme", "score",
//  "timeLeft", "gameState", "pauseMenu", "fruits": [[x, y, type], ...]}, "buttons": [[x, y, owner],
//  ...], "soundEnabled", "musicEnabled", "unlockedLevel", "store": {key: value}}
// Positions are in the game's design units (1280x720, origin bottom left).
extern "C" const char* juicestorm_state();
