// The one rule for how much game time a frame advances, used by every host. A frame steps by the
// time measured since the previous one, but never more than kLongestStep, so a stall (a slow disk,
// a debugger, a busy system) slows the game for a moment instead of flinging the fruit forward.
// After a restart (the first frame, coming back from the background, a frame loop that was
// stopped, a GL surface made again) the next frame steps exactly one animation interval: the time
// away is never played. The headless platform's clock is fixed: every frame steps the interval.
#pragma once

namespace engine {

class FrameClock {
public:
    static constexpr double kLongestStep = 0.1;

    // A measured clock; the first step is one interval.
    FrameClock() = default;
    // A clock whose every step is `step` seconds, whatever the time (headless runs and tests).
    static FrameClock fixed(double step);

    // The step of a frame starting at `now` (seconds on a monotonic clock), given the director's
    // animation interval.
    float step(double now, double interval);
    // The next step is one interval.
    void restart() { restarting_ = true; }
    bool isFixed() const { return fixed_ > 0; }

private:
    double fixed_ = 0;
    double last_ = 0;
    bool restarting_ = true;
};

}  // namespace engine
