#include "engine/glview.h"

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

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy) {
    if (width <= 0 || height <= 0) {
        logWarning("the design resolution %gx%g is not usable; kept %gx%g", width, height,
                   design_.width, design_.height);
        return;
    }
    design_ = Size(width, height);
    recompute();
}

void GLView::recompute() {
    scaleX_ = design_.width > 0 && frame_.width > 0 ? frame_.width / design_.width : 1.0f;
    scaleY_ = design_.height > 0 && frame_.height > 0 ? frame_.height / design_.height : 1.0f;
}

Vec2 GLView::convertToDesign(const Vec2& p) const {
    return Vec2(p.x / scaleX_, design_.height - p.y / scaleY_);
}

Vec2 GLView::convertToView(const Vec2& p) const {
    return Vec2(p.x * scaleX_, (design_.height - p.y) * scaleY_);
}

}  // namespace engine
