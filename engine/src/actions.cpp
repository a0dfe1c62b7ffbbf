/*
 * Implements the actions that change a node over time, and those that combine or reshape other
 * actions. The simple ones record the node's state in startWithTarget and compute each value from
 * that start and the fraction given to update, so rounding errors do not build up over frames.
 * Sequence, Spawn, Repeat and ActionEase drive their inner actions through startWithTarget, update
 * and stop, while RepeatForever uses the inner step. A call-back can stop a wrapper in the middle
 * of its own work, so the looping ones compare target_ with a saved copy before going on.
 */
#include "engine/actions.h"

#include <algorithm>
#include <cmath>

#include "engine/animation.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/sprite.h"

namespace engine {

// --- moves ---

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    return createObject<MoveTo>(duration, position);
}

bool MoveTo::init(float duration, const Vec2& position) {
    initWithDuration(duration);
    end_ = position;
    return true;
}

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
    // A relative move keeps the delta_ given to init; an absolute one derives it here, so from
    // (10, 0) to (30, 0) delta_ is (20, 0) and t = 0.25 gives x = 15.
    if (!relative_) delta_ = end_ - start_;
}

void MoveTo::update(float t) {
    if (!target_) return;
    if (t == 1.0f) {  // eased fractions may pass 1 on the way; only the end is exact
        target_->setPosition(relative_ ? start_ + delta_ : end_);
        return;
    }
    target_->setPosition(start_ + delta_ * t);
}

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    return createObject<MoveBy>(duration, delta);
}

bool MoveBy::init(float duration, const Vec2& delta) {
    initWithDuration(duration);
    delta_ = delta;
    relative_ = true;
    return true;
}

void MoveBy::startWithTarget(Node* target) {
    MoveTo::startWithTarget(target);
}

// --- jumps ---

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
    return createObject<JumpTo>(duration, position, height, jumps);
}

bool JumpTo::init(float duration, const Vec2& position, float height, int jumps) {
    initWithDuration(duration);
    end_ = position;
    height_ = height;
    if (jumps < 1) {
        if (firstTime("jump-count")) logWarning("a jump was asked for %d hops; using 1", jumps);
        jumps = 1;
    }
    jumps_ = jumps;
    return true;
}

void JumpTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
    if (!relative_) delta_ = end_ - start_;
}

void JumpTo::update(float t) {
    if (!target_) return;
    if (t == 1.0f) {  // an absolute jump lands exactly where it was sent, as a move does
        target_->setPosition(relative_ ? start_ + delta_ : end_);
        return;
    }
    // Each hop is a parabola over f, the fraction within the hop, and 4 * f * (1 - f) peaks at 1
    // when f is 0.5. With 2 jumps and height 50, t = 0.25 lifts by 50 and t = 0.5 is back on the
    // straight line.
    const float hops = static_cast<float>(jumps_) * t;
    const float f = hops - std::floor(hops);
    const float lift = height_ * 4.0f * f * (1.0f - f);
    target_->setPosition(start_.x + delta_.x * t, start_.y + delta_.y * t + lift);
}

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
    return createObject<JumpBy>(duration, delta, height, jumps);
}

bool JumpBy::init(float duration, const Vec2& delta, float height, int jumps) {
    // The Vec2() stored in end_ is not read, because relative_ makes both startWithTarget and
    // update use delta_.
    JumpTo::init(duration, Vec2(), height, jumps);
    delta_ = delta;
    relative_ = true;
    return true;
}

void JumpBy::startWithTarget(Node* target) {
    JumpTo::startWithTarget(target);
}

// --- rotations ---

RotateTo* RotateTo::create(float duration, float degrees) {
    return createObject<RotateTo>(duration, degrees);
}

bool RotateTo::init(float duration, float degrees) {
    initWithDuration(duration);
    target_angle_ = degrees;
    return true;
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Bring the start into (-360, 360) so that the turn is the shorter one.
    start_ = std::fmod(target->getRotation(), 360.0f);
    // From 730 to 350 the start becomes 10 and the difference 340, which wraps to -20. The node
    // ends at -10, the same direction as 350.
    diff_ = target_angle_ - start_;
    if (diff_ > 180.0f) diff_ -= 360.0f;
    if (diff_ < -180.0f) diff_ += 360.0f;
}

void RotateTo::update(float t) {
    if (!target_) return;
    target_->setRotation(start_ + diff_ * t);
}

RotateBy* RotateBy::create(float duration, float deltaDegrees) {
    return createObject<RotateBy>(duration, deltaDegrees);
}

bool RotateBy::init(float duration, float deltaDegrees) {
    initWithDuration(duration);
    delta_ = deltaDegrees;
    return true;
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}

void RotateBy::update(float t) {
    if (!target_) return;
    target_->setRotation(start_ + delta_ * t);
}

// --- scale and fade ---

ScaleTo* ScaleTo::create(float duration, float scale) {
    return createObject<ScaleTo>(duration, scale, scale);
}

ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
    return createObject<ScaleTo>(duration, sx, sy);
}

bool ScaleTo::init(float duration, float sx, float sy) {
    initWithDuration(duration);
    endX_ = sx;
    endY_ = sy;
    return true;
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (!target_) return;
    if (t == 1.0f) {
        target_->setScale(endX_, endY_);
        return;
    }
    target_->setScale(startX_ + (endX_ - startX_) * t, startY_ + (endY_ - startY_) * t);
}

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    return createObject<FadeTo>(duration, opacity);
}

bool FadeTo::init(float duration, uint8_t opacity) {
    initWithDuration(duration);
    to_ = opacity;
    return true;
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!target_) return;
    const float value = static_cast<float>(from_) + (static_cast<float>(to_) - from_) * t;
    // An eased t can pass 1: from 0 to 255 at t = 1.1 the value is 280.5, which would not fit a
    // byte without the clamp. lround makes 127.5 become 128 instead of cutting it to 127.
    target_->setOpacity(static_cast<uint8_t>(std::lround(std::min(255.0f, std::max(0.0f, value)))));
}

DelayTime* DelayTime::create(float duration) {
    return createObject<DelayTime>(duration);
}

// --- frame animation ---

Animate* Animate::create(Animation* animation) {
    return createObject<Animate>(animation);
}

bool Animate::init(Animation* animation) {
    if (!animation) return false;
    animation_ = animation;
    initWithDuration(animation->getDuration());
    return true;
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // -1 matches no frame index, so the first update sets its frame even when this action has run
    // before.
    shown_ = -1;
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    const std::size_t n = animation_->frameCount();
    // On a node that is not a Sprite, or with an animation that has no frames, nothing is shown,
    // yet the action still takes its full time.
    if (!sprite || n == 0) return;
    // Frame k shows from k * delay on; the small bias keeps exact frame boundaries on time.
    std::size_t index = static_cast<std::size_t>(std::floor(t * static_cast<float>(n) + 1e-4f));
    // At t = 1 with 4 frames the index would be 4, so it is held at 3.
    if (index >= n) index = n - 1;
    if (static_cast<int>(index) == shown_) return;
    shown_ = static_cast<int>(index);
    sprite->setDisplayFrame(animation_->frame(index));
}

// --- sequence ---

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    return createObject<Sequence>(actions);
}

bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
    double total = 0;
    for (FiniteTimeAction* a : actions) {
        if (!a) {
            if (firstTime("sequence-null"))
                logWarning("a sequence was given a null action; it is skipped");
            continue;
        }
        // ends_ holds running totals, one per kept action: lengths 1 and 2 give 1 and 3, and
        // update reads an action's begin from the entry before it.
        actions_.emplace_back(a);
        total += a->getDuration();
        ends_.push_back(total);
    }
    initWithDuration(static_cast<float>(total));
    return true;
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    // No child is started yet: update starts each one when its turn comes, so a move reads the
    // position left by the action before it.
    currentStarted_ = false;
}

void Sequence::stop() {
    // Only the current child can be running; earlier ones were stopped by update and later ones
    // have not been started.
    if (current_ < actions_.size() && currentStarted_) actions_[current_]->stop();
    currentStarted_ = false;
    ActionInterval::stop();
}

void Sequence::update(float t) {
    Node* target = target_;
    const double now =
        t >= 1.0f ? static_cast<double>(duration_) : t * static_cast<double>(duration_);
    while (current_ < actions_.size()) {
        FiniteTimeAction* action = actions_[current_].get();
        if (!currentStarted_) {
            action->startWithTarget(target);
            currentStarted_ = true;
        }
        const double begin = current_ == 0 ? 0.0 : ends_[current_ - 1];
        const double end = ends_[current_];
        // With lengths 1 and 2, t = 0.5 gives now = 1.5: the first action is finished and stopped,
        // then the second starts and gets 0.25 in the same call. At t = 1 the remaining ones all
        // finish, whatever rounding did to the totals.
        const bool finished = t >= 1.0f || now + kActionTimeTolerance >= end;
        if (!finished) {
            const double length = end - begin;
            action->update(length > 0 ? static_cast<float>((now - begin) / length) : 1.0f);
            return;
        }
        action->update(1.0f);
        // A call-back may have stopped this sequence (its node removed with cleanup).
        if (target_ != target) return;
        action->stop();
        ++current_;
        currentStarted_ = false;
    }
}

// --- spawn ---

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
    return createObject<Spawn>(std::vector<FiniteTimeAction*>(actions));
}

bool Spawn::init(const std::vector<FiniteTimeAction*>& actions) {
    float longest = 0;
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        actions_.emplace_back(a);
        longest = std::max(longest, a->getDuration());
    }
    finished_.assign(actions_.size(), false);
    initWithDuration(longest);
    return true;
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        actions_[i]->startWithTarget(target);
        finished_[i] = false;
    }
}

void Spawn::stop() {
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        // update has already stopped the finished parts, so only the rest are stopped, and the
        // flags keep a second stop from reaching them again.
        if (!finished_[i]) actions_[i]->stop();
        finished_[i] = true;
    }
    ActionInterval::stop();
}

void Spawn::update(float t) {
    Node* target = target_;
    const float now = t >= 1.0f ? duration_ : t * duration_;
    const std::size_t n = actions_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (finished_[i]) continue;
        FiniteTimeAction* action = actions_[i].get();
        const float length = action->getDuration();
        // The longest part runs on the spawn's own fraction, so it ends exactly with it.
        const bool done = t >= 1.0f || static_cast<double>(now) + kActionTimeTolerance >= length;
        // For parts of 1 and 2 seconds, t = 0.25 gives now = 0.5: the short part gets 0.5 and the
        // long one 0.25.
        action->update(done ? 1.0f : (length == duration_ ? t : now / length));
        if (target_ != target) return;
        if (done) {
            finished_[i] = true;
            action->stop();
        }
    }
}

// --- repeat ---

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    return createObject<Repeat>(action, times);
}

bool Repeat::init(FiniteTimeAction* action, unsigned times) {
    if (!action) return false;
    inner_ = action;
    times_ = times;
    // Zero times gives zero duration, and the inner action is then not started at all.
    initWithDuration(action->getDuration() * static_cast<float>(times));
    return true;
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    completed_ = 0;
    if (times_ > 0) inner_->startWithTarget(target);
}

void Repeat::stop() {
    if (completed_ < times_) inner_->stop();
    completed_ = times_;
    ActionInterval::stop();
}

void Repeat::update(float t) {
    Node* target = target_;
    const double length = inner_->getDuration();
    const double now =
        t >= 1.0f ? static_cast<double>(duration_) : t * static_cast<double>(duration_);
    while (completed_ < times_) {
        // For 3 repeats of 0.5 seconds, t = 0.5 gives now = 0.75: the first round ends, the second
        // starts and gets (0.75 - 0.5) / 0.5 = 0.5. A slow frame can complete several rounds in
        // this loop.
        const double end = length * (completed_ + 1);
        const bool finished = t >= 1.0f || now + kActionTimeTolerance >= end;
        if (!finished) {
            inner_->update(length > 0 ? static_cast<float>((now - length * completed_) / length)
                                      : 1.0f);
            return;
        }
        inner_->update(1.0f);
        if (target_ != target) return;
        inner_->stop();
        ++completed_;
        if (completed_ < times_) inner_->startWithTarget(target);
    }
}

RepeatForever* RepeatForever::create(ActionInterval* action) {
    return createObject<RepeatForever>(action);
}

bool RepeatForever::init(ActionInterval* action) {
    if (!action) return false;
    inner_ = action;
    return true;
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    inner_->stop();
    Action::stop();
}

void RepeatForever::step(float dt) {
    Node* target = target_;
    inner_->step(dt);
    // A zero-length inner action would spin forever in one frame; it restarts once per step.
    int guard = 0;
    while (target_ == target && inner_->isDone() && guard++ < 1000) {
        // Carries the surplus time into the next round: 1.05 seconds into a 1 second action
        // restarts it and steps it by 0.05, which keeps the loop in rhythm. It is read before the
        // restart, which sets the elapsed time back to 0.
        const double over = inner_->getElapsed() - inner_->getDuration();
        inner_->stop();
        inner_->startWithTarget(target);
        if (inner_->getDuration() <= 0) break;
        inner_->step(static_cast<float>(std::max(0.0, over)));
    }
}

// --- easing ---

bool ActionEase::initWithAction(ActionInterval* action) {
    if (!action) return false;
    inner_ = action;
    initWithDuration(action->getDuration());
    return true;
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ActionEase::stop() {
    inner_->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    // The end bypasses ease, so the inner action gets exactly 1 and its landing code runs even if
    // the curve is slightly off there. The inner action is moved by update alone, so its own
    // elapsed_ stays at 0.
    inner_->update(t >= 1.0f ? 1.0f : ease(t));
}

EaseSineIn* EaseSineIn::create(ActionInterval* action) {
    return createObject<EaseSineIn>(action);
}

float EaseSineIn::ease(float t) const {
    return 1.0f - std::cos(t * kPi / 2.0f);
}

EaseElasticOut* EaseElasticOut::create(ActionInterval* action, float period) {
    return createObject<EaseElasticOut>(action, period);
}

bool EaseElasticOut::init(ActionInterval* action, float period) {
    // A period of 0 or less would spoil the division in ease, so 0.3 is used instead.
    period_ = period > 0 ? period : 0.3f;
    return initWithAction(action);
}

float EaseElasticOut::ease(float t) const {
    // The formula leaves a small remainder at t = 1, so both ends are returned exactly.
    if (t <= 0.0f || t >= 1.0f) return t <= 0.0f ? 0.0f : 1.0f;
    // Shifting by a quarter period makes the curve start at 0. With a period of 0.3, t = 0.15
    // gives about 1.35, so the inner action overshoots before it settles at 1.
    const float s = period_ / 4.0f;
    return std::pow(2.0f, -10.0f * t) * std::sin((t - s) * 2.0f * kPi / period_) + 1.0f;
}

}  // namespace engine
