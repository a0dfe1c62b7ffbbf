/*
 * Passes key presses to registered delegates in the order they were added, holding one reference
 * on each while it is registered. A delegate may be added or removed from inside a callback:
 * walking_ counts the dispatches in progress, removeDelegate then only marks the entry dead, and
 * the outermost dispatch erases dead entries at its end.
 */
#include "engine/keypad.h"

#include <algorithm>

#include "engine/retained.h"

namespace engine {

void KeypadDispatcher::addDelegate(KeypadDelegate* delegate) {
    if (!delegate || isRegistered(delegate)) return;
    delegate->keypadDelegateObject()->retain();
    delegates_.push_back(Entry{delegate, false});
}

void KeypadDispatcher::removeDelegate(KeypadDelegate* delegate) {
    for (std::size_t i = 0; i < delegates_.size(); ++i) {
        if (delegates_[i].delegate == delegate && !delegates_[i].dead) {
            // Fetched up front, because the release comes last and may destroy the delegate.
            Ref* object = delegate->keypadDelegateObject();
            if (walking_ > 0) {
                delegates_[i].dead = true;
            } else {
                delegates_.erase(delegates_.begin() + static_cast<std::ptrdiff_t>(i));
            }
            object->release();
            return;
        }
    }
}

void KeypadDispatcher::removeAllDelegates() {
    std::vector<Entry> old;
    old.swap(delegates_);
    for (Entry& e : old) {
        // Dead entries already gave up their reference in removeDelegate.
        if (!e.dead) e.delegate->keypadDelegateObject()->release();
    }
}

bool KeypadDispatcher::isRegistered(const KeypadDelegate* delegate) const {
    return std::any_of(delegates_.begin(), delegates_.end(),
                       [&](const Entry& e) { return e.delegate == delegate && !e.dead; });
}

void KeypadDispatcher::dispatchKey(KeyCode key) {
    if (observer_) observer_(key);
    ++walking_;
    // Delegates added by a callback land past n and first hear a later key.
    const std::size_t n = delegates_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (delegates_[i].dead) continue;
        KeypadDelegate* d = delegates_[i].delegate;
        // Holds the delegate through its callback even if it unregisters itself there.
        Retained<Ref> keep(d->keypadDelegateObject());
        if (key == KeyCode::Back) {
            d->keyBackClicked();
        } else {
            d->keyMenuClicked();
        }
    }
    if (--walking_ == 0) {
        delegates_.erase(std::remove_if(delegates_.begin(), delegates_.end(),
                                        [](const Entry& e) { return e.dead; }),
                         delegates_.end());
    }
}

}  // namespace engine
