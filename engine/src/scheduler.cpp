/*
 * Runs per-frame updates and interval timers: update() calls the update entries first, then the
 * timers that are due. An entry retains its target from arming until compact() drops it.
 * Cancelling only marks an entry dead; outside a pass compact() follows at once, during one it
 * waits for the end, so list positions hold and a target can cancel itself inside its own
 * callback. Entries armed during a pass are marked fresh and wait for the next one.
 */
#include "engine/scheduler.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/node.h"

namespace engine {
namespace {
// Frame times are sums of float steps; a timer or action whose time is within this of its end is
// treated as ended, so a 3 s timer at 60 frames a second fires on frame 180, not 181.
constexpr double kTimeTolerance = 1e-4;
}  // namespace

Scheduler::Scheduler() = default;

Scheduler::~Scheduler() {
    unscheduleAll();
}

// timersPerTarget_ counts live timers only, so a target without any is answered without scanning
// the list. Dead timers are skipped, which lets a cancelled selector be armed again before
// compaction.
Scheduler::Timer* Scheduler::findTimer(const Ref* target, ScheduleSelector selector) {
    auto count = timersPerTarget_.find(target);
    if (count == timersPerTarget_.end() || count->second == 0) return nullptr;
    for (Timer& t : timers_) {
        if (!t.dead && t.target == target && t.selector == selector) return &t;
    }
    return nullptr;
}

const Scheduler::Timer* Scheduler::findTimer(const Ref* target, ScheduleSelector selector) const {
    return const_cast<Scheduler*>(this)->findTimer(target, selector);
}

// A timer with repeat 0 fires once, and one with repeat 2 fires three times. With a delay, the
// first call comes when the delay ends and the interval governs the calls after it.
void Scheduler::schedule(Ref* target, ScheduleSelector selector, float interval, unsigned repeat,
                         float delay, bool paused, bool bound) {
    if (!target || !selector) return;
    if (interval < 0) {
        if (firstTime("negative-interval"))
            logWarning("a timer was armed with a negative interval; using 0");
        interval = 0;
    }
    if (delay < 0) {
        if (firstTime("negative-delay"))
            logWarning("a timer was armed with a negative delay; using 0");
        delay = 0;
    }
    // Arming a live timer again changes its interval alone: elapsed time, repeats, delay and pause
    // state stay, and no second retain is taken.
    if (Timer* existing = findTimer(target, selector)) {
        existing->interval = interval;
        return;
    }
    target->retain();
    timers_.push_back(Timer{target, selector, interval, 0.0, delay, repeat, delay > 0, paused,
                            bound, false, updating_});
    ++timersPerTarget_[target];
}

// The target's reference is not dropped here but in compact(). The dead check keeps the per-target
// count from being lowered twice for one timer.
void Scheduler::killTimer(Timer& timer) {
    if (timer.dead) return;
    timer.dead = true;
    needsCompact_ = true;
    auto count = timersPerTarget_.find(timer.target);
    if (count != timersPerTarget_.end() && --count->second == 0) timersPerTarget_.erase(count);
}

void Scheduler::unschedule(Ref* target, ScheduleSelector selector) {
    if (Timer* t = findTimer(target, selector)) {
        killTimer(*t);
        if (!updating_) compact();
    }
}

bool Scheduler::isScheduled(const Ref* target, ScheduleSelector selector) const {
    return findTimer(target, selector) != nullptr;
}

void Scheduler::scheduleUpdate(Node* target, int priority, bool paused) {
    if (!target) return;
    for (Update& u : updates_) {
        if (!u.dead && u.target == target) {
            u.priority = priority;
            return;
        }
    }
    target->retain();
    Update entry{target, priority, paused, false, updating_};
    // Stable by priority: insert after every entry of lower or equal priority.
    auto pos =
        std::upper_bound(updates_.begin(), updates_.end(), entry,
                         [](const Update& a, const Update& b) { return a.priority < b.priority; });
    updates_.insert(pos, entry);
}

void Scheduler::unscheduleUpdate(Node* target) {
    for (Update& u : updates_) {
        if (!u.dead && u.target == target) {
            u.dead = true;
            needsCompact_ = true;
        }
    }
    if (!updating_) compact();
}

bool Scheduler::isUpdateScheduled(const Node* target) const {
    for (const Update& u : updates_) {
        if (!u.dead && u.target == target) return true;
    }
    return false;
}

// boundOnly spares timers armed with bound false; the target's update entry is cancelled either
// way.
void Scheduler::unscheduleAllForTarget(Ref* target, bool boundOnly) {
    if (timersPerTarget_.count(target)) {
        for (Timer& t : timers_) {
            if (!t.dead && t.target == target && (!boundOnly || t.bound)) killTimer(t);
        }
    }
    for (Update& u : updates_) {
        if (!u.dead && u.target == target) {
            u.dead = true;
            needsCompact_ = true;
        }
    }
    if (!updating_) compact();
}

void Scheduler::unscheduleAll() {
    for (Timer& t : timers_)
        killTimer(t);
    for (Update& u : updates_) {
        u.dead = true;
        needsCompact_ = true;
    }
    if (!updating_) compact();
}

// Timers that are not bound keep running. A paused timer keeps its elapsed time and continues from
// there on resume.
void Scheduler::pauseTarget(Ref* target) {
    for (Timer& t : timers_) {
        if (t.target == target && t.bound) t.paused = true;
    }
    for (Update& u : updates_) {
        if (u.target == target) u.paused = true;
    }
}

void Scheduler::resumeTarget(Ref* target) {
    for (Timer& t : timers_) {
        if (t.target == target && t.bound) t.paused = false;
    }
    for (Update& u : updates_) {
        if (u.target == target) u.paused = false;
    }
}

void Scheduler::update(float dt) {
    updating_ = true;
    // Entries armed during the previous pass become eligible now.
    for (Update& u : updates_)
        u.fresh = false;
    for (Timer& t : timers_)
        t.fresh = false;

    // Indices, not iterators: callbacks may arm new entries, which are appended or inserted.
    for (std::size_t i = 0; i < updates_.size(); ++i) {
        if (updates_[i].dead || updates_[i].paused || updates_[i].fresh) continue;
        Node* target = updates_[i].target;
        target->update(dt);
    }

    // New timers are appended, so fixing the count leaves them out of this pass.
    const std::size_t count = timers_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (timers_[i].dead || timers_[i].paused || timers_[i].fresh) continue;
        Timer* t = &timers_[i];
        t->elapsed += dt;
        // While waiting, elapsed is measured against the delay and the interval is ignored. With
        // delay 2 and interval 0.5, calls fall due at about 2, 2.5 and 3 seconds.
        if (t->waitingDelay) {
            if (t->elapsed + kTimeTolerance < t->delay) continue;
            // The delay has passed; the call comes after it, with the time since arming.
        } else if (t->elapsed + kTimeTolerance < t->interval) {
            continue;
        }
        // All timer state is settled before the callback, which may grow timers_ and leave t
        // dangling. The callback receives the real time since the last call or arming, not the
        // nominal interval. Time beyond the interval is not carried over: elapsed restarts at 0.
        const double passed = t->elapsed;
        const bool last = t->repeat == 0;
        t->waitingDelay = false;
        t->elapsed = 0;
        if (!last && t->repeat != kRepeatForever) --t->repeat;
        Ref* target = t->target;
        ScheduleSelector selector = t->selector;
        // Killing the timer first lets its callback arm the same selector as a new timer;
        // otherwise schedule() would find this one and only change its interval. The target stays
        // retained until compact().
        if (last) killTimer(*t);
        (target->*selector)(static_cast<float>(passed));
        // timers_ may have grown during the callback; nothing to re-read here.
    }

    updating_ = false;
    if (needsCompact_) compact();
}

// Must not run during a pass, since erasing would shift the indices update() walks. The flag is
// cleared first so that cancellations made while releasing can request another compaction.
void Scheduler::compact() {
    if (!needsCompact_) return;
    needsCompact_ = false;
    // References are collected and dropped only after both erasures, one for each removed entry,
    // matching the retain taken at arming.
    std::vector<Ref*> toRelease;
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                                 [&](const Timer& t) {
                                     if (t.dead) toRelease.push_back(t.target);
                                     return t.dead;
                                 }),
                  timers_.end());
    updates_.erase(std::remove_if(updates_.begin(), updates_.end(),
                                  [&](const Update& u) {
                                      if (u.dead) toRelease.push_back(u.target);
                                      return u.dead;
                                  }),
                   updates_.end());
    // Releasing may destroy a target whose destructor talks to the scheduler again; the lists
    // are consistent by now.
    for (Ref* r : toRelease)
        r->release();
}

std::size_t Scheduler::timerCount() const {
    return static_cast<std::size_t>(
        std::count_if(timers_.begin(), timers_.end(), [](const Timer& t) { return !t.dead; }));
}

std::size_t Scheduler::updateCount() const {
    return static_cast<std::size_t>(
        std::count_if(updates_.begin(), updates_.end(), [](const Update& u) { return !u.dead; }));
}

}  // namespace engine
