// Timed actions: a node runs an action, and the action manager steps it every frame until it is
// done. Interval actions map the elapsed fraction t in [0, 1] to a state and always end exactly
// on their end state; instant actions act once.
#pragma once

#include "engine/ref.h"

namespace engine {

class Node;

class Action : public Ref {
public:
    ~Action() override;
    // Binds the action to its node and captures the start state.
    virtual void startWithTarget(Node* target);
    // Called when the action ends or is removed; the action no longer has a target.
    virtual void stop();
    virtual bool isDone() const;
    // Advances by dt seconds.
    virtual void step(float dt);
    // Applies the state at fraction t (0 start, 1 end).
    virtual void update(float t);

    Node* getTarget() const { return target_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Action() = default;
    Node* target_ = nullptr;  // not retained: the action manager holds the node
    int tag_ = -1;
};

// An action with a known length in seconds.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }

protected:
    // A negative duration is taken as 0 (logged once).
    void setDuration(float seconds);
    float duration_ = 0;
};

// Acts over its duration; step() accumulates elapsed time without drift.
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override;
    void step(float dt) override;
    double getElapsed() const { return elapsed_; }

protected:
    bool initWithDuration(float seconds);
    double elapsed_ = 0;
};

// Acts once, on its first step.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override { return done_; }
    void step(float dt) override;

protected:
    bool done_ = false;
};

// Frame times are sums of float steps; an action within this of its end has ended.
constexpr double kActionTimeTolerance = 1e-4;

}  // namespace engine
