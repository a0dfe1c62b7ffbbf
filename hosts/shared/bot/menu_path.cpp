#include "menu_path.h"

#include <algorithm>

#include "data/LevelTable.h"
#include "gameplay/LayerGamePlay.h"
#include "menus/LayerLevelSelect.h"

namespace bot {
namespace {

// Frames a screen is left to settle before a tap (its buttons fly in), and between two tries.
constexpr long kSettle = 160;
constexpr long kRetry = 200;

struct Place {
    float x, y;
};

// Where to tap on a screen to go towards `level`. The theme select opens on the current theme,
// which is the theme of the level the path is heading to (the game moves it on a theme-switching
// win), so its card in the middle leads on.
bool placeFor(const std::string& scene, int level, Place& out) {
    if (scene == "LayerWelcome") {
        out = {750, 330};  // play
        return true;
    }
    if (scene == "LayerThemeSelect") {
        out = {640, 339};  // the theme card in the middle
        return true;
    }
    if (scene == "LayerLevelSelect") {
        const engine::Vec2 at = LayerLevelSelect::buttonPosition((level - 1) % 10);
        out = {at.x, at.y};
        return true;
    }
    if (scene == "LayerLevelWin") {
        out = {963, 203};  // next
        return true;
    }
    if (scene == "LayerLevelFailed" || scene == "LayerGamePlay") {
        out = {963, 203};  // retry, on the failed screen or its overlay after a bomb
        return true;
    }
    return false;
}

}  // namespace

void MenuPath::frame(const recording::GameView& view, std::vector<Touch>& out) {
    if (lifting_) {
        out.push_back(Touch{Touch::Phase::Up, liftX_, liftY_});
        lifting_ = false;
    }
    // A level that runs is the player's; only its failed overlay after a bomb is a menu.
    const bool bombOver = view.inLevel && view.gameState == kGameOver && view.timeLeft > 0;
    if (view.scene != scene_ || bombOver != bombOver_) {
        if (view.scene == "LayerLevelWin" && scene_ != view.scene)
            level_ = std::min(level_ + 1, kLevelCount);
        scene_ = view.scene;
        bombOver_ = bombOver;
        since_ = 0;
    }
    ++since_;
    if (view.inLevel && !bombOver) return;
    if (view.paused || since_ < kSettle || (since_ - kSettle) % kRetry != 0) return;
    Place p{};
    if (!placeFor(view.scene, level_, p)) return;
    out.push_back(Touch{Touch::Phase::Down, p.x, p.y});
    lifting_ = true;
    liftX_ = p.x;
    liftY_ = p.y;
}

}  // namespace bot
