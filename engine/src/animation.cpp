/*
 * Builds the list of frames and the per-frame delay that Animate plays, dropping frames that are
 * missing.
 */
#include "engine/animation.h"

#include "engine/sprite_frame.h"
#include "engine/sprite_frame_cache.h"

namespace engine {

Animation* Animation::create(const std::vector<SpriteFrame*>& frames, float delayPerFrame) {
    return createObject<Animation>(frames, delayPerFrame);
}

Animation* Animation::createWithFrameNames(const std::vector<std::string>& names,
                                           float delayPerFrame) {
    std::vector<SpriteFrame*> frames;
    for (const std::string& name : names) {
        // A name for which the cache returns null is left out, so three names with one unknown
        // give two frames.
        if (SpriteFrame* f = SpriteFrameCache::getInstance().getSpriteFrameByName(name))
            frames.push_back(f);
    }
    return create(frames, delayPerFrame);
}

bool Animation::init(const std::vector<SpriteFrame*>& frames, float delayPerFrame) {
    for (SpriteFrame* f : frames) {
        if (f) frames_.emplace_back(f);
    }
    // A negative or NaN delay fails the comparison and is stored as 0.
    delay_ = delayPerFrame > 0 ? delayPerFrame : 0.0f;
    return true;
}

}  // namespace engine
