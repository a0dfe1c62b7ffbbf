// An owning handle: holds one reference to an engine object and releases it when it is reset or
// destroyed. Members that must outlive a frame without being children are kept in one of these.
#pragma once

#include <utility>

namespace engine {

template <class T>
class Retained {
public:
    Retained() = default;
    Retained(T* object) : object_(object) {  // NOLINT: implicit by design, like a raw pointer
        if (object_) object_->retain();
    }
    Retained(const Retained& other) : Retained(other.object_) {}
    Retained(Retained&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
    ~Retained() { reset(); }

    Retained& operator=(const Retained& other) {
        set(other.object_);
        return *this;
    }
    Retained& operator=(Retained&& other) noexcept {
        if (this != &other) {
            reset();
            object_ = other.object_;
            other.object_ = nullptr;
        }
        return *this;
    }
    Retained& operator=(T* object) {
        set(object);
        return *this;
    }

    // Retains the new object before releasing the old one, so setting the same object is safe.
    void set(T* object) {
        if (object == object_) return;
        if (object) object->retain();
        T* old = object_;
        object_ = object;
        if (old) old->release();
    }
    void reset() {
        T* old = object_;
        object_ = nullptr;
        if (old) old->release();
    }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    operator T*() const { return object_; }  // NOLINT

private:
    T* object_ = nullptr;
};

}  // namespace engine
