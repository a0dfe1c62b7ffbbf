#include "menu_path.h"

#include <algorithm>

#include "LayerGamePlay.h"
#include "LevelTable.h"

namespace bot {
namespace {

// Frames a screen is left to settle before a tap (its buttons fly in), and between two tries.
constexpr long kSettle = 160;
constexpr long kRetry = 200;

struct Place {
    float x, y;
};

// Where to tap on a screen to go towards `level`. The welcome screen's play button and the
// selects' grids are the expected layout: adjust them here when those screens change.
bool placeFor(const std::string& scene, int level, Place& out) {
    if (scene == "LayerWelcome") {
        out = {640, 300};  // play
        return true;
    }
    if (scene == "LayerSelectTheme") {
        const int theme = themeOfLevel(level);
        out = {260.0f + 253.0f * static_cast<float>(theme - 1), 360};  // four theme cards in a row
        return true;
    }
    if (scene == "LayerSelectLevel") {
        const int i = (level - 1) % 10;  // ten buttons, two rows of five
        out = {240.0f + 200.0f * static_cast<float>(i % 5), i < 5 ? 460.0f : 250.0f};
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

bool MenuPath::isStandIn(const std::string& scene) {
    const std::string suffix = "ToCome";
    return scene.size() >= suffix.size() &&
           scene.compare(scene.size() - suffix.size(), suffix.size(), suffix) == 0;
}

void MenuPath::frame(const sim::GameView& view, std::vector<Touch>& out) {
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
