/*
 * Maps between the host's frame, whose y grows downwards, and the game's design space, whose y
 * grows upwards. Frame size, design size and policy are the inputs; recompute() derives the scales
 * and offset from them, and the conversions and viewportIn() read those results.
 */
#include "engine/glview.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"

namespace engine {

GLView* GLView::create(float frameWidth, float frameHeight) {
    return createObject<GLView>(frameWidth, frameHeight);
}

bool GLView::init(float frameWidth, float frameHeight) {
    frame_ = Size(frameWidth, frameHeight);
    design_ = frame_;
    recompute();
    return true;
}

void GLView::setFrameSize(float width, float height) {
    frame_ = Size(width, height);
    recompute();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    policy_ = policy;
    if (width <= 0 || height <= 0) {
        logWarning("the design resolution %gx%g is not usable; kept %gx%g", width, height,
                   design_.width, design_.height);
        return;
    }
    design_ = Size(width, height);
    recompute();
}

void GLView::setResolutionPolicy(ResolutionPolicy policy) {
    policy_ = policy;
    recompute();
}

void GLView::recompute() {
    // An empty side falls back to scale 1, so the divisions in convertToDesign never meet a zero.
    scaleX_ = design_.width > 0 && frame_.width > 0 ? frame_.width / design_.width : 1.0f;
    scaleY_ = design_.height > 0 && frame_.height > 0 ? frame_.height / design_.height : 1.0f;
    offset_ = Vec2();
    if (policy_ == ResolutionPolicy::Letterbox) {
        // The smaller scale fits both sides. A 1000x600 frame with a 400x300 design has scales 2.5
        // and 2, so 2 is used and offset_ becomes (100, 0).
        scaleX_ = scaleY_ = std::min(scaleX_, scaleY_);
        offset_ = Vec2((frame_.width - design_.width * scaleX_) / 2,
                       (frame_.height - design_.height * scaleY_) / 2);
    }
}

Vec2 GLView::convertToDesign(const Vec2& p) const {
    return Vec2((p.x - offset_.x) / scaleX_, design_.height - (p.y - offset_.y) / scaleY_);
}

Vec2 GLView::convertToView(const Vec2& p) const {
    return Vec2(p.x * scaleX_ + offset_.x, (design_.height - p.y) * scaleY_ + offset_.y);
}

Rect GLView::viewportIn(float pixelWidth, float pixelHeight) const {
    if (policy_ == ResolutionPolicy::ExactFit || frame_.width <= 0 || frame_.height <= 0)
        return Rect(0, 0, pixelWidth, pixelHeight);
    // Density is pixels per frame unit. The example in recompute() on a 2000x1200 target has
    // density 2 and yields the viewport (200, 0, 1600, 1200).
    const float density = std::min(pixelWidth / frame_.width, pixelHeight / frame_.height);
    const float w = design_.width * scaleX_ * density;
    const float h = design_.height * scaleY_ * density;
    return Rect(std::round((pixelWidth - w) / 2), std::round((pixelHeight - h) / 2), std::round(w),
                std::round(h));
}

}  // namespace engine
