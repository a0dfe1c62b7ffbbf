// Turns SDL's input events into the engine's: the mouse is one finger (touch id 0) while its left
// button is down, real touch screens give touch sets of several fingers (ids from 1), Escape,
// Backspace and the Android back button are the back key, F1 and the menu key are the menu key.
// Everything goes to the game through the host loop's touches() and key(), as on every other host.
#pragma once

#include <SDL.h>

#include <map>
#include <vector>

#include "engine/geometry.h"
#include "engine/host/platform.h"
#include "engine/touch.h"

namespace engine {
namespace sdl {

class InputTranslator {
public:
    // Takes one event; `windowSize` is the window in the units of mouse coordinates (the GL
    // view's frame). Finger events that arrive together with the same phase are held and
    // delivered as one set; anything else delivers the held set first. True when it used the event.
    bool handle(const SDL_Event& event, const Size& windowSize, HostLoop& loop);
    // Delivers the held touch set, if any (call after each round of events).
    void flush(HostLoop& loop);
    // Ends a frame's round of events: flushes, and when the left button is held but the mouse
    // sent nothing this round, delivers its resting position as a move, as a touch screen keeps
    // reporting a resting finger (the game pays a combo when the finger pauses).
    void finishRound(HostLoop& loop);
    // Every finger and the mouse let go as cancelled (the window lost focus mid-swipe).
    void cancelAll(HostLoop& loop);
    std::size_t activeTouches() const { return fingers_.size() + (mouseDown_ ? 1 : 0); }

private:
    struct Held {
        TouchPhase phase = TouchPhase::Began;
        std::vector<int> ids;
        std::vector<float> xs, ys;
    };
    void hold(TouchPhase phase, int id, float x, float y, HostLoop& loop);
    static void deliver(TouchPhase phase, int id, float x, float y, HostLoop& loop);
    struct Finger {
        int id;
        Vec2 at;  // last position, for a cancel
    };
    Finger* finger(SDL_FingerID sdlId, bool create);

    Held held_;
    std::map<SDL_FingerID, Finger> fingers_;
    bool mouseDown_ = false;
    bool mouseSent_ = false;  // the mouse delivered something this round
    Vec2 mouse_;
};

}  // namespace sdl
}  // namespace engine
