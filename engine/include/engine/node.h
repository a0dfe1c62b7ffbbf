// The scene-graph node: a transform (position, anchor, size, scale, clockwise rotation), a
// z-ordered list of children, a tag, visibility, colour and opacity, and the node's own timers and
// actions, which run while the node is in the running scene and end with its cleanup.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "engine/ref.h"
#include "engine/scheduler.h"

namespace engine {

class Action;
class Renderer;
class NodeDescription;

constexpr int kInvalidTag = -1;

class Node : public Ref {
public:
    static Node* create();
    ~Node() override;
    virtual bool init();

    // Class name as the game knows it; dumps and logs use it.
    virtual const char* typeName() const { return "Node"; }
    // Adds this node's own fields to a state dump (subclasses call the base first).
    virtual void describe(NodeDescription& out) const;

    // --- transform ---
    void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }

    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return anchorPoint_; }
    Vec2 getAnchorPointInPoints() const;
    // Layers and scenes place their lower-left corner at their position, whatever the anchor;
    // the anchor is still the pivot of their scale and rotation.
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchorForPosition_; }

    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return contentSize_; }

    void setScale(float scale);
    void setScale(float sx, float sy);
    void setScaleX(float sx);
    void setScaleY(float sy);
    // The x scale (the two are equal unless set apart).
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    // Degrees, positive clockwise.
    void setRotation(float degrees);
    float getRotation() const { return rotation_; }

    virtual void setVisible(bool visible) { visible_ = visible; }
    bool isVisible() const { return visible_; }

    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }

    int getLocalZOrder() const { return zOrder_; }
    int getZOrder() const { return zOrder_; }
    // Changes the drawing order among siblings; ties keep insertion order.
    void setLocalZOrder(int z);

    void setUserData(void* data) { userData_ = data; }
    void* getUserData() const { return userData_; }

    // --- colour and opacity ---
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return color_; }
    const Color3B& getDisplayedColor() const { return displayedColor_; }
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return opacity_; }
    // Opacity after the parents' opacity where cascading is on.
    uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
    void setCascadeOpacityEnabled(bool on);
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    void setCascadeColorEnabled(bool on);
    bool isCascadeColorEnabled() const { return cascadeColor_; }
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual void updateDisplayedColor(const Color3B& parentColor);

    // --- the tree ---
    // Adding a node that already has a parent is refused (logged once).
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int z);
    virtual void addChild(Node* child, int z, int tag);
    // With cleanup the child's actions and timers stop. Removing a node that is not a child
    // does nothing (logged once).
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeAllChildren(bool cleanup = true);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    void reorderChild(Node* child, int z);
    // First child with the tag, in drawing order of insertion; null when none.
    Node* getChildByTag(int tag) const;
    // Children in drawing order (by z, ties in insertion order).
    const std::vector<Node*>& getChildren() const;
    std::size_t getChildrenCount() const;
    Node* getParent() const { return parent_; }
    bool isRunning() const { return running_; }

    // Called when the node's scene becomes the running scene (or the node joins it).
    virtual void onEnter();
    // Called when the incoming scene's transition has finished.
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    // Stops this node's and its children's actions and timers.
    virtual void cleanup();

    // --- transforms ---
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& world) const;
    Vec2 convertToWorldSpace(const Vec2& local) const;
    // The node's box in its parent's space.
    Rect getBoundingBox() const;

    // --- actions ---
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    std::size_t getNumberOfRunningActions() const;

    // --- timers ---
    template <class T>
    void schedule(void (T::*fn)(float), float interval = 0.0f, unsigned repeat = kRepeatForever,
                  float delay = 0.0f) {
        scheduleSelector(toSelector(fn), interval, repeat, delay);
    }
    template <class T>
    void scheduleOnce(void (T::*fn)(float), float delay) {
        scheduleSelector(toSelector(fn), 0.0f, 0, delay);
    }
    template <class T>
    void unschedule(void (T::*fn)(float)) {
        unscheduleSelector(toSelector(fn));
    }
    template <class T>
    bool isScheduled(void (T::*fn)(float)) const {
        return isSelectorScheduled(toSelector(fn));
    }
    void scheduleSelector(ScheduleSelector selector, float interval, unsigned repeat, float delay);
    void unscheduleSelector(ScheduleSelector selector);
    bool isSelectorScheduled(ScheduleSelector selector) const;
    void unscheduleAllSelectors();
    // Calls update(dt) every frame while the node runs.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt);
    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();

    // --- drawing ---
    // Sorts the children, then draws the ones behind (z < 0), itself, and the rest.
    virtual void visit(Renderer& renderer, const AffineTransform& parentTransform);
    // Draws this node alone with its world transform. Plain nodes draw nothing.
    virtual void draw(Renderer& renderer, const AffineTransform& transform);

public:
    Node();

protected:
    void sortChildrenIfNeeded() const;
    void markTransformDirty() { transformDirty_ = true; }

    Vec2 position_;
    Vec2 anchorPoint_;
    Size contentSize_;
    float scaleX_ = 1.0f, scaleY_ = 1.0f;
    float rotation_ = 0.0f;
    int zOrder_ = 0;
    int tag_ = kInvalidTag;
    bool visible_ = true;
    bool ignoreAnchorForPosition_ = false;
    bool running_ = false;
    Color3B color_;
    Color3B displayedColor_;
    uint8_t opacity_ = 255;
    uint8_t displayedOpacity_ = 255;
    bool cascadeOpacity_ = false;
    bool cascadeColor_ = false;
    void* userData_ = nullptr;
    Node* parent_ = nullptr;

private:
    friend class NodeWalk;
    friend class FrameCheck;
    void insertChild(Node* child, int z);
    void detachChild(Node* child, std::size_t index, bool cleanup);
    void finishWalk() const;

    mutable std::vector<Node*> children_;  // retained; null slots while a walk runs
    mutable bool childrenDirty_ = false;
    mutable int walking_ = 0;
    mutable bool hasHoles_ = false;
    mutable std::vector<Node*> removedDuringWalk_;
    mutable std::vector<Node*> compactView_;
    uint64_t arrival_ = 0;
    mutable AffineTransform transform_;
    mutable bool transformDirty_ = true;
};

// Keeps a node's child list stable while it is walked: children removed during the walk leave a
// hole that is closed, and released, when the walk ends.
class NodeWalk {
public:
    explicit NodeWalk(const Node* node) : node_(node) { ++node_->walking_; }
    ~NodeWalk() {
        if (--node_->walking_ == 0) node_->finishWalk();
    }
    NodeWalk(const NodeWalk&) = delete;
    NodeWalk& operator=(const NodeWalk&) = delete;
    std::size_t size() const { return node_->children_.size(); }
    Node* operator[](std::size_t i) const { return node_->children_[i]; }

private:
    const Node* node_;
};

}  // namespace engine
