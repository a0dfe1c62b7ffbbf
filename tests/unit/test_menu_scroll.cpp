// Menus and the scroll view on top of touch dispatch: activation on release inside, cancellation,
// priorities, a paused director, scroll offsets, the delegate and the fling.
#include <gtest/gtest.h>

#include "engine/menu.h"
#include "engine/scroll_view.h"
#include "support/engine_fixture.h"

using namespace engine;

namespace {

// Drives menus and scroll views with touches fed in through the platform and judges them by what
// reached one recording object. A finger goes down, moves and lifts in platform coordinates; a
// menu item that fires calls `pressed`, which stores the item's tag, and a scroll view that moves
// calls `scrollViewDidScroll`, which stores the new offset. The fixtures hang that object under
// the running scene and build buttons or a list around it. Both records only grow, so a test that
// makes several attempts clears them in between.
class Screen : public Layer, public ScrollViewDelegate {
public:
    static Screen* create() { return createObject<Screen>(); }
    void pressed(Ref* item) { presses.push_back(static_cast<Node*>(item)->getTag()); }
    void scrollViewDidScroll(ScrollView* v) override { offsets.push_back(v->getContentOffset()); }
    std::vector<int> presses;
    std::vector<Vec2> offsets;
};

// A plain node of a given size to stand in for a picture.
Node* box(float w, float h) {
    Node* n = Node::create();
    n->setContentSize(Size(w, h));
    return n;
}

class MenuTest : public jstest::EngineTest {
protected:
    // The base SetUp has to come first, because it provides the `scene_` that the screen is added
    // to.
    void SetUp() override {
        EngineTest::SetUp();
        screen_ = Screen::create();
        scene_->addChild(screen_);
    }
    // The item is 100 by 100 and centred on `at`, so a button at (200, 200) spans 150 to 250 on
    // both axes. The tag is what `pressed` records, so buttons that share a test need different
    // tags.
    Menu* button(int tag, const Vec2& at, int priority = Menu::kDefaultPriority) {
        MenuItemSprite* item =
            MenuItemSprite::create(box(100, 100), box(100, 100), screen_, &Screen::pressed);
        item->setTag(tag);
        Menu* menu = Menu::createWithItem(item);
        menu->setPosition(at);
        menu->setTouchPriority(priority);
        screen_->addChild(menu);
        return menu;
    }
    // The move is sent even when both points are the same, so a plain tap also passes through the
    // move handling.
    void tap(float x, float y, float upX, float upY) {
        platform_->touchDown(x, y);
        platform_->touchMove(upX, upY);
        platform_->touchUp(upX, upY);
    }
    Screen* screen_ = nullptr;
};

struct PressCase {
    const char* name;
    Vec2 down, up;
    std::vector<int> presses;
};

TEST_F(MenuTest, AnItemActsOnReleaseInsideIt) {
    button(1, Vec2(200, 200));
    // With the item spanning 150 to 250, a touch at exactly 250 still counts as inside and one at
    // 260 does not. The two slides show that both the press and the release must be on the item.
    const std::vector<PressCase> cases = {
        {"tap in the middle", {200, 200}, {200, 200}, {1}},
        {"tap on the edge", {250, 250}, {250, 250}, {1}},
        {"slide out before release", {200, 200}, {400, 400}, {}},
        {"slide in from outside", {400, 400}, {200, 200}, {}},
        {"tap beside it", {260, 200}, {260, 200}, {}},
    };
    for (const PressCase& c : cases) {
        SCOPED_TRACE(c.name);
        // One button serves all the cases, so presses left from the case before would spoil the
        // comparison.
        screen_->presses.clear();
        tap(c.down.x, c.down.y, c.up.x, c.up.y);
        EXPECT_EQ(screen_->presses, c.presses);
    }
}

TEST_F(MenuTest, TheLowerPriorityMenuTakesAnOverlappingTouch) {
    button(1, Vec2(200, 200), -128);
    // Both menus cover the same square. The lower number is asked first and keeps the touch: the
    // record must be exactly {2}, with no press from tag 1 behind it.
    button(2, Vec2(200, 200), -999999);
    tap(200, 200, 200, 200);
    EXPECT_EQ(screen_->presses, std::vector<int>{2});
}

TEST_F(MenuTest, MenusStillWorkWhileTheDirectorIsPaused) {
    button(7, Vec2(45, 45));
    Director::getInstance()->pause();
    tap(45, 45, 45, 45);
    // The director is shared by the whole process, so it is resumed before the test ends.
    Director::getInstance()->resume();
    EXPECT_EQ(screen_->presses, std::vector<int>{7});
}

TEST_F(MenuTest, AHiddenMenuOrItemTakesNoTouch) {
    Menu* m = button(1, Vec2(200, 200));
    m->setVisible(false);
    tap(200, 200, 200, 200);
    m->setVisible(true);
    // The menu is visible again here and only its item is hidden, so the second tap tests the
    // item's own flag. The single check at the end covers both taps.
    static_cast<MenuItem*>(m->getChildren()[0])->setVisible(false);
    tap(200, 200, 200, 200);
    EXPECT_TRUE(screen_->presses.empty());
}

TEST_F(MenuTest, TheSelectedPictureShowsWhileTheFingerIsOnTheItem) {
    Menu* m = button(1, Vec2(200, 200));
    auto* item = static_cast<MenuItemSprite*>(m->getChildren()[0]);
    platform_->touchDown(200, 200);
    EXPECT_TRUE(item->getSelectedImage()->isVisible());
    EXPECT_FALSE(item->getNormalImage()->isVisible());
    // The finger is still down but has left the item, which is enough to drop the selected picture
    // before any release.
    platform_->touchMove(600, 600);
    EXPECT_FALSE(item->getSelectedImage()->isVisible());
    platform_->touchUp(600, 600);
}

TEST_F(MenuTest, AMenuWithOpacityFadesItsItems) {
    Menu* m = button(1, Vec2(200, 200));
    m->setOpacity(200);
    // The item's own opacity was never set, and the menu was never told to cascade; a plain node
    // would need `setCascadeOpacityEnabled` for this.
    EXPECT_EQ(m->getChildren()[0]->getDisplayedOpacity(), 200);
}

class ScrollTest : public MenuTest {
protected:
    // The content is 960 high in a view of 480, so there is vertical room to start at -440 and
    // scroll towards 0.
    ScrollView* list(ScrollDirection direction) {
        Layer* content = Layer::create();
        content->setContentSize(Size(800, 960));
        ScrollView* v = ScrollView::create(Size(800, 480), content);
        v->setDirection(direction);
        v->setDelegate(screen_);
        v->setTouchPriority(-99999);
        screen_->addChild(v, 5);
        return v;
    }
};

TEST_F(ScrollTest, SettingTheOffsetTellsTheDelegateAtOnceOrOverTheAnimation) {
    ScrollView* v = list(ScrollDirection::Vertical);
    v->setContentOffset(Vec2(0, -440), false);
    ASSERT_EQ(screen_->offsets.size(), 1u);
    EXPECT_EQ(screen_->offsets.back(), Vec2(0, -440));
    screen_->offsets.clear();
    v->setContentOffset(Vec2(0, 0), true);
    EXPECT_TRUE(screen_->offsets.empty()) << "an animated change starts with the next frame";
    frames(20);
    // More than three reports mean that the delegate hears the steps in between, and the last one
    // must be the exact target.
    EXPECT_GT(screen_->offsets.size(), 3u);
    EXPECT_EQ(v->getContentOffset(), Vec2(0, 0));
    EXPECT_EQ(screen_->offsets.back(), Vec2(0, 0));
}

TEST_F(ScrollTest, ADragMovesTheListAlongItsDirectionOnly) {
    ScrollView* v = list(ScrollDirection::Vertical);
    v->setContentOffset(Vec2(0, -440));
    platform_->touchDown(400, 200);
    // The finger moves by (50, 60). The 60 takes y from -440 to -380, while the 50 is dropped
    // because the list is vertical.
    platform_->touchMove(450, 260);
    EXPECT_EQ(v->getContentOffset(), Vec2(0, -380));
    platform_->touchCancel(450, 260);
}

TEST_F(ScrollTest, AReleaseFlingsAndDeceleratesToAStop) {
    ScrollView* v = list(ScrollDirection::Vertical);
    v->setContentOffset(Vec2(0, -440));
    platform_->touchDown(400, 100);
    platform_->touchMove(400, 110);
    platform_->touchUp(400, 110);
    // Read before another frame runs, so this is where the finger left the list. The drag covered
    // just 10 units, and the glide must add more than 50 to it.
    const float released = v->getContentOffset().y;
    frames(300);
    EXPECT_FALSE(v->isDecelerating());
    const float stopped = v->getContentOffset().y;
    EXPECT_GT(stopped, released + 50) << "the glide carried on after the finger left";
    EXPECT_LE(stopped, 0.0f) << "and stayed within the content";
}

TEST_F(ScrollTest, WithItsTouchesOffTheOwnerDrivesIt) {
    ScrollView* v = list(ScrollDirection::Horizontal);
    v->setTouchEnabled(false);
    platform_->touchDown(400, 100);
    platform_->touchMove(300, 100);
    platform_->touchUp(300, 100);
    EXPECT_EQ(v->getContentOffset(), Vec2(0, 0));
}

}  // namespace
