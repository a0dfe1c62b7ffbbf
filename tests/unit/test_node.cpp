// The node tree: drawing order, tags, transforms, opacity cascading, enter/exit, removal during a
// walk, and the misuse the game can make.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/log.h"
#include "engine/renderer.h"
#include "support/engine_fixture.h"

using namespace engine;

namespace {

// Builds small trees under the running scene and compares either the order of events or the
// resulting geometry and opacity. Probe nodes write their enter, exit and draw calls into one log
// owned by the fixture, and `visit` starts a drawing walk from the scene with a renderer that
// needs no screen. Adding a probe to the scene already writes to the log, so tests that look at
// drawing clear it just before the walk.
class Probe : public Node {
public:
    // The probe keeps the pointer and not a copy, so the vector has to outlive any probe that can
    // still report. With a null log the probe stays silent.
    static Probe* create(std::vector<std::string>* log, std::string name) {
        Probe* p = createObject<Probe>();
        p->log_ = log;
        p->name_ = std::move(name);
        return p;
    }
    // The line is written before the base call, which passes the event on to the children; that is
    // why a parent shows up ahead of its child in the log.
    void onEnter() override {
        if (log_) log_->push_back("enter " + name_);
        Node::onEnter();
    }
    void onExit() override {
        if (log_) log_->push_back("exit " + name_);
        Node::onExit();
    }
    void draw(Renderer& r, const AffineTransform& t) override {
        if (log_) log_->push_back("draw " + name_);
        // Runs in the middle of the parent's walk over its children, which is the very moment the
        // removal test needs.
        if (removeDuringDraw) removeDuringDraw->removeFromParent();
        Node::draw(r, t);
    }
    Node* removeDuringDraw = nullptr;

private:
    std::vector<std::string>* log_ = nullptr;
    std::string name_;
};

class NodeTest : public jstest::EngineTest {
protected:
    void visit() {
        NullRenderer r;
        scene_->visit(r, AffineTransform::identity());
    }
    std::vector<std::string> log_;
};

TEST_F(NodeTest, ChildrenDrawByZWithTiesInInsertionOrder) {
    Node* parent = Probe::create(&log_, "parent");
    scene_->addChild(parent);
    parent->addChild(Probe::create(&log_, "a"), 2);
    parent->addChild(Probe::create(&log_, "b"), -1);
    parent->addChild(Probe::create(&log_, "c"), 2);
    parent->addChild(Probe::create(&log_, "d"), 0);
    Node* e = Probe::create(&log_, "e");
    parent->addChild(e, 5);
    // From z 5 down to 0, where `d` already sits, so `e` must be drawn directly after `d`.
    parent->reorderChild(e, 0);  // a reorder counts as arriving last among equals
    log_.clear();
    visit();
    // A child with a negative z is drawn before its parent, so `b` at -1 comes first. Then come
    // the parent, `d` and `e` at 0, and `a` and `c` at 2 in the order they were added.
    EXPECT_EQ(log_, (std::vector<std::string>{"draw b", "draw parent", "draw d", "draw e", "draw a",
                                              "draw c"}));
}

TEST_F(NodeTest, InvisibleNodesAndTheirChildrenAreNotDrawn) {
    Node* parent = Probe::create(&log_, "parent");
    parent->addChild(Probe::create(&log_, "child"));
    scene_->addChild(parent);
    parent->setVisible(false);
    log_.clear();
    visit();
    EXPECT_TRUE(log_.empty());
}

TEST_F(NodeTest, TagLookupFindsTheFirstChildWithTheTag) {
    Node* first = Node::create();
    Node* second = Node::create();
    scene_->addChild(first, 0, 216);
    scene_->addChild(second, 1, 216);
    EXPECT_EQ(scene_->getChildByTag(216), first);
    EXPECT_EQ(scene_->getChildByTag(999), nullptr);
    // Both children carry tag 216, and one call removes one of them; the second is then what the
    // lookup finds.
    scene_->removeChildByTag(216);
    EXPECT_EQ(scene_->getChildByTag(216), second);
}

// `local` is a point in the node's own space and `world` is where it must land once position,
// anchor, scale and rotation are applied.
struct TransformCase {
    const char* name;
    Vec2 position, anchor;
    Size size;
    float scaleX, scaleY, rotation;
    Vec2 local, world;
};

TEST_F(NodeTest, TransformsPlaceTheAnchorAtThePositionAndTurnClockwise) {
    // Centre anchor: half of 100 by 50 is (50, 25), so the local origin lands at (640 - 50, 360 -
    // 25) = (590, 335). Scaled: the corner (100, 100) lies (50, 50) from the anchor, which the
    // scales 2 and 0.5 turn into (100, 25). With y pointing up, a clockwise quarter turn sends
    // (10, 0) to (0, -10).
    const std::vector<TransformCase> cases = {
        {"centre anchor", {640, 360}, {0.5f, 0.5f}, {100, 50}, 1, 1, 0, {0, 0}, {590, 335}},
        {"lower-left anchor", {10, 20}, {0, 0}, {100, 50}, 1, 1, 0, {100, 50}, {110, 70}},
        {"scaled about the anchor",
         {0, 0},
         {0.5f, 0.5f},
         {100, 100},
         2,
         0.5f,
         0,
         {100, 100},
         {100, 25}},
        {"quarter turn clockwise", {0, 0}, {0, 0}, {10, 10}, 1, 1, 90, {10, 0}, {0, -10}},
        {"quarter turn back", {0, 0}, {0, 0}, {10, 10}, 1, 1, -90, {10, 0}, {0, 10}},
    };
    for (const TransformCase& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = Node::create();
        n->setContentSize(c.size);
        n->setAnchorPoint(c.anchor);
        n->setPosition(c.position);
        n->setScale(c.scaleX, c.scaleY);
        n->setRotation(c.rotation);
        scene_->addChild(n);
        const Vec2 w = n->convertToWorldSpace(c.local);
        EXPECT_NEAR(w.x, c.world.x, 1e-3f);
        EXPECT_NEAR(w.y, c.world.y, 1e-3f);
        // Going back through the inverse must return the starting point, so an error in either
        // direction shows up.
        const Vec2 back = n->convertToNodeSpace(w);
        EXPECT_NEAR(back.x, c.local.x, 1e-3f);
        EXPECT_NEAR(back.y, c.local.y, 1e-3f);
        n->removeFromParent();
    }
}

TEST_F(NodeTest, ALayerIgnoresItsAnchorForPositionButScalesAboutIt) {
    Layer* layer = Layer::create();
    scene_->addChild(layer);
    layer->setPosition(0, 0);
    EXPECT_EQ(layer->convertToWorldSpace(Vec2(0, 0)), Vec2(0, 0));
    layer->setScale(1.5f);
    // The layer's origin sits at its position, yet scaling keeps the point (640, 360) still. The
    // corner therefore moves to 640 - 640 * 1.5 = -320 and 360 - 360 * 1.5 = -180.
    const Vec2 corner = layer->convertToWorldSpace(Vec2(0, 0));
    EXPECT_NEAR(corner.x, -320.0f, 1e-3f);
    EXPECT_NEAR(corner.y, -180.0f, 1e-3f);
}

TEST_F(NodeTest, OpacityCascadesOnlyWhereTheParentAsksForIt) {
    Node* menu = Node::create();
    Node* item = Node::create();
    menu->addChild(item);
    scene_->addChild(menu);
    menu->setOpacity(200);
    EXPECT_EQ(item->getDisplayedOpacity(), 255);
    // Turning the cascade on must update the child at once, without another `setOpacity` on the
    // parent.
    menu->setCascadeOpacityEnabled(true);
    EXPECT_EQ(item->getDisplayedOpacity(), 200);
    item->setOpacity(128);
    // The two opacities multiply: 128 * 200 / 255 is 100.4, shown as 100.
    EXPECT_EQ(item->getDisplayedOpacity(), 100);
}

TEST_F(NodeTest, EnterAndExitReachTheWholeSubtree) {
    Node* a = Probe::create(&log_, "a");
    a->addChild(Probe::create(&log_, "a1"));
    scene_->addChild(a);
    // `a1` was attached while `a` was still outside the scene and logged nothing then; its enter
    // comes when `a` joins.
    EXPECT_EQ(log_, (std::vector<std::string>{"enter a", "enter a1"}));
    log_.clear();
    a->removeFromParent();
    EXPECT_EQ(log_, (std::vector<std::string>{"exit a", "exit a1"}));
}

TEST_F(NodeTest, ANodeRemovedWhileItsParentIsDrawnGoesAfterTheWalk) {
    Probe* parent = Probe::create(&log_, "parent");
    scene_->addChild(parent);
    Probe* first = Probe::create(&log_, "first");
    Probe* second = Probe::create(&log_, "second");
    parent->addChild(first);
    parent->addChild(second);
    // Both children have the same z, so `first` is drawn first and removes a sibling that the walk
    // has not reached yet. That sibling must get its exit and must not be drawn.
    first->removeDuringDraw = second;
    log_.clear();
    visit();
    EXPECT_EQ(log_, (std::vector<std::string>{"draw parent", "draw first", "exit second"}));
    EXPECT_EQ(parent->getChildrenCount(), 1u);
}

TEST_F(NodeTest, MisuseIsRefusedAndLoggedOnce) {
    std::vector<std::string> lines;
    // The sink holds a reference to the local `lines`, so the old sink has to be back in place
    // before this function returns.
    auto old = setLogSink([&](LogLevel, const std::string& line) { lines.push_back(line); });
    Node* a = Node::create();
    Node* b = Node::create();
    scene_->addChild(a);
    scene_->addChild(a);  // already has a parent
    b->addChild(a);
    scene_->removeChild(b);  // not a child
    scene_->removeChild(b);
    setLogSink(old);
    // The refused calls must change nothing: `a` keeps its first parent, and the scene lists it
    // once.
    EXPECT_EQ(a->getParent(), scene_);
    EXPECT_EQ(scene_->getChildrenCount(), 1u);
    // Two kinds of mistake, each made twice, each reported once.
    EXPECT_EQ(lines.size(), 2u) << "each kind of mistake is reported once";
}

}  // namespace
