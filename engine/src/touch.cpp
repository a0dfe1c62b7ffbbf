/*
 * Turns raw finger events into Touch objects and hands them to registered delegates. handleTouches
 * keeps one Touch per finger id in touches_ from its Began until it ends, then passes the event's
 * set to dispatch, which offers each touch to targeted handlers in priority order and gives what
 * was not swallowed to the standard ones. A handler's claimed set remembers the ids it follows
 * across events. Callbacks may add or remove delegates, so while walking_ is above zero the list
 * is not sorted and single entries are not erased.
 */
#include "engine/touch.h"

#include <algorithm>

#include "engine/director.h"
#include "engine/retained.h"

namespace engine {

Vec2 Touch::getLocation() const {
    return Director::getInstance()->convertToGL(point_);
}
Vec2 Touch::getPreviousLocation() const {
    return Director::getInstance()->convertToGL(previous_);
}
Vec2 Touch::getStartLocation() const {
    return Director::getInstance()->convertToGL(start_);
}

// previous_ must take the old point before point_ is overwritten; start_ stays as startAt left it.
void Touch::setTouchInfo(int id, const Vec2& viewPoint) {
    id_ = id;
    previous_ = point_;
    point_ = viewPoint;
}

void Touch::startAt(int id, const Vec2& viewPoint) {
    id_ = id;
    start_ = previous_ = point_ = viewPoint;
}

TouchDispatcher::TouchDispatcher() = default;

TouchDispatcher::~TouchDispatcher() {
    removeAllDelegates();
    for (auto& t : touches_)
        t.second->release();
}

// Dead entries do not count, so a delegate removed during a walk can be added again before the
// walk ends.
bool TouchDispatcher::isRegistered(const TouchDelegate* delegate) const {
    return std::any_of(handlers_.begin(), handlers_.end(),
                       [&](const Handler& h) { return h.delegate == delegate && !h.dead; });
}

void TouchDispatcher::addStandardDelegate(TouchDelegate* delegate, int priority) {
    if (!delegate || isRegistered(delegate)) return;
    // Balanced by the release in removeDelegate or removeAllDelegates.
    delegate->touchDelegateObject()->retain();
    handlers_.push_back(Handler{delegate, priority, false, false, false, nextOrder_++, {}});
    sorted_ = false;
}

void TouchDispatcher::addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallows) {
    if (!delegate || isRegistered(delegate)) return;
    delegate->touchDelegateObject()->retain();
    handlers_.push_back(Handler{delegate, priority, true, swallows, false, nextOrder_++, {}});
    sorted_ = false;
}

void TouchDispatcher::removeDelegate(TouchDelegate* delegate) {
    for (std::size_t i = 0; i < handlers_.size(); ++i) {
        Handler& h = handlers_[i];
        if (h.delegate != delegate || h.dead) continue;
        Ref* object = delegate->touchDelegateObject();
        // Erasing here would shift the later entries under the index dispatch is using, so the
        // entry is only marked, and dispatch erases it when the outermost walk ends.
        if (walking_ > 0) {
            h.dead = true;
        } else {
            handlers_.erase(handlers_.begin() + static_cast<std::ptrdiff_t>(i));
        }
        // Comes last because it may destroy the delegate, and by now no live entry refers to it.
        object->release();
        return;
    }
}

void TouchDispatcher::removeAllDelegates() {
    std::vector<Handler> old;
    old.swap(handlers_);
    for (Handler& h : old) {
        // A dead entry gave up its reference in removeDelegate; a second release would be one too
        // many.
        if (!h.dead) h.delegate->touchDelegateObject()->release();
    }
    // A walk in progress sees an empty list from here on.
}

void TouchDispatcher::setPriority(int priority, TouchDelegate* delegate) {
    for (Handler& h : handlers_) {
        if (h.delegate == delegate && !h.dead) {
            // During a walk the new priority waits for the next outermost dispatch, as
            // sortHandlers does nothing while walking.
            h.priority = priority;
            sorted_ = false;
        }
    }
}

void TouchDispatcher::sortHandlers() {
    if (sorted_ || walking_ > 0) return;
    std::stable_sort(handlers_.begin(), handlers_.end(), [](const Handler& a, const Handler& b) {
        // Lower numbers go first: with priorities 0, -1, 0 and orders 0, 1, 2 the handlers run in
        // the order 1, 2, 0.
        if (a.priority != b.priority) return a.priority < b.priority;
        // Among equals the newest first, so an overlay's menus take the touch before the
        // screen's menus beneath it.
        return a.order > b.order;
    });
    sorted_ = true;
}

void TouchDispatcher::handleTouches(TouchPhase phase, int count, const int* ids, const float* xs,
                                    const float* ys) {
    if (observer_) observer_(phase, count, ids, xs, ys);
    std::vector<Touch*> set;
    std::vector<Retained<Touch>> keep;
    for (int i = 0; i < count; ++i) {
        const Vec2 p(xs[i], ys[i]);
        auto it = touches_.find(ids[i]);
        if (phase == TouchPhase::Began) {
            // The finger is not recorded, so its later events are dropped below even if
            // dispatching is back on by then.
            if (!dispatching_) continue;
            if (it != touches_.end()) {
                // A finger that began again without ending: the old touch ends unseen.
                it->second->release();
                touches_.erase(it);
            }
            auto* touch = new Touch();
            touch->startAt(ids[i], p);
            touches_.emplace(ids[i], touch);
            set.push_back(touch);
        } else {
            if (it == touches_.end()) continue;  // never began for us
            it->second->setTouchInfo(ids[i], p);
            set.push_back(it->second);
        }
        // Holds the touch until the delegates have seen it, because an ended touch loses the map's
        // reference before dispatch.
        keep.emplace_back(set.back());
    }
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        for (Touch* t : set) {
            auto it = touches_.find(t->getId());
            // An id listed twice puts one touch in the set twice; the second lookup misses, so it
            // is released once.
            if (it != touches_.end() && it->second == t) {
                it->second->release();
                touches_.erase(it);
            }
        }
    }
    if (set.empty() || !dispatching_) return;
    dispatch(phase, set);
}

void TouchDispatcher::dispatch(TouchPhase phase, std::vector<Touch*>& set) {
    sortHandlers();
    ++walking_;
    // Which touches of the set a swallowing handler has taken, by their place in the set.
    std::vector<char> swallowed(set.size(), 0);
    std::size_t left = set.size();
    // Handlers appended by a callback normally lie past n and wait for the next event; the size is
    // checked again on each step because removeAllDelegates can empty the list.
    const std::size_t n = handlers_.size();
    for (std::size_t i = 0; i < n && i < handlers_.size() && left > 0; ++i) {
        if (handlers_[i].dead || !handlers_[i].targeted) continue;
        for (std::size_t k = 0; k < set.size(); ++k) {
            if (i >= handlers_.size() || handlers_[i].dead) break;
            if (swallowed[k]) continue;
            Touch* touch = set[k];
            Handler& h = handlers_[i];
            TouchDelegate* d = h.delegate;
            bool claimed = false;
            if (phase == TouchPhase::Began) {
                // Keeps the delegate alive if it removes itself in its own callback.
                Retained<Ref> alive(d->touchDelegateObject());
                claimed = d->onTouchBegan(touch, nullptr);
                // The callback may have grown the vector and left h dangling, or removed the
                // handler, so the entry is looked up again by index.
                if (claimed && i < handlers_.size() && !handlers_[i].dead)
                    handlers_[i].claimed.insert(touch->getId());
            } else {
                auto c = h.claimed.find(touch->getId());
                // Later phases reach only the handlers that claimed this finger at its Began.
                if (c == h.claimed.end()) continue;
                claimed = true;
                if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled)
                    h.claimed.erase(c);
                Retained<Ref> alive(d->touchDelegateObject());
                if (phase == TouchPhase::Moved) d->onTouchMoved(touch, nullptr);
                if (phase == TouchPhase::Ended) d->onTouchEnded(touch, nullptr);
                if (phase == TouchPhase::Cancelled) d->onTouchCancelled(touch, nullptr);
            }
            // With fingers 5 and 7 in the set, a swallowing handler that claims 5 leaves swallowed
            // = {1, 0} and left = 1, so the rest see only 7. A handler that removed itself in the
            // callback is still listed as dead and still swallows.
            if (claimed && i < handlers_.size() && handlers_[i].swallows) {
                swallowed[k] = 1;
                --left;
            }
        }
    }
    if (left > 0) {
        // An all-at-once handler gets the touches it saw begin: a finger already down when the
        // handler switched on is not its touch.
        std::vector<Touch*> mine;
        for (std::size_t i = 0; i < n && i < handlers_.size(); ++i) {
            if (handlers_[i].dead || handlers_[i].targeted) continue;
            std::set<int>& seen = handlers_[i].claimed;
            mine.clear();
            for (std::size_t k = 0; k < set.size(); ++k) {
                if (swallowed[k]) continue;
                Touch* t = set[k];
                if (phase == TouchPhase::Began) {
                    seen.insert(t->getId());
                    mine.push_back(t);
                } else {
                    auto c = seen.find(t->getId());
                    if (c == seen.end()) continue;
                    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) seen.erase(c);
                    mine.push_back(t);
                }
            }
            if (mine.empty()) continue;
            TouchDelegate* d = handlers_[i].delegate;
            Retained<Ref> alive(d->touchDelegateObject());
            switch (phase) {
                case TouchPhase::Began:
                    d->onTouchesBegan(mine, nullptr);
                    break;
                case TouchPhase::Moved:
                    d->onTouchesMoved(mine, nullptr);
                    break;
                case TouchPhase::Ended:
                    d->onTouchesEnded(mine, nullptr);
                    break;
                case TouchPhase::Cancelled:
                    d->onTouchesCancelled(mine, nullptr);
                    break;
            }
        }
    }
    // Only the outermost walk may compact the list; a nested dispatch returns to a walk that still
    // counts on its indexes.
    if (--walking_ == 0) {
        handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(),
                                       [](const Handler& h) { return h.dead; }),
                        handlers_.end());
    }
}

}  // namespace engine
