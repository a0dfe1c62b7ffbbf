// A frame animation: sprite frames shown in turn, each for the same time.
#pragma once

#include <string>
#include <vector>

#include "engine/ref.h"
#include "engine/retained.h"
#include "engine/sprite_frame.h"

namespace engine {

class Animation : public Ref {
public:
    static Animation* create(const std::vector<SpriteFrame*>& frames, float delayPerFrame);
    // Looks each name up in the sprite-frame cache; a missing frame is skipped (and logged by the
    // cache).
    static Animation* createWithFrameNames(const std::vector<std::string>& names,
                                           float delayPerFrame);
    bool init(const std::vector<SpriteFrame*>& frames, float delayPerFrame);

    std::size_t frameCount() const { return frames_.size(); }
    SpriteFrame* frame(std::size_t i) const { return frames_[i].get(); }
    float getDelayPerUnit() const { return delay_; }
    float getDuration() const { return delay_ * static_cast<float>(frames_.size()); }

private:
    std::vector<Retained<SpriteFrame>> frames_;
    float delay_ = 0.1f;
};

}  // namespace engine
