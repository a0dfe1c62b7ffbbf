// Timed callbacks. A timer is identified by its target and its member callback, so the game stops
// one by naming the callback. The first call comes one interval after arming (plus the delay),
// and each call gets the time elapsed since the previous one. Per-frame updates run every frame.
#pragma once

#include <climits>
#include <cstddef>
#include <unordered_map>
#include <vector>

#include "engine/ref.h"

namespace engine {

class Node;

// Repeat forever (the repeat count is the number of calls after the first one).
constexpr unsigned kRepeatForever = UINT_MAX - 1;

class Scheduler {
public:
    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Arms `selector` on `target`: the first call comes after `delay` when one is given, else
    // one `interval` after arming; then every `interval`, `repeat` more times. Arming a callback
    // that is armed only changes its interval. `bound` marks timers armed through a node: they
    // pause with the node and end with its cleanup. Timers made directly on the scheduler (bound =
    // false) keep running off the tree.
    void schedule(Ref* target, ScheduleSelector selector, float interval, unsigned repeat,
                  float delay, bool paused, bool bound = false);
    template <class T>
    void schedule(T* target, void (T::*fn)(float), float interval, unsigned repeat = kRepeatForever,
                  float delay = 0.0f, bool paused = false) {
        schedule(target, toSelector(fn), interval, repeat, delay, paused, false);
    }

    // Stops one timer; stopping one that is not armed does nothing.
    void unschedule(Ref* target, ScheduleSelector selector);
    template <class T>
    void unschedule(T* target, void (T::*fn)(float)) {
        unschedule(target, toSelector(fn));
    }
    bool isScheduled(const Ref* target, ScheduleSelector selector) const;

    // Per-frame update of a node (its virtual update(dt)); lower priority runs first, ties in
    // the order of registration.
    void scheduleUpdate(Node* target, int priority, bool paused);
    void unscheduleUpdate(Node* target);
    bool isUpdateScheduled(const Node* target) const;

    // Stops every timer and the update of `target`; with boundOnly, only those armed through the
    // node.
    void unscheduleAllForTarget(Ref* target, bool boundOnly = false);
    void unscheduleAll();

    // Pausing affects the bound timers and the update of a target.
    void pauseTarget(Ref* target);
    void resumeTarget(Ref* target);

    // One step: per-frame updates first, then timers, each in the order they were armed.
    // Timers armed during the step start counting in the next step.
    void update(float dt);

    std::size_t timerCount() const;
    std::size_t updateCount() const;

private:
    friend class FrameCheck;
    struct Timer {
        Ref* target;
        ScheduleSelector selector;
        double interval;
        double elapsed;
        double delay;
        unsigned repeat;  // calls left after the next one
        bool waitingDelay;
        bool paused;
        bool bound;
        bool dead;
        bool fresh;  // armed during the current step
    };
    struct Update {
        Node* target;
        int priority;
        bool paused;
        bool dead;
        bool fresh;
    };

    Timer* findTimer(const Ref* target, ScheduleSelector selector);
    const Timer* findTimer(const Ref* target, ScheduleSelector selector) const;
    void killTimer(Timer& timer);
    void compact();

    std::vector<Timer> timers_;
    std::vector<Update> updates_;
    // Live timers per target, to keep lookups cheap with many targets.
    std::unordered_map<const Ref*, int> timersPerTarget_;
    bool updating_ = false;
    bool needsCompact_ = false;
};

}  // namespace engine
