// Intrusive reference counting. Every engine object starts owned by its creator (count 1);
// create(...) functions hand it to the autorelease pool, which drops that ownership at the end of
// the frame unless something retained it (a parent, an action manager, an owning handle).
#pragma once

#include <cstdint>
#include <type_traits>

namespace engine {

class Node;

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    void release();
    // Schedules one release at the end of the current frame. Returns this.
    Ref* autorelease();
    unsigned referenceCount() const { return refs_; }

    // Number of live Ref objects in the process; tests use it to find leaks across scenes.
    static long liveObjects();

protected:
    Ref();

private:
    unsigned refs_ = 1;
};

// Member callbacks, stored as pointers to members of Ref so that any subclass method fits.
using ScheduleSelector = void (Ref::*)(float);
using MenuSelector = void (Ref::*)(Ref*);
using CallFuncSelector = void (Ref::*)();
using CallFuncNSelector = void (Ref::*)(Node*);
using CallFuncNDSelector = void (Ref::*)(Node*, void*);
using NotificationSelector = void (Ref::*)(Ref*);

template <class T>
ScheduleSelector toSelector(void (T::*fn)(float)) {
    static_assert(std::is_base_of<Ref, T>::value, "callbacks belong to engine objects");
    return static_cast<ScheduleSelector>(fn);
}
template <class T>
MenuSelector toSelector(void (T::*fn)(Ref*)) {
    static_assert(std::is_base_of<Ref, T>::value, "callbacks belong to engine objects");
    return static_cast<MenuSelector>(fn);
}
template <class T>
CallFuncSelector toSelector(void (T::*fn)()) {
    static_assert(std::is_base_of<Ref, T>::value, "callbacks belong to engine objects");
    return static_cast<CallFuncSelector>(fn);
}
template <class T>
CallFuncNSelector toSelector(void (T::*fn)(Node*)) {
    static_assert(std::is_base_of<Ref, T>::value, "callbacks belong to engine objects");
    return static_cast<CallFuncNSelector>(fn);
}
template <class T>
CallFuncNDSelector toSelector(void (T::*fn)(Node*, void*)) {
    static_assert(std::is_base_of<Ref, T>::value, "callbacks belong to engine objects");
    return static_cast<CallFuncNDSelector>(fn);
}

// Two-phase creation: allocate, run init(args...), hand to the pool; null when init fails.
template <class T, class... Args>
T* createObject(Args&&... args) {
    T* object = new T();
    if (object->init(static_cast<Args&&>(args)...)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

}  // namespace engine
