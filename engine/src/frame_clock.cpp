#include "engine/host/frame_clock.h"

#include <algorithm>

namespace engine {

FrameClock FrameClock::fixed(double step) {
    FrameClock clock;
    clock.fixed_ = step;
    return clock;
}

float FrameClock::step(double now, double interval) {
    if (fixed_ > 0) return static_cast<float>(fixed_);
    double dt = now - last_;
    last_ = now;
    if (restarting_) {
        restarting_ = false;
        dt = interval;
    }
    // A clock that went backwards (a host handing over another clock's time) steps nothing.
    return static_cast<float>(std::clamp(dt, 0.0, kLongestStep));
}

}  // namespace engine
