// Instant actions: hide, show, and call-backs. A call-back names a member of a target object
// (retained until the call-back is gone) and may receive the node the action runs on and a data
// pointer.
#pragma once

#include <functional>

#include "engine/action.h"
#include "engine/retained.h"

namespace engine {

class Hide : public ActionInstant {
public:
    static Hide* create();
    bool init() { return true; }
    void update(float t) override;
};

class Show : public ActionInstant {
public:
    static Show* create();
    bool init() { return true; }
    void update(float t) override;
};

class CallFunc : public ActionInstant {
public:
    // target->fn()
    template <class T>
    static CallFunc* create(T* target, void (T::*fn)()) {
        return make(target, toSelector(fn), nullptr, nullptr, nullptr);
    }
    // target->fn(node the action runs on)
    template <class T>
    static CallFunc* create(T* target, void (T::*fn)(Node*)) {
        return make(target, nullptr, toSelector(fn), nullptr, nullptr);
    }
    // target->fn(node the action runs on, data)
    template <class T>
    static CallFunc* create(T* target, void (T::*fn)(Node*, void*), void* data) {
        return make(target, nullptr, nullptr, toSelector(fn), data);
    }
    static CallFunc* create(std::function<void()> fn);

    void update(float t) override;

private:
    static CallFunc* make(Ref* target, CallFuncSelector plain, CallFuncNSelector withNode,
                          CallFuncNDSelector withData, void* data);
    Retained<Ref> callee_;
    CallFuncSelector plain_ = nullptr;
    CallFuncNSelector withNode_ = nullptr;
    CallFuncNDSelector withData_ = nullptr;
    void* data_ = nullptr;
    std::function<void()> function_;
};

}  // namespace engine
