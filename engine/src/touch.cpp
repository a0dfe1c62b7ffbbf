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

bool TouchDispatcher::isRegistered(const TouchDelegate* delegate) const {
    return std::any_of(handlers_.begin(), handlers_.end(),
                       [&](const Handler& h) { return h.delegate == delegate && !h.dead; });
}

void TouchDispatcher::addStandardDelegate(TouchDelegate* delegate, int priority) {
    if (!delegate || isRegistered(delegate)) return;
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
        if (walking_ > 0) {
            h.dead = true;
        } else {
            handlers_.erase(handlers_.begin() + static_cast<std::ptrdiff_t>(i));
        }
        object->release();
        return;
    }
}

void TouchDispatcher::removeAllDelegates() {
    std::vector<Handler> old;
    old.swap(handlers_);
    for (Handler& h : old) {
        if (!h.dead) h.delegate->touchDelegateObject()->release();
    }
    // A walk in progress sees an empty list from here on.
}

void TouchDispatcher::setPriority(int priority, TouchDelegate* delegate) {
    for (Handler& h : handlers_) {
        if (h.delegate == delegate && !h.dead) {
            h.priority = priority;
            sorted_ = false;
        }
    }
}

void TouchDispatcher::sortHandlers() {
    if (sorted_ || walking_ > 0) return;
    std::stable_sort(handlers_.begin(), handlers_.end(), [](const Handler& a, const Handler& b) {
        if (a.priority != b.priority) return a.priority < b.priority;
        return a.order < b.order;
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
        auto it = std::find_if(touches_.begin(), touches_.end(),
                               [&](const std::pair<int, Touch*>& t) { return t.first == ids[i]; });
        if (phase == TouchPhase::Began) {
            if (!dispatching_) continue;
            if (it != touches_.end()) {
                // A finger that began again without ending: the old touch ends unseen.
                it->second->release();
                touches_.erase(it);
            }
            auto* touch = new Touch();
            touch->startAt(ids[i], p);
            touches_.emplace_back(ids[i], touch);
            set.push_back(touch);
        } else {
            if (it == touches_.end()) continue;  // never began for us
            it->second->setTouchInfo(ids[i], p);
            set.push_back(it->second);
        }
        keep.emplace_back(set.back());
    }
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        for (Touch* t : set) {
            auto it = std::find_if(touches_.begin(), touches_.end(),
                                   [&](const std::pair<int, Touch*>& e) { return e.second == t; });
            if (it != touches_.end()) {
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
    std::vector<Touch*> remaining = set;
    const std::size_t n = handlers_.size();
    for (std::size_t i = 0; i < n && i < handlers_.size(); ++i) {
        if (handlers_[i].dead || !handlers_[i].targeted) continue;
        for (Touch* touch : set) {
            if (i >= handlers_.size() || handlers_[i].dead) break;
            if (std::find(remaining.begin(), remaining.end(), touch) == remaining.end()) continue;
            Handler& h = handlers_[i];
            TouchDelegate* d = h.delegate;
            Retained<Ref> alive(d->touchDelegateObject());
            bool claimed = false;
            if (phase == TouchPhase::Began) {
                claimed = d->onTouchBegan(touch, nullptr);
                if (claimed && i < handlers_.size() && !handlers_[i].dead)
                    handlers_[i].claimed.push_back(touch->getId());
            } else {
                auto c = std::find(h.claimed.begin(), h.claimed.end(), touch->getId());
                if (c == h.claimed.end()) continue;
                claimed = true;
                if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled)
                    h.claimed.erase(c);
                if (phase == TouchPhase::Moved) d->onTouchMoved(touch, nullptr);
                if (phase == TouchPhase::Ended) d->onTouchEnded(touch, nullptr);
                if (phase == TouchPhase::Cancelled) d->onTouchCancelled(touch, nullptr);
            }
            if (claimed && i < handlers_.size() && handlers_[i].swallows) {
                remaining.erase(std::find(remaining.begin(), remaining.end(), touch));
            }
        }
    }
    if (!remaining.empty()) {
        // An all-at-once handler gets the touches it saw begin: a finger already down when the
        // handler switched on is not its touch.
        std::vector<Touch*> mine;
        for (std::size_t i = 0; i < n && i < handlers_.size(); ++i) {
            if (handlers_[i].dead || handlers_[i].targeted) continue;
            std::vector<int>& seen = handlers_[i].claimed;
            mine.clear();
            for (Touch* t : remaining) {
                auto c = std::find(seen.begin(), seen.end(), t->getId());
                if (phase == TouchPhase::Began) {
                    if (c == seen.end()) seen.push_back(t->getId());
                    mine.push_back(t);
                } else if (c != seen.end()) {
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
    if (--walking_ == 0) {
        handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(),
                                       [](const Handler& h) { return h.dead; }),
                        handlers_.end());
    }
}

}  // namespace engine
