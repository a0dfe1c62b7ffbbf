// The desktop's mouse in a real level: held still after a stroke through three fruit, it pays
// the combo the way a resting finger on a touch screen does, with no wiggle needed.
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine_sdl/sdl_input.h"
#include "game/game_fixture.h"
#include "gameplay/LayerGamePlay.h"
#include "support/layer_gameplay_test_access.h"

using engine::Vec2;

namespace {

class HeldMouseTest : public jstest::GameTest {
protected:
    // One frame's round of window events (window pixels, origin top left), then the frame.
    void round(const std::vector<SDL_Event>& events) {
        const engine::Size window = platform_->viewSize();
        for (const SDL_Event& e : events)
            input_.handle(e, window, platform_->loop());
        input_.finishRound(platform_->loop());
        frames(1);
    }
    SDL_Event button(bool down, int x, int y) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
    SDL_Event motion(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        return e;
    }
    engine::sdl::InputTranslator input_;
};

}  // namespace

TEST_F(HeldMouseTest, AMouseHeldStillAfterAStrokePaysTheCombo) {
    LayerGamePlay* layer = openLevel(1, 1);
    waitForTouches();
    for (float x : {400.0f, 640.0f, 880.0f})
        placeFruit(1, Vec2(x, 360));
    // The 1280 x 720 window is the design area turned upside down.
    round({button(true, 300, 360)});
    round({motion(1000, 360)});
    ASSERT_EQ(inside(layer).score, 3);
    ASSERT_EQ(inside(layer).pendingCombo, 3);
    round({});  // held still: the mouse sends nothing
    EXPECT_EQ(inside(layer).pendingCombo, 0) << "the resting mouse paid the combo";
    EXPECT_EQ(inside(layer).score, 6);
    round({button(false, 1000, 360)});
}
