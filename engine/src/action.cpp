/*
 * Turns frame time into progress: an action is started on a node, each step adds seconds and calls
 * update with a fraction, and isDone tells the caller when to call stop.
 */
#include "engine/action.h"

#include <algorithm>

#include "engine/log.h"

namespace engine {

Action::~Action() = default;

void Action::startWithTarget(Node* target) {
    target_ = target;
}
void Action::stop() {
    target_ = nullptr;
}
bool Action::isDone() const {
    return true;
}
void Action::step(float) {}
void Action::update(float) {}

void FiniteTimeAction::setDuration(float seconds) {
    if (seconds < 0) {
        if (firstTime("negative-duration"))
            logWarning("an action was given a negative duration (%g s); using 0", seconds);
        seconds = 0;
    }
    duration_ = seconds;
}

bool ActionInterval::initWithDuration(float seconds) {
    setDuration(seconds);
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
}

bool ActionInterval::isDone() const {
    return elapsed_ + kActionTimeTolerance >= duration_;
}

// With a duration of 0.5 and steps of 0.2, update gets 0.4, 0.8 and then exactly 1; the overshoot
// to 0.6 seconds is not passed on.
void ActionInterval::step(float dt) {
    elapsed_ += dt;
    if (elapsed_ + kActionTimeTolerance >= duration_) {
        update(1.0f);
    } else {
        // Not done, so duration_ > 0 and elapsed_ < duration_.
        update(elapsed_ > 0 ? static_cast<float>(elapsed_ / duration_) : 0.0f);
    }
}

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    // Cleared so that the same object can run again after it has finished.
    done_ = false;
}

void ActionInstant::step(float) {
    done_ = true;
    update(1.0f);
}

}  // namespace engine
