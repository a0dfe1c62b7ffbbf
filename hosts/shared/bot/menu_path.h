// The bot's way through the screens around a level: the welcome screen, the theme and level
// selects and the two result screens. It reads only the screen's class name from the view and
// taps where that screen's button is (the places are in the table in menu_path.cpp).
#pragma once

#include <string>
#include <vector>

#include "bot.h"

namespace bot {

class MenuPath {
public:
    // `level`: the level the bot is heading for.
    explicit MenuPath(int level) : level_(level) {}
    void headFor(int level) { level_ = level; }
    int heading() const { return level_; }
    // The view after a frame; taps to deliver before the next. A won level heads for the next
    // one, a failed level is retried.
    void frame(const recording::GameView& view, std::vector<Touch>& out);

private:
    int level_;
    std::string scene_;
    long since_ = 0;  // frames on this screen
    bool bombOver_ = false;
    bool lifting_ = false;
    float liftX_ = 0, liftY_ = 0;
};

}  // namespace bot
