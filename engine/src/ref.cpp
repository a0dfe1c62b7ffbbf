/*
 * Counts references and live objects; release deletes an object when its count reaches zero, and
 * autorelease hands it to the shared pool.
 */
#include "engine/ref.h"

#include "engine/autorelease_pool.h"
#include "engine/log.h"

namespace engine {
namespace {
long gLiveObjects = 0;
}

Ref::Ref() {
    ++gLiveObjects;
}
Ref::~Ref() {
    --gLiveObjects;
}

long Ref::liveObjects() {
    return gLiveObjects;
}

void Ref::retain() {
    ++refs_;
}

void Ref::release() {
    if (refs_ == 0) {
        if (firstTime("release-of-dead"))
            logError("an object was released more often than retained");
        return;
    }
    // The object may be gone after this line, so nothing may follow it.
    if (--refs_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::shared().add(this);
    return this;
}

}  // namespace engine
