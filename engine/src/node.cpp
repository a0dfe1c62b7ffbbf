/*
 * Implements the scene tree: transforms, colour and opacity, child lists, lifecycle and drawing. A
 * parent holds one reference on each child, while parent_ is a plain back pointer. Entering
 * resumes a node's timers and actions, exiting pauses them, and cleanup removes them. Callbacks
 * may change the tree during a walk, so while walking_ is above zero a removed child leaves a null
 * hole and sorting waits; finishWalk closes the holes and drops the references. Each transform is
 * cached until a setter marks it dirty, and visit composes them from parent to child as it draws.
 */
#include "engine/node.h"

#include <algorithm>
#include <cmath>

#include "engine/action.h"
#include "engine/action_manager.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/node_description.h"

namespace engine {
namespace {
// Numbers each insertion and reorder, which gives siblings with equal z a definite order.
uint64_t gArrivalCounter = 0;

Scheduler& scheduler() {
    return *Director::getInstance()->getScheduler();
}
ActionManager& actions() {
    return *Director::getInstance()->getActionManager();
}
}  // namespace

Node::Node() = default;

Node::~Node() {
    for (Node* child : children_) {
        if (!child) continue;
        // A child kept alive by another owner must not go on pointing at a destroyed parent.
        child->parent_ = nullptr;
        child->release();
    }
    // These have left children_, but the reference it held on them is still due.
    for (Node* child : removedDuringWalk_)
        child->release();
}

Node* Node::create() {
    return createObject<Node>();
}

bool Node::init() {
    return true;
}

void Node::describe(NodeDescription& out) const {
    out.describeNodeBasics(*this);
}

// --- transform ---

void Node::setPosition(const Vec2& position) {
    position_ = position;
    transformDirty_ = true;
}

void Node::setAnchorPoint(const Vec2& anchor) {
    anchorPoint_ = anchor;
    transformDirty_ = true;
}

Vec2 Node::getAnchorPointInPoints() const {
    return Vec2(anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height);
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    ignoreAnchorForPosition_ = ignore;
    transformDirty_ = true;
}

void Node::setContentSize(const Size& size) {
    contentSize_ = size;
    transformDirty_ = true;
}

void Node::setScale(float scale) {
    setScale(scale, scale);
}

void Node::setScale(float sx, float sy) {
    scaleX_ = sx;
    scaleY_ = sy;
    transformDirty_ = true;
}

void Node::setScaleX(float sx) {
    setScale(sx, scaleY_);
}
void Node::setScaleY(float sy) {
    setScale(scaleX_, sy);
}

void Node::setRotation(float degrees) {
    rotation_ = degrees;
    transformDirty_ = true;
}

void Node::setLocalZOrder(int z) {
    if (parent_) {
        // The parent does this itself, because its list must be marked for sorting again.
        parent_->reorderChild(this, z);
    } else {
        zOrder_ = z;
    }
}

AffineTransform Node::getNodeToParentTransform() const {
    if (!transformDirty_) return transform_;
    const Vec2 anchor = getAnchorPointInPoints();
    Vec2 p = position_;
    // Adding the anchor cancels its subtraction below, so at scale 1 without rotation the
    // lower-left corner lands on position_.
    if (ignoreAnchorForPosition_) p += anchor;
    float cosr = 1, sinr = 0;
    if (rotation_ != 0) {
        const float rad = degreesToRadians(rotation_);
        cosr = std::cos(rad);
        sinr = std::sin(rad);
    }
    // Clockwise rotation in a y-up space.
    AffineTransform t;
    // At 90 degrees and scale 1 this gives a = 0, b = -1, c = 1, d = 0, so local (1, 0) turns to
    // (0, -1), a quarter turn clockwise.
    t.a = cosr * scaleX_;
    t.b = -sinr * scaleX_;
    t.c = sinr * scaleY_;
    t.d = cosr * scaleY_;
    // The offset makes the anchor land exactly on p, so scaling and rotation pivot on it. With
    // size 100 by 50, anchor (0.5, 0.5), position (200, 100) and scale 2, tx = 200 - 100 = 100 and
    // ty = 100 - 50 = 50.
    t.tx = p.x - (t.a * anchor.x + t.c * anchor.y);
    t.ty = p.y - (t.b * anchor.x + t.d * anchor.y);
    transform_ = t;
    transformDirty_ = false;
    return t;
}

AffineTransform Node::getParentToNodeTransform() const {
    return getNodeToParentTransform().inverse();
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    for (const Node* p = parent_; p; p = p->parent_)
        t = p->getNodeToParentTransform().concat(t);
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const {
    return getNodeToWorldTransform().inverse();
}

Vec2 Node::convertToNodeSpace(const Vec2& world) const {
    return getWorldToNodeTransform().apply(world);
}

Vec2 Node::convertToWorldSpace(const Vec2& local) const {
    return getNodeToWorldTransform().apply(local);
}

Rect Node::getBoundingBox() const {
    // The box is in the parent's space. All four corners are needed because rotation can push any
    // of them to an edge: a 100 by 100 node turned 45 degrees gets a box about 141 wide.
    const AffineTransform t = getNodeToParentTransform();
    const Vec2 corners[4] = {t.apply({0, 0}), t.apply({contentSize_.width, 0}),
                             t.apply({0, contentSize_.height}),
                             t.apply({contentSize_.width, contentSize_.height})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

// --- colour and opacity ---

void Node::setColor(const Color3B& color) {
    color_ = color;
    // A missing parent, or one that does not cascade, counts as white, which leaves the colour
    // unchanged.
    updateDisplayedColor(parent_ && parent_->cascadeColor_ ? parent_->displayedColor_
                                                           : Color3B::WHITE);
}

void Node::setOpacity(uint8_t opacity) {
    opacity_ = opacity;
    updateDisplayedOpacity(parent_ && parent_->cascadeOpacity_ ? parent_->displayedOpacity_ : 255);
}

void Node::setCascadeOpacityEnabled(bool on) {
    cascadeOpacity_ = on;
    // The flag decides what the children receive, so they are recomputed through this node.
    updateDisplayedOpacity(parent_ && parent_->cascadeOpacity_ ? parent_->displayedOpacity_ : 255);
}

void Node::setCascadeColorEnabled(bool on) {
    cascadeColor_ = on;
    updateDisplayedColor(parent_ && parent_->cascadeColor_ ? parent_->displayedColor_
                                                           : Color3B::WHITE);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    // The product is computed as int and cannot overflow: 128 under a parent's 128 gives 16384 /
    // 255 = 64.
    displayedOpacity_ = static_cast<uint8_t>(opacity_ * parentOpacity / 255);
    NodeWalk walk(this);
    const uint8_t passed = cascadeOpacity_ ? displayedOpacity_ : 255;
    for (std::size_t i = 0; i < walk.size(); ++i) {
        if (walk[i]) walk[i]->updateDisplayedOpacity(passed);
    }
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    displayedColor_ = Color3B(static_cast<uint8_t>(color_.r * parentColor.r / 255),
                              static_cast<uint8_t>(color_.g * parentColor.g / 255),
                              static_cast<uint8_t>(color_.b * parentColor.b / 255));
    NodeWalk walk(this);
    const Color3B passed = cascadeColor_ ? displayedColor_ : Color3B::WHITE;
    for (std::size_t i = 0; i < walk.size(); ++i) {
        if (walk[i]) walk[i]->updateDisplayedColor(passed);
    }
}

// --- the tree ---

void Node::addChild(Node* child) {
    addChild(child, child ? child->zOrder_ : 0);
}

void Node::addChild(Node* child, int z) {
    addChild(child, z, child ? child->tag_ : kInvalidTag);
}

void Node::addChild(Node* child, int z, int tag) {
    if (!child) {
        if (firstTime("add-null-child")) logWarning("addChild: the child is null; nothing added");
        return;
    }
    // A node is not moved between parents implicitly; it has to be removed from the old one first.
    if (child->parent_) {
        if (firstTime(std::string("add-parented-") + child->typeName()))
            logWarning("addChild: a %s already has a parent; it was not added again",
                       child->typeName());
        return;
    }
    if (child == this) {
        if (firstTime("add-self")) logWarning("addChild: a node cannot be its own child");
        return;
    }
    child->tag_ = tag;
    insertChild(child, z);
    // Inherited values are set before the child enters, so its onEnter already sees them.
    child->updateDisplayedOpacity(cascadeOpacity_ ? displayedOpacity_ : 255);
    child->updateDisplayedColor(cascadeColor_ ? displayedColor_ : Color3B::WHITE);
    // A running parent will not enter again, so the new child is brought in here. Otherwise the
    // child enters later, together with the parent.
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::insertChild(Node* child, int z) {
    child->retain();
    child->parent_ = this;
    child->zOrder_ = z;
    child->arrival_ = ++gArrivalCounter;
    children_.push_back(child);
    childrenDirty_ = true;
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    for (std::size_t i = 0; i < children_.size(); ++i) {
        if (children_[i] == child) {
            detachChild(child, i, cleanup);
            return;
        }
    }
    if (firstTime(std::string("remove-stranger-") + child->typeName()))
        logWarning("removeChild: a %s is not a child of this %s; nothing removed",
                   child->typeName(), typeName());
}

void Node::detachChild(Node* child, std::size_t index, bool cleanup) {
    // The child may be released below; keep it alive until it is fully detached.
    child->retain();
    // onExit and cleanup run while parent_ is still set, so overrides can reach the parent.
    if (running_) child->onExit();
    // Without cleanup, timers and actions stay registered but paused, and resume if the node
    // enters again.
    if (cleanup) child->cleanup();
    child->parent_ = nullptr;
    // onExit or cleanup may have changed the list; find the child again.
    if (index >= children_.size() || children_[index] != child) {
        // The size stands for "not found". If a callback already took the child out, the list's
        // reference went with it and must not be dropped twice.
        index = children_.size();
        for (std::size_t i = 0; i < children_.size(); ++i) {
            if (children_[i] == child) index = i;
        }
    }
    if (index < children_.size()) {
        if (walking_ > 0) {
            // Erasing would shift the indexes that walks in progress rely on, so the slot is left
            // null.
            children_[index] = nullptr;
            hasHoles_ = true;
            removedDuringWalk_.push_back(child);  // released when the walk ends
        } else {
            children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
            child->release();
        }
    }
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeAllChildren(bool cleanup) {
    // Going backwards, an erase does not shift the entries still to come. The index is checked
    // again because callbacks may have shortened the list.
    for (std::size_t i = children_.size(); i-- > 0;) {
        if (i < children_.size() && children_[i]) detachChild(children_[i], i, cleanup);
    }
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::reorderChild(Node* child, int z) {
    if (!child || child->parent_ != this) return;
    child->zOrder_ = z;
    // A fresh number puts the child in front of siblings with the same z, even if z did not
    // change: with A and B both at 0, reordering A to 0 draws B, then A.
    child->arrival_ = ++gArrivalCounter;
    childrenDirty_ = true;
}

Node* Node::getChildByTag(int tag) const {
    // With duplicate tags the first in the current list order wins, and that order may not be
    // sorted yet.
    for (Node* child : children_) {
        if (child && child->tag_ == tag) return child;
    }
    return nullptr;
}

void Node::sortChildrenIfNeeded() const {
    // Sorting during a walk would move entries under its index, and the comparator cannot take the
    // null holes left by removals. childrenDirty_ stays set, so the sort happens later.
    if (!childrenDirty_ || walking_ > 0) return;
    std::stable_sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        if (a->zOrder_ != b->zOrder_) return a->zOrder_ < b->zOrder_;
        return a->arrival_ < b->arrival_;
    });
    childrenDirty_ = false;
}

// The result refers to storage inside this node, either children_ or the shared compactView_, so
// changing the children or calling this again can alter it. Callers do not see the holes.
const std::vector<Node*>& Node::getChildren() const {
    sortChildrenIfNeeded();
    if (!hasHoles_) return children_;
    compactView_.clear();
    for (Node* child : children_) {
        if (child) compactView_.push_back(child);
    }
    return compactView_;
}

std::size_t Node::getChildrenCount() const {
    return getChildren().size();
}

void Node::finishWalk() const {
    if (hasHoles_) {
        children_.erase(std::remove(children_.begin(), children_.end(), nullptr), children_.end());
        hasHoles_ = false;
    }
    // Swapped out first, because a release can run a destructor that changes the tree and with it
    // the list being read.
    std::vector<Node*> removed;
    removed.swap(removedDuringWalk_);
    for (Node* child : removed)
        child->release();
}

void Node::onEnter() {
    // Set before the walk, so that a child added by a callback is entered by addChild; it lies
    // past n and the loop does not reach it.
    running_ = true;
    scheduler().resumeTarget(this);
    actions().resumeTarget(this);
    NodeWalk walk(this);
    const std::size_t n = walk.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (walk[i] && !walk[i]->running_) walk[i]->onEnter();
    }
}

// addChild runs this as a second pass, after onEnter has gone through the subtree, for work that
// needs the descendants to have entered.
void Node::onEnterTransitionDidFinish() {
    NodeWalk walk(this);
    const std::size_t n = walk.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (walk[i]) walk[i]->onEnterTransitionDidFinish();
    }
}

void Node::onExit() {
    running_ = false;
    scheduler().pauseTarget(this);
    actions().pauseTarget(this);
    NodeWalk walk(this);
    const std::size_t n = walk.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (walk[i] && walk[i]->running_) walk[i]->onExit();
    }
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllSelectors();
    NodeWalk walk(this);
    const std::size_t n = walk.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (walk[i]) walk[i]->cleanup();
    }
}

// --- actions ---

Action* Node::runAction(Action* action) {
    if (!action) {
        if (firstTime("run-null-action")) logWarning("runAction: the action is null; nothing runs");
        return nullptr;
    }
    // On a node that is not running the action starts paused, and onEnter resumes it.
    actions().addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() {
    actions().removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    // An action that runs on another node is left alone.
    if (action && action->getTarget() == this) actions().removeAction(action);
}

void Node::stopActionByTag(int tag) {
    actions().removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    return actions().getActionByTag(tag, this);
}

std::size_t Node::getNumberOfRunningActions() const {
    return actions().numberOfRunningActionsInTarget(this);
}

// --- timers ---

void Node::scheduleSelector(ScheduleSelector selector, float interval, unsigned repeat,
                            float delay) {
    scheduler().schedule(this, selector, interval, repeat, delay, !running_, true);
}

void Node::unscheduleSelector(ScheduleSelector selector) {
    scheduler().unschedule(this, selector);
}

bool Node::isSelectorScheduled(ScheduleSelector selector) const {
    return scheduler().isScheduled(this, selector);
}

void Node::unscheduleAllSelectors() {
    scheduler().unscheduleAllForTarget(this, true);
}

void Node::scheduleUpdate() {
    scheduler().scheduleUpdate(this, 0, !running_);
}

void Node::unscheduleUpdate() {
    scheduler().unscheduleUpdate(this);
}

void Node::update(float) {}

void Node::pauseSchedulerAndActions() {
    scheduler().pauseTarget(this);
    actions().pauseTarget(this);
}

void Node::resumeSchedulerAndActions() {
    scheduler().resumeTarget(this);
    actions().resumeTarget(this);
}

// --- drawing ---

void Node::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    if (!visible_) return;
    const AffineTransform world = parentTransform.concat(getNodeToParentTransform());
    if (children_.empty()) {
        // Most nodes drawn are leaves (sprites, particles): nothing to sort or to walk.
        draw(renderer, world);
        return;
    }
    // Must come before the walk, as sorting is refused while walking_ is above zero.
    sortChildrenIfNeeded();
    NodeWalk walk(this);
    const std::size_t n = walk.size();
    std::size_t i = 0;
    for (; i < n; ++i) {
        Node* child = walk[i];
        if (!child) continue;
        // Children with negative z are drawn behind the node itself. The break leaves i on the
        // first child at 0 or above, where the second loop picks up: z values -1, 0 and 2 draw as
        // -1, this node, 0, 2.
        if (child->zOrder_ >= 0) break;
        child->visit(renderer, world);
    }
    draw(renderer, world);
    for (; i < n; ++i) {
        if (Node* child = walk[i]) child->visit(renderer, world);
    }
}

void Node::draw(Renderer&, const AffineTransform&) {}

}  // namespace engine
