// The pieces of play in isolation: the slice geometry, the blade's ribbon, the number displays,
// the progress bar, the fruit object and every launch primitive's path.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/renderer.h"
#include "game_fixture.h"
#include "gameplay/Blade.h"
#include "gameplay/LayerGamePlay.h"
#include "gameplay/SliceGeometry.h"
#include "gameplay/SpriteFruit.h"
#include "support/layer_gameplay_test_access.h"
#include "widgets/AAANumber.h"
#include "widgets/ProgressView.h"
#include "widgets/TypedNumber.h"

using engine::Vec2;

namespace {

// One stroke tried against the box, with the verdict it must get. The cases are brace-initialised
// by position, so a field added or moved here shifts the values in the whole table.
struct SliceCase {
    const char* name;
    segment s;
    bool hits;
};

// The cases pin the edges of the rule. The corner case runs along x + y = 400 and so meets the box
// at (200, 200) alone, which counts as a hit. The two sub-unit steps both lie right of x = 200,
// yet the one level with the bottom edge is expected to hit and the one beside the box to miss.
TEST(SliceGeometry, SegmentsAgainstABox) {
    // The box from (100, 100) to (200, 200).
    const std::vector<SliceCase> cases = {
        {"a tap inside", {{150, 150}, {150, 150}}, true},
        {"straight across", {{50, 150}, {250, 150}}, true},
        {"through a corner only", {{150, 250}, {250, 150}}, true},
        {"touching the top edge from above", {{150, 250}, {150, 200}}, true},
        {"a sub-unit step along the bottom edge outside", {{200.4f, 100}, {200.9f, 100}}, true},
        {"a sub-unit step beside the box", {{200.5f, 150.2f}, {200.9f, 150.7f}}, false},
        {"a miss above", {{50, 250}, {250, 260}}, false},
        {"a miss beside", {{210, 0}, {210, 300}}, false},
    };
    for (const SliceCase& c : cases) {
        // The same stroke is tried with the box's corners in both orders, so a caller need not
        // sort them first.
        EXPECT_EQ(segmentRectCollision(Vec2(100, 100), Vec2(200, 200), c.s), c.hits) << c.name;
        EXPECT_EQ(segmentRectCollision(Vec2(200, 200), Vec2(100, 100), c.s), c.hits)
            << c.name << " (corners swapped)";
    }
}

TEST(SliceGeometry, DotTruncatesEachDifferenceAndCrossIsExact) {
    EXPECT_EQ(dot(Vec2(0, 0), Vec2(0.9f, 0.9f), Vec2(0.9f, 0.9f)), 0.0f);
    // Truncation goes toward zero: 2.7 and 3.2 become 2 and 3, -1.5 and 4.9 become -1 and 4,
    // giving 6 - 4 = 2. Rounding down would turn -1.5 into -2 and give -2 instead.
    EXPECT_EQ(dot(Vec2(0, 0), Vec2(2.7f, -1.5f), Vec2(3.2f, 4.9f)), 2 * 3 + -1 * 4);
    EXPECT_EQ(cross(Vec2(0, 0), Vec2(1, 0), Vec2(0, 1)), 1.0f);
    // The point sits on the lower limit of both ranges, so the limits themselves belong to the
    // rectangle.
    EXPECT_TRUE(inRectangle(Vec2(1, 1), 1, 2, 1, 2));
}

class WidgetTest : public jstest::GameTest {};

// Copies the trail out in the blade's own order, where index 0 is the newest point, so
// expectations read from the fingertip back.
std::vector<Vec2> pathOf(Blade* b) {
    std::vector<Vec2> out;
    for (std::size_t i = 0; i < b->getPath()->count(); ++i)
        out.push_back(b->pointAt(i));
    return out;
}

TEST_F(WidgetTest, BladePushFillsGapsAndKeepsItsLimit) {
    engine::Retained<Blade> b(Blade::bladeWithMaximumPoint(50));
    b->push(Vec2(0, 0));
    // A gap of 25 is split into three steps of 25 / 3 = 8.33, so this push stores its own point
    // and two in between; with the first point that makes four.
    b->push(Vec2(25, 0));
    const std::vector<Vec2> p = pathOf(b);
    ASSERT_EQ(p.size(), 4u);
    EXPECT_NEAR(p[0].x, 25.0f, 1e-5f);
    EXPECT_NEAR(p[1].x, 16.666667f, 1e-5f);
    EXPECT_NEAR(p[2].x, 8.333333f, 1e-5f);
    EXPECT_EQ(b->getPath()->text(1), "{16.666668, 0.000000}") << "kept as text with six decimals";

    struct Case {
        float d;
        std::size_t added;
    };
    // The spacing rule at its threshold: the counts fit one point plus one for each full 10 units,
    // so 9.9 adds 1, 10 adds 2 and 25 adds 3. Each case takes a fresh blade because an earlier
    // trail would change the count.
    for (const Case& c : std::vector<Case>{{9.9f, 1}, {10.0f, 2}, {25.0f, 3}}) {
        engine::Retained<Blade> fresh(Blade::bladeWithMaximumPoint(50));
        fresh->push(Vec2(100, 100));
        fresh->push(Vec2(100 + c.d, 100));
        EXPECT_EQ(fresh->getPath()->count(), 1 + c.added) << "a push " << c.d << " away";
    }
    // Steps of 30 are filled as well, so these pushes offer far more than 50 points, and the count
    // must stop at the maximum given at creation.
    for (int i = 0; i < 40; ++i)
        b->push(Vec2(25.0f + 30.0f * i, 0));
    EXPECT_EQ(b->getPath()->count(), 50u);
}

TEST_F(WidgetTest, ADimmedTrailShrinksAPointAFrameAndIsFreeAtTwo) {
    engine::Retained<Blade> b(Blade::bladeWithMaximumPoint(50));
    // Points 5 apart are too close to be filled in, so ten pushes give exactly ten points.
    for (int i = 0; i < 10; ++i)
        b->push(Vec2(5.0f * i, 0));
    ASSERT_EQ(b->getPath()->count(), 10u);
    b->dim(true);
    engine::NullRenderer r;
    // Shrinking is driven by draw(), not by a timer: each call takes one point, so seven calls
    // lead from 10 down to 3.
    for (int frame = 1; frame <= 7; ++frame) {
        b->draw(r, engine::AffineTransform::identity());
        EXPECT_EQ(b->getPath()->count(), 10u - frame) << "frame " << frame;
    }
    // Starts a new count of drawn items, so the seven draws before it do not enter the check
    // below. The eighth draw would leave two points; the blade drops them together and ends the
    // dimming in the same call.
    r.beginFrame();
    b->draw(r, engine::AffineTransform::identity());
    EXPECT_EQ(b->getPath()->count(), 0u);
    EXPECT_FALSE(b->isDimming()) << "free again";
    EXPECT_EQ(r.itemsDrawn(), 0u) << "nothing drawn in that frame";
    b->push(Vec2(1, 1));
    EXPECT_EQ(b->getPath()->count(), 1u);
}

// With no points there is nothing to shrink, so the draw has to end the dimming by itself; the
// push after it must be stored.
TEST_F(WidgetTest, ABladeToldToDimWhileEmptyTakesTheNextTouch) {
    engine::Retained<Blade> b(Blade::bladeWithMaximumPoint(50));
    b->dim(true);
    engine::NullRenderer r;
    b->draw(r, engine::AffineTransform::identity());
    b->push(Vec2(3, 4));
    EXPECT_EQ(b->getPath()->count(), 1u);
}

TEST_F(WidgetTest, TheRibbonStartsAndEndsInAPointAndTapers) {
    engine::Retained<Blade> b(Blade::bladeWithMaximumPoint(50));
    b->push(Vec2(0, 0));
    b->push(Vec2(5, 0));
    b->push(Vec2(10, 0));  // newest first: (10,0), (5,0), (0,0)
    // Three points give four vertices: one at the newest point, a pair on either side of the
    // middle point, 5 units out, and one at the oldest. The first texture coordinate runs along
    // the trail and the second across it, with 0.5 on the centre line where the ribbon closes to a
    // point.
    const auto& v = b->vertices();
    const auto& c = b->coordinates();
    EXPECT_EQ(v[0], Vec2(10, 0));
    EXPECT_NEAR(v[1].x, 5, 1e-4f);
    EXPECT_NEAR(v[1].y, -5, 1e-4f) << "left of the line from newest to older (pointing -x) is -y";
    EXPECT_NEAR(v[2].y, 5, 1e-4f);
    EXPECT_EQ(v[3], Vec2(0, 0));
    EXPECT_EQ(c[0], Vec2(0.0f, 0.5f));
    EXPECT_EQ(c[1], Vec2(0.25f, 1.0f));
    EXPECT_EQ(c[3], Vec2(0.75f, 0.5f));
    engine::Vec2 left, right;
    f1(Vec2(1, 1), Vec2(1, 1), 3, &left, &right);
    EXPECT_EQ(left, Vec2(1, 4));
    EXPECT_EQ(right, Vec2(1, -2));
}

TEST_F(WidgetTest, NumberDisplaysReuseTheirCells) {
    engine::Retained<AAANumber4> n(AAANumber4::create(7, 25));
    AAANumberSingle* first = n->cell(0);
    n->setNumber(1234);
    EXPECT_EQ(n->getDigitCount(), 4);
    // The same cell object must survive the change from one digit to four. Cells are spaced by the
    // 25 given at creation, so the fourth stands at 3 * 25 = 75.
    EXPECT_EQ(n->cell(0), first);
    EXPECT_EQ(n->cell(0)->getDigit(), 1);
    EXPECT_EQ(n->cell(3)->getPosition(), Vec2(75, 0));
    n->setNumber(7);
    EXPECT_EQ(n->getDigitCount(), 1);
    EXPECT_EQ(n->cell(0)->getDigit(), 7);
    engine::Retained<AAANumber3> zero(AAANumber3::create(0, 23));
    // Zero still has one digit to show, while a negative number gives no cells.
    EXPECT_EQ(zero->getDigitCount(), 1);
    engine::Retained<AAANumber3> negative(AAANumber3::create(-4, 23));
    EXPECT_EQ(negative->getDigitCount(), 0);
    // A cell takes only a single digit: 10 and -1 are ignored, and the 7 set before stays.
    n->cell(0)->setNumber(10);
    n->cell(0)->setNumber(-1);
    EXPECT_EQ(n->cell(0)->getDigit(), 7);
    EXPECT_EQ(getIntArray(305), (std::vector<int>{3, 0, 5}));
}

TEST_F(WidgetTest, CountingUpClimbsByTwoAndNeverShowsPastItsTarget) {
    openLevel(1, 1);
    engine::Retained<AAANumber4> n(AAANumber4::create(7, 25));
    // Starting from 7, the ticks give 9 and 11; the next step would reach 13 and is held at 12.
    n->setNumberWithAnimation(12);
    std::vector<int> shown;
    for (int i = 0; i < 5; ++i) {
        frames(1);
        shown.push_back(n->getShownNumber());
    }
    EXPECT_EQ(shown, (std::vector<int>{9, 11, 12, 12, 12})) << "an odd distance ends on the target";
    engine::Retained<AAANumber4> one(AAANumber4::create(0, 25));
    one->setNumberWithAnimation(1);
    frames(1);
    EXPECT_EQ(one->getShownNumber(), 1) << "0 to 1 never shows 2";
    n->setNumberWithAnimation(3);
    frames(1);
    EXPECT_EQ(n->getShownNumber(), 3) << "a lower value comes at once on the next tick";
    // One reference means that the Retained above is the sole owner again. A count still running
    // would show up here as an extra one.
    EXPECT_EQ(n->referenceCount(), 1u) << "the finished count lets the display go";
}

TEST_F(WidgetTest, TheProgressBarClampsAndNarrowsItsForeground) {
    openLevel(1, 1);
    engine::Retained<ProgressView> bar(ProgressView::create());
    bar->setTotalProgress(100);  // no foreground yet: nothing changes
    EXPECT_EQ(bar->getTotalProgress(), 0.0f);
    bar->setForegroundTexture("hb1.png");  // 200 pixels wide
    // Set again because the call before the texture was ignored. The foreground's width is then
    // value / total * 200, so 37 gives 74, while -5 and 150 are first clamped to 0 and 100.
    bar->setTotalProgress(100);
    struct Case {
        float value, stored, width;
    };
    for (const Case& c : std::vector<Case>{{37, 37, 74}, {-5, 0, 0}, {150, 100, 200}}) {
        bar->setCurrentProgress(c.value);
        EXPECT_EQ(bar->getCurrentProgress(), c.stored);
        EXPECT_EQ(bar->getForeground()->getContentSize().width, c.width);
    }
}

TEST_F(WidgetTest, AFruitIsItsPictureCentredOnItsPosition) {
    engine::Retained<SpriteFruit> f(SpriteFruit::create(7));
    EXPECT_EQ(f->getContentSize(), engine::Size(jstest::kFruitSize, jstest::kFruitSize));
    ASSERT_EQ(f->getChildrenCount(), 1u);
    // The picture is a child node tagged with the fruit's code, and the fruit takes its size from
    // it.
    EXPECT_EQ(f->getChildren()[0]->getTag(), 7);
    EXPECT_EQ(f->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(SpriteFruit::create(103)->getFruitType(), 103);
    // An unknown code still yields an object, only without a size, so callers cannot detect it by
    // a null result.
    EXPECT_EQ(SpriteFruit::create(55)->getContentSize(), engine::Size(0, 0))
        << "no picture for an unknown code";
}

TEST_F(WidgetTest, TheBombRunsItsFuseForever) {
    LayerGamePlay* layer = openLevel(1, 1);
    SpriteFruit* bomb = placeFruit(kFruitBomb, Vec2(100, 100));
    auto* picture = static_cast<engine::Sprite*>(bomb->getChildren()[0]);
    std::vector<std::string> seen;
    // Samples every 6 frames, a tenth of a second at 60 frames a second, so sample 10 falls 60
    // frames after the first and must show the first picture again.
    for (int i = 0; i < 12; ++i) {
        seen.push_back(picture->getFrameName());
        frames(6);
    }
    EXPECT_EQ(seen[0], "ktbomb1.png");
    EXPECT_EQ(seen[1], "ktbomb2.png");
    EXPECT_EQ(seen[10], "ktbomb1.png") << "one cycle a second";
    (void)layer;
}

// One launch call and where its fruit must be. Both frame numbers count from the launch at 60
// frames a second, any delay included. For the straight fall the "apex" is just the midpoint.
struct PrimitiveCase {
    const char* name;
    std::function<void(LayerGamePlay*)> launch;
    Vec2 start;
    int apexFrame;
    Vec2 apex;
    int endFrame;
    Vec2 end;
};

TEST_F(WidgetTest, EachLaunchPrimitiveStartsPeaksAndEndsWhereItSays) {
    const std::vector<PrimitiveCase> cases = {
        {"vertical toss ignores the apex x",
         [](LayerGamePlay* l) {
             l->CreateFruitDemo({883, -100}, {589, 111}, 2, 1);
         },
         {883, -100},
         60,
         {883, 111},
         120,
         {883, -100}},
        {"two hops over the line",
         [](LayerGamePlay* l) {
             l->CreateFruitDemoX_Y({0, 100}, {400, 100}, 2, 1, 0);
         },
         {0, 100},
         30,
         {100, 600},
         120,
         {400, 100}},
        {"two hops under the line",
         [](LayerGamePlay* l) {
             l->CreateFruitDemoY_X({0, 650}, {400, 650}, 2, 1, 0.5f);
         },
         {0, 650},
         60,
         {100, 150},
         150,
         {400, 650}},
        {"a scattered arc",
         [](LayerGamePlay* l) {
             l->createLuan({100, -80}, {500, -80}, 2, 2, 600);
         },
         {100, -80},
         60,
         {300, 520},
         120,
         {500, -80}},
        {"a fall from the top",
         [](LayerGamePlay* l) {
             l->createTop({300, 800}, {300, -100}, 3, 3);
         },
         {300, 800},
         90,
         {300, 350},
         180,
         {300, -100}},
        {"a delayed side arc",
         [](LayerGamePlay* l) {
             l->creatLeftLeftOne({-80, 100}, {700, 100}, 300, 2, 1, 4);
         },
         {-80, 100},
         120,
         {310, 400},
         180,
         {700, 100}},
        {"the circle's member",
         [](LayerGamePlay* l) {
             l->createYuanOne({640, -80}, {800, 360}, {900, -80}, 1, 2, 1, 5);
         },
         {640, -80},
         60,
         {640, 360},
         240,
         {900, -80}},
        {"a tossed fruit",
         [](LayerGamePlay* l) {
             l->tossFruit(6, {200, -80}, TossPath{true, {600, -80}, 620}, 2, 720);
         },
         {200, -80},
         60,
         {400, 540},
         120,
         {600, -80}},
    };
    for (const PrimitiveCase& c : cases) {
        SCOPED_TRACE(c.name);
        LayerGamePlay* layer = openQuietLevel(1, 1);
        c.launch(layer);
        ASSERT_EQ(inside(layer).fruits.size(), 1u);
        engine::Retained<SpriteFruit> f(inside(layer).fruits[0].get());
        EXPECT_EQ(f->getPosition(), c.start);
        EXPECT_EQ(f->getLocalZOrder(), 10);
        frames(c.apexFrame);
        EXPECT_NEAR(f->getPosition().x, c.apex.x, 0.05f);
        EXPECT_NEAR(f->getPosition().y, c.apex.y, 0.05f);
        frames(c.endFrame - c.apexFrame);
        EXPECT_EQ(f->getPosition(), c.end);
        EXPECT_EQ(f->getTag(), REMOVE_TAG) << "marked at the end of its path";
        EXPECT_TRUE(inside(layer).fruits.empty()) << "and removed by the update of that frame";
        EXPECT_EQ(f->getParent(), nullptr);
    }
}

TEST_F(WidgetTest, ASingleRandomFruitRisesFromBelowAndFallsBackBelow) {
    LayerGamePlay* layer = openLevel(1, 1);
    for (int i = 0; i < 50; ++i)
        layer->randomOneFruit(3.0f);
    for (const auto& f : inside(layer).fruits) {
        EXPECT_EQ(f->getPosition().y, -80.0f);
        EXPECT_GE(f->getPosition().x, 0.0f);
        EXPECT_LE(f->getPosition().x, 1279.0f);
        EXPECT_GE(f->getFruitType(), 1);
        EXPECT_LE(f->getFruitType(), 15);
    }
    frames(90);
    for (const auto& f : inside(layer).fruits)
        EXPECT_NEAR(f->getPosition().y, 540.0f, 0.05f) << "620 above the line at mid-flight";
}

}  // namespace
