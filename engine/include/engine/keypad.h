// The hardware back and menu keys, delivered to every layer whose keypad input is on, in the order
// they switched it on.
#pragma once

#include <functional>
#include <vector>

#include "engine/ref.h"

namespace engine {

enum class KeyCode { Back, Menu };

class KeypadDelegate {
public:
    virtual ~KeypadDelegate() = default;
    virtual void keyBackClicked() {}
    virtual void keyMenuClicked() {}
    virtual Ref* keypadDelegateObject() = 0;
};

class KeypadDispatcher {
public:
    void addDelegate(KeypadDelegate* delegate);
    void removeDelegate(KeypadDelegate* delegate);
    void removeAllDelegates();
    bool isRegistered(const KeypadDelegate* delegate) const;
    // Sees every key before it is dispatched (a recorder).
    void setObserver(std::function<void(KeyCode)> observer) { observer_ = std::move(observer); }

private:
    // Hosts hand keys to HostLoop::key, which is the only caller.
    friend class HostLoop;
    void dispatchKey(KeyCode key);

    struct Entry {
        KeypadDelegate* delegate;
        bool dead;
    };
    std::vector<Entry> delegates_;
    std::function<void(KeyCode)> observer_;
    int walking_ = 0;
};

}  // namespace engine
