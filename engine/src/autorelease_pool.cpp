/*
 * Keeps raw Ref pointers and releases them at the next drain, in the order they were added. An
 * object added twice is released twice.
 */
#include "engine/autorelease_pool.h"

#include <algorithm>

#include "engine/ref.h"

namespace engine {

AutoreleasePool& AutoreleasePool::shared() {
    static AutoreleasePool pool;
    return pool;
}

AutoreleasePool::~AutoreleasePool() {
    drain();
}

void AutoreleasePool::add(Ref* object) {
    objects_.push_back(object);
}

void AutoreleasePool::drain() {
    if (draining_) return;
    draining_ = true;
    std::vector<Ref*> batch;
    // Objects added while the batch is being released land in the emptied objects_ and wait for
    // the next drain.
    batch.swap(objects_);
    for (Ref* object : batch)
        object->release();
    draining_ = false;
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

}  // namespace engine
