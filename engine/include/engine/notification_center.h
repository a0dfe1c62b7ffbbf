// Named notifications: observers register a member callback under a name, and a post calls every
// observer of that name in the order they registered.
#pragma once

#include <string>
#include <vector>

#include "engine/ref.h"

namespace engine {

class NotificationCenter {
public:
    static NotificationCenter& getInstance();

    template <class T>
    void addObserver(T* target, void (T::*fn)(Ref*), const std::string& name) {
        addObserverSelector(target, toSelector(fn), name);
    }
    void addObserverSelector(Ref* target, NotificationSelector selector, const std::string& name);
    void removeObserver(Ref* target, const std::string& name);
    void removeAllObservers(Ref* target);
    void postNotification(const std::string& name, Ref* object = nullptr);
    std::size_t observerCount() const;

private:
    struct Observer {
        Ref* target;  // not retained: observers remove themselves before they go
        NotificationSelector selector;
        std::string name;
        bool dead;
    };
    std::vector<Observer> observers_;
    int posting_ = 0;
};

}  // namespace engine
