// Touches and their dispatch. The host reports fingers in view pixels; a Touch keeps its current,
// previous and starting point and answers in design units. Two kinds of handler: all-at-once
// handlers get every touch of a set in one call; targeted handlers get touches one by one in
// priority order (lower number first), claim a touch by answering true when it begins, and may
// swallow it so that later handlers never see it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "engine/geometry.h"
#include "engine/ref.h"

namespace engine {

class Touch : public Ref {
public:
    int getId() const { return id_; }
    // Design units (origin bottom left).
    Vec2 getLocation() const;
    Vec2 getPreviousLocation() const;
    Vec2 getStartLocation() const;
    // View pixels (origin top left).
    const Vec2& getLocationInView() const { return point_; }
    const Vec2& getPreviousLocationInView() const { return previous_; }
    const Vec2& getStartLocationInView() const { return start_; }

    void setTouchInfo(int id, const Vec2& viewPoint);  // a move: previous becomes the old point
    void startAt(int id, const Vec2& viewPoint);

private:
    int id_ = 0;
    Vec2 point_, previous_, start_;
};

class Event;  // no event data is passed; handlers receive null

class TouchDelegate {
public:
    virtual ~TouchDelegate() = default;
    // Targeted handlers.
    virtual bool onTouchBegan(Touch*, Event*) { return false; }
    virtual void onTouchMoved(Touch*, Event*) {}
    virtual void onTouchEnded(Touch*, Event*) {}
    virtual void onTouchCancelled(Touch*, Event*) {}
    // All-at-once handlers.
    virtual void onTouchesBegan(const std::vector<Touch*>&, Event*) {}
    virtual void onTouchesMoved(const std::vector<Touch*>&, Event*) {}
    virtual void onTouchesEnded(const std::vector<Touch*>&, Event*) {}
    virtual void onTouchesCancelled(const std::vector<Touch*>&, Event*) {}
    // The object to keep alive while a call runs (the layer or menu behind the delegate).
    virtual Ref* touchDelegateObject() = 0;
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };

class TouchDispatcher {
public:
    TouchDispatcher();
    ~TouchDispatcher();

    void addStandardDelegate(TouchDelegate* delegate, int priority);
    void addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallowsTouches);
    void removeDelegate(TouchDelegate* delegate);
    void removeAllDelegates();
    void setPriority(int priority, TouchDelegate* delegate);
    bool isRegistered(const TouchDelegate* delegate) const;

    // While off (during a scene transition) touches are dropped.
    void setDispatchEvents(bool on) { dispatching_ = on; }
    bool isDispatchingEvents() const { return dispatching_; }

    std::size_t activeTouchCount() const { return touches_.size(); }

    // Sees every set of touches the host hands over, before it is dispatched (a recorder).
    using Observer = std::function<void(TouchPhase phase, int count, const int* ids,
                                        const float* xs, const float* ys)>;
    void setObserver(Observer observer) { observer_ = std::move(observer); }

private:
    // Hosts hand touches to HostLoop::touches, which is the only caller.
    friend class HostLoop;
    // One call per event with every finger that changed, in view pixels.
    void handleTouches(TouchPhase phase, int count, const int* ids, const float* xs,
                       const float* ys);

    struct Handler {
        TouchDelegate* delegate;
        int priority;
        bool targeted;
        bool swallows;
        bool dead;
        uint64_t order;
        // Touch ids this targeted handler claimed, or this all-at-once handler saw begin. Sets,
        // so that a frame carrying thousands of touches costs no more than their number.
        std::set<int> claimed;
    };
    void dispatch(TouchPhase phase, std::vector<Touch*>& set);
    void sortHandlers();

    std::vector<Handler> handlers_;
    std::map<int, Touch*> touches_;  // live touches by id, retained
    Observer observer_;
    bool dispatching_ = true;
    bool sorted_ = true;
    int walking_ = 0;
    uint64_t nextOrder_ = 0;
};

}  // namespace engine
