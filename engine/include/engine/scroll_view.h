// A scroll view: a window of a fixed view size onto a larger container. It scrolls horizontally or
// vertically when dragged (or when its owner sets the content offset), flings on release with a
// decelerating glide, and tells its delegate of every change of the offset. Its touch handling
// can be switched off for owners that drive it by hand.
#pragma once

#include "engine/layer.h"
#include "engine/retained.h"

namespace engine {

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView* view) = 0;
    virtual void scrollViewDidZoom(ScrollView*) {}
};

enum class ScrollDirection { Horizontal, Vertical, Both };

class ScrollView : public Layer {
public:
    // How long an animated change of the content offset takes.
    static constexpr float kAnimatedScrollDuration = 0.15f;
    // Each frame of a fling keeps this share of the previous step.
    static constexpr float kDeceleration = 0.95f;

    static ScrollView* create(const Size& viewSize, Node* container);
    using Layer::init;
    bool init(const Size& viewSize, Node* container);
    const char* typeName() const override { return "ScrollView"; }

    void setDirection(ScrollDirection direction) { direction_ = direction; }
    ScrollDirection getDirection() const { return direction_; }
    void setDelegate(ScrollViewDelegate* delegate) { delegate_ = delegate; }
    ScrollViewDelegate* getDelegate() const { return delegate_; }
    void setViewSize(const Size& size);
    const Size& getViewSize() const { return viewSize_; }
    Node* getContainer() const { return container_; }
    // The container's size (defaults to its content size).
    void setContentSize(const Size& size) override;
    // Content offset = the container's position in the view.
    void setContentOffset(const Vec2& offset, bool animated = false);
    Vec2 getContentOffset() const;
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const { return Vec2(0, 0); }
    void setBounceable(bool on) { bounceable_ = on; }
    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return decelerating_; }
    // Drawing is cut to the view's rectangle.
    void setClippingToBounds(bool on) { clipping_ = on; }
    bool isClippingToBounds() const { return clipping_; }

    void registerWithTouchDispatcher() override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    void visit(Renderer& renderer, const AffineTransform& parentTransform) override;

protected:
    // The last drag step; a release flings the list with it.
    Vec2 scrollDistance_;
    void startDeceleration();

private:
    void moveContainer(const Vec2& offset);
    void decelerate(float dt);
    void animatedStep(float dt);
    void notify();
    bool touchInside(Touch* touch) const;

    Node* container_ = nullptr;  // a child
    ScrollViewDelegate* delegate_ = nullptr;
    Size viewSize_;
    ScrollDirection direction_ = ScrollDirection::Both;
    bool dragging_ = false;
    bool decelerating_ = false;
    bool bounceable_ = true;
    bool clipping_ = true;
    int touchId_ = -1;
    Vec2 lastPoint_;
    Vec2 animFrom_, animTo_;
    double animElapsed_ = 0;
    bool animating_ = false;
};

}  // namespace engine
