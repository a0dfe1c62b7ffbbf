/*
 * Delivers named notifications to observers in registration order, by calling a member function on
 * each target directly. Observers may register, unregister or post again from inside a callback:
 * posting_ counts the posts in progress, removals mark entries dead at once, and dead entries are
 * erased only when no post is running.
 */
#include "engine/notification_center.h"

#include <algorithm>

namespace engine {

NotificationCenter& NotificationCenter::getInstance() {
    static NotificationCenter instance;
    return instance;
}

void NotificationCenter::addObserverSelector(Ref* target, NotificationSelector selector,
                                             const std::string& name) {
    for (const Observer& o : observers_) {
        // There is one live entry per target and name, so a second registration is ignored even if
        // its selector differs.
        if (!o.dead && o.target == target && o.name == name) return;
    }
    observers_.push_back(Observer{target, selector, name, false});
}

void NotificationCenter::removeObserver(Ref* target, const std::string& name) {
    for (Observer& o : observers_) {
        // Takes effect immediately: an observer removed by an earlier callback is not called later
        // in the same post.
        if (o.target == target && o.name == name) o.dead = true;
    }
    if (posting_ == 0)
        observers_.erase(std::remove_if(observers_.begin(), observers_.end(),
                                        [](const Observer& o) { return o.dead; }),
                         observers_.end());
}

void NotificationCenter::removeAllObservers(Ref* target) {
    for (Observer& o : observers_) {
        if (o.target == target) o.dead = true;
    }
    if (posting_ == 0)
        observers_.erase(std::remove_if(observers_.begin(), observers_.end(),
                                        [](const Observer& o) { return o.dead; }),
                         observers_.end());
}

void NotificationCenter::postNotification(const std::string& name, Ref* object) {
    ++posting_;
    // Entries are reached by index because a callback may register observers and move the vector's
    // storage. New ones lie past n and wait for a later post.
    const std::size_t n = observers_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (observers_[i].dead || observers_[i].name != name) continue;
        Ref* target = observers_[i].target;
        NotificationSelector selector = observers_[i].selector;
        (target->*selector)(object);
    }
    // Only the outermost post erases, since a nested one would shift entries under the loops still
    // running.
    if (--posting_ == 0)
        observers_.erase(std::remove_if(observers_.begin(), observers_.end(),
                                        [](const Observer& o) { return o.dead; }),
                         observers_.end());
}

std::size_t NotificationCenter::observerCount() const {
    return static_cast<std::size_t>(std::count_if(observers_.begin(), observers_.end(),
                                                  [](const Observer& o) { return !o.dead; }));
}

}  // namespace engine
