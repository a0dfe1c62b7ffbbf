// The view: the frame the host gives us in pixels and the design resolution laid over it. With the
// exact-fit policy the whole design area is stretched over the frame in x and y independently:
// nothing is cropped, no borders appear, the aspect ratio is not kept. Letterbox keeps the
// aspect ratio: the design area is scaled evenly to fit and centred, with bars beside or above.
#pragma once

#include "engine/geometry.h"
#include "engine/ref.h"

namespace engine {

enum class ResolutionPolicy { ExactFit, Letterbox };

class GLView : public Ref {
public:
    static GLView* create(float frameWidth, float frameHeight);
    bool init(float frameWidth, float frameHeight);

    void setFrameSize(float width, float height);
    const Size& getFrameSize() const { return frame_; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    const Size& getDesignResolutionSize() const { return design_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }
    void setResolutionPolicy(ResolutionPolicy policy);
    // Under both policies the visible area is the whole design area from (0, 0).
    Size getVisibleSize() const { return design_; }
    Vec2 getVisibleOrigin() const { return Vec2(); }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // View pixels (origin top left, y down) to design units (origin bottom left, y up).
    Vec2 convertToDesign(const Vec2& viewPoint) const;
    // Design units to view pixels.
    Vec2 convertToView(const Vec2& designPoint) const;
    // Where the design area lies in a drawable of this many pixels (which may be denser than
    // the frame), origin bottom left as GL viewports count: the whole drawable under exact fit.
    Rect viewportIn(float pixelWidth, float pixelHeight) const;

    // Hooks for windowed backends; headless views do nothing.
    virtual void swapBuffers() {}
    virtual bool isOpenGLReady() const { return true; }

private:
    void recompute();
    Size frame_;
    Size design_;
    ResolutionPolicy policy_ = ResolutionPolicy::ExactFit;
    float scaleX_ = 1, scaleY_ = 1;
    Vec2 offset_;  // of the design area in the frame, view pixels from the top left
};

}  // namespace engine
