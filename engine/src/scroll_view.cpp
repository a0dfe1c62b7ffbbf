/*
 * Shows a window onto a larger container node and scrolls by moving that container. Drags,
 * animated scrolls and coasting all go through moveContainer, which sets the position and then
 * tells the delegate. A touch or a new offset stops coasting, and a touch also stops an animated
 * scroll. When a drag ends, its last step becomes the starting speed for decelerate, which runs
 * until it slows down or reaches a limit.
 */
#include "engine/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "engine/director.h"
#include "engine/renderer.h"

namespace engine {

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
    return createObject<ScrollView>(viewSize, container);
}

bool ScrollView::init(const Size& viewSize, Node* container) {
    if (!Layer::init()) return false;
    container_ = container ? container : Layer::create();
    container_->setIgnoreAnchorPointForPosition(true);
    container_->setPosition(0, 0);
    viewSize_ = viewSize;
    // The base version is named because this class's own setContentSize would resize the container
    // instead of the view.
    Layer::setContentSize(viewSize);
    addChild(container_);
    setTouchMode(TouchMode::OneByOne);
    setTouchEnabled(true);
    return true;
}

void ScrollView::setViewSize(const Size& size) {
    viewSize_ = size;
    Layer::setContentSize(size);
}

// Callers size the scrolled content here; the visible window is changed with setViewSize. Until
// init has set container_, the size goes to the layer itself.
void ScrollView::setContentSize(const Size& size) {
    if (container_) {
        container_->setContentSize(size);
    } else {
        Layer::setContentSize(size);
    }
}

Vec2 ScrollView::getContentOffset() const {
    return container_->getPosition();
}

// A view 300 wide over content 500 wide at scale 1 gives -200, which lines up the right edges.
// Content smaller than the view gives 0.
Vec2 ScrollView::minContainerOffset() const {
    const Size c = container_->getContentSize();
    return Vec2(std::min(0.0f, viewSize_.width - c.width * container_->getScaleX()),
                std::min(0.0f, viewSize_.height - c.height * container_->getScaleY()));
}

void ScrollView::notify() {
    if (delegate_) delegate_->scrollViewDidScroll(this);
}

void ScrollView::moveContainer(const Vec2& offset) {
    container_->setPosition(offset);
    notify();
}

// The offset is applied as given, without clamping to the container limits. An animated call made
// during another scroll starts from the current position.
void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
    unschedule(&ScrollView::decelerate);
    decelerating_ = false;
    if (!animated) {
        unschedule(&ScrollView::animatedStep);
        animating_ = false;
        moveContainer(offset);
        return;
    }
    animFrom_ = getContentOffset();
    animTo_ = offset;
    animElapsed_ = 0;
    animating_ = true;
    schedule(&ScrollView::animatedStep, 0.0f);
}

void ScrollView::animatedStep(float dt) {
    animElapsed_ += dt;
    const float t = static_cast<float>(std::min(1.0, animElapsed_ / kAnimatedScrollDuration));
    if (t >= 1.0f - 1e-4f) {
        // The animation is closed before moveContainer, so a delegate that starts a new scroll
        // from its callback does not have it cancelled here.
        unschedule(&ScrollView::animatedStep);
        animating_ = false;
        moveContainer(animTo_);
        return;
    }
    moveContainer(animFrom_ + (animTo_ - animFrom_) * t);
}

void ScrollView::registerWithTouchDispatcher() {
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, getTouchPriority(),
                                                                       false);
}

bool ScrollView::touchInside(Touch* touch) const {
    const Vec2 local = convertToNodeSpace(touch->getLocation());
    return Rect(0, 0, viewSize_.width, viewSize_.height).containsPoint(local);
}

bool ScrollView::onTouchBegan(Touch* touch, Event*) {
    if (!isVisible() || dragging_ || !touchInside(touch)) return false;
    unschedule(&ScrollView::decelerate);
    unschedule(&ScrollView::animatedStep);
    decelerating_ = animating_ = false;
    dragging_ = true;
    touchId_ = touch->getId();
    lastPoint_ = touch->getLocation();
    scrollDistance_ = Vec2();
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event*) {
    if (!dragging_ || touch->getId() != touchId_) return;
    const Vec2 p = touch->getLocation();
    Vec2 step = p - lastPoint_;
    lastPoint_ = p;
    if (direction_ == ScrollDirection::Horizontal) step.y = 0;
    if (direction_ == ScrollDirection::Vertical) step.x = 0;
    // Only the latest step is kept, not the whole drag, so coasting follows the finger's final
    // speed.
    scrollDistance_ = step;
    Vec2 offset = getContentOffset() + step;
    // With bouncing on, a drag may leave the limits; decelerate brings the container back.
    if (!bounceable_) {
        const Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
        offset.x = std::min(hi.x, std::max(lo.x, offset.x));
        offset.y = std::min(hi.y, std::max(lo.y, offset.y));
    }
    moveContainer(offset);
}

void ScrollView::onTouchEnded(Touch* touch, Event*) {
    if (!dragging_ || touch->getId() != touchId_) return;
    dragging_ = false;
    touchId_ = -1;
    if (isVisible()) startDeceleration();
}

// Unlike a normal end, a cancelled touch starts no coasting.
void ScrollView::onTouchCancelled(Touch* touch, Event*) {
    if (touch->getId() != touchId_) return;
    dragging_ = false;
    touchId_ = -1;
}

void ScrollView::startDeceleration() {
    decelerating_ = true;
    schedule(&ScrollView::decelerate, 0.0f);
}

// A last drag step of 8 moves the container 8 first, then 8 times kDeceleration, and so on. It
// stops once both components are at most 1. Leaving the limits on either axis clamps the offset
// and ends the motion at once.
void ScrollView::decelerate(float) {
    const Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
    Vec2 offset = getContentOffset() + scrollDistance_;
    scrollDistance_ = scrollDistance_ * kDeceleration;
    const bool outside = offset.x < lo.x || offset.x > hi.x || offset.y < lo.y || offset.y > hi.y;
    const bool slow = std::fabs(scrollDistance_.x) <= 1.0f && std::fabs(scrollDistance_.y) <= 1.0f;
    if (outside || slow) {
        offset.x = std::min(hi.x, std::max(lo.x, offset.x));
        offset.y = std::min(hi.y, std::max(lo.y, offset.y));
        unschedule(&ScrollView::decelerate);
        decelerating_ = false;
    }
    moveContainer(offset);
}

void ScrollView::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    if (!isVisible()) return;
    if (!clipping_) {
        Layer::visit(renderer, parentTransform);
        return;
    }
    const AffineTransform world = parentTransform.concat(getNodeToParentTransform());
    const Vec2 a = world.apply(Vec2(0, 0)),
               b = world.apply(Vec2(viewSize_.width, viewSize_.height));
    // A negative scale can swap the corners: (0, 0) and (-300, -200) give origin (-300, -200) and
    // size 300 by 200. The clip must be popped after the children are drawn, or it would affect
    // later nodes.
    renderer.pushClip(
        Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)));
    Layer::visit(renderer, parentTransform);
    renderer.popClip();
}

}  // namespace engine
