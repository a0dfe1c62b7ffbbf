// The formations thrown with the named primitives, launched on a level whose play never starts:
// letters, scattered arcs, straight falls, side streams, the circle and the bouncing streams.
// Each case gives the fruit count, the type rule, the start and end points, the height and time
// of the apex, the delays and the spin, against the game's generator seeded before the call.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "gameplay/LayerGamePlay.h"
#include "gameplay/SpriteFruit.h"
#include "support/layer_gameplay_test_access.h"

using engine::Retained;
using engine::Vec2;
using jstest::near;
using jstest::seedAndPeek;
using jstest::typeOfDraw;

namespace {

class ThrownFormationTest : public jstest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        openQuietLevel(1, 1);
    }
    // Every fruit has left the layer and the array, marked at the end of its flight.
    void expectAllGone(const std::vector<Retained<SpriteFruit>>& fruit) {
        for (const auto& f : fruit) {
            EXPECT_EQ(f->getTag(), REMOVE_TAG);
            EXPECT_EQ(f->getParent(), nullptr);
        }
        EXPECT_TRUE(inside(layer_).fruits.empty());
    }
};

// An empty apex list skips the comparison of points; the count, type and movement checks still run
// for that letter.
struct LetterCase {
    const char* name;
    int count;
    std::vector<Vec2> apex;  // given for a few letters: the points they spell
};

// Each letter is launched on the same level and followed for its whole flight, so the closing
// check also makes sure that the next one starts with an empty array.
TEST_F(ThrownFormationTest, EveryLetterRisesTogetherAndSpellsItsLetterAtTheTop) {
    const std::vector<LetterCase> cases = {
        {"AAA",
         11,
         {{640, 575},
          {579, 459},
          {700, 459},
          {518, 343},
          {761, 343},
          {458, 227},
          {579, 227},
          {700, 227},
          {822, 227},
          {397, 111},
          {883, 111}}},
        {"BBB", 12, {}},
        {"CCC", 9, {}},
        {"DDD", 10, {}},
        {"EEE",
         11,
         {{797, 598},
          {788, 351},
          {797, 104},
          {645, 598},
          {645, 351},
          {645, 104},
          {502, 598},
          {502, 475},
          {502, 351},
          {502, 227},
          {502, 104}}},
        {"FFF", 9, {}},
        {"GGG", 11, {}},
        {"HHH", 11, {}},
        {"III", 9, {}},
        {"JJJ", 9, {}},
        {"KKK", 9, {}},
        {"LLL",
         7,
         {{544, 596}, {544, 475}, {544, 354}, {544, 233}, {544, 112}, {682, 111}, {821, 111}}},
        {"MMM", 12, {}},
        {"NNN", 11, {}},
        {"OOO",
         8,
         {{547, 549},
          {734, 549},
          {422, 433},
          {863, 433},
          {422, 267},
          {863, 267},
          {547, 154},
          {734, 154}}},
        {"PPP", 10, {}},
        {"QQQ", 10, {}},
        {"RRR", 12, {}},
        {"SSS", 10, {}},
        {"TTT", 9, {}},
        {"UUU", 9, {}},
        {"VVV", 9, {}},
        {"WWW",
         13,
         {{232, 540},
          {640, 540},
          {1043, 540},
          {304, 406},
          {576, 406},
          {704, 406},
          {973, 406},
          {376, 271},
          {512, 271},
          {768, 271},
          {903, 271},
          {448, 137},
          {832, 137}}},
        {"XXX", 9, {}},
        {"YYY",
         7,
         {{491, 588}, {786, 588}, {565, 472}, {712, 472}, {640, 355}, {640, 232}, {640, 108}}},
        {"ZZZ", 9, {}},
    };
    std::vector<Vec2> oApex;
    long seed = 40;
    for (const LetterCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The seed is raised before use, so the letters get 41, 42 and so on, each its own. The
        // peek must come before the launch, since it leaves the generator at the draw the launch
        // will use.
        const int type = typeOfDraw(seedAndPeek(++seed, 1)[0]);
        const auto fruit = launch(c.name, 2.0f);
        ASSERT_EQ(static_cast<int>(fruit.size()), c.count);
        std::vector<float> x;
        for (const auto& f : fruit) {
            EXPECT_EQ(f->getFruitType(), type) << "one type for the whole letter";
            EXPECT_EQ(f->getPosition().y, -100.0f);
            x.push_back(f->getPosition().x);
        }
        // With t = 2 the flight lasts 1.8 s: all fruit peak together at 0.9 s (frame 54).
        std::vector<float> before, at, after;
        // Frames 53, 54 and 55 are sampled in turn. Being higher at 54 than on either side puts
        // the top at that very frame, which a single sample could not show.
        frames(53);
        for (const auto& f : fruit)
            before.push_back(f->getPosition().y);
        frames(1);
        std::vector<Vec2> apex;
        for (const auto& f : fruit) {
            apex.push_back(f->getPosition());
            at.push_back(f->getPosition().y);
        }
        // Half the flight is over, so half of the 720 degrees has been turned.
        EXPECT_NEAR(fruit[0]->getRotation(), 360.0f, 0.1f) << "720 degrees a flight";
        frames(1);
        for (std::size_t i = 0; i < fruit.size(); ++i) {
            after.push_back(fruit[i]->getPosition().y);
            EXPECT_EQ(apex[i].x, x[i]) << "straight up, fruit " << i;
            EXPECT_LT(before[i], at[i]) << "fruit " << i;
            EXPECT_LT(after[i], at[i]) << "fruit " << i;
            if (!c.apex.empty()) {
                EXPECT_TRUE(near(apex[i], c.apex[i])) << "fruit " << i;
            }
        }
        // O comes before Q in the list, which is what fills oApex in time; in the other order the
        // loop below would have nothing to compare. Q has 10 fruit, and its first 8 are matched
        // with the 8 of O.
        if (std::string(c.name) == "OOO") oApex = apex;
        if (std::string(c.name) == "QQQ") {
            for (std::size_t i = 0; i < oApex.size(); ++i)
                EXPECT_TRUE(near(apex[i], oApex[i])) << "Q is O and a tail, point " << i;
        }
        // 53 + 1 + 1 + 53 makes 108 frames, which is 1.8 s.
        frames(53);
        for (std::size_t i = 0; i < fruit.size(); ++i)
            EXPECT_EQ(fruit[i]->getPosition(), Vec2(x[i], -100)) << "back down at 1.8 s";
        expectAllGone(fruit);
    }
}

TEST_F(ThrownFormationTest, ALetterFlightFollowsItsTimeArgument) {
    // t = 2.5: 2.3 s of flight, the apex at 1.15 s (frame 69).
    const auto fruit = launch("ZZZ", 2.5f);
    ASSERT_EQ(fruit.size(), 9u);
    frames(69);
    EXPECT_TRUE(near(fruit[0]->getPosition(), Vec2(498, 575)));
    EXPECT_TRUE(near(fruit[8]->getPosition(), Vec2(782, 140)));
    frames(68);
    EXPECT_EQ(inside(layer_).fruits.size(), 9u);
    frames(1);
    expectAllGone(fruit);
}

// fromTop chooses the starting line, y = 840 or y = -60, and whether the height is measured
// downwards or upwards from it.
struct ArcCase {
    const char* name;
    bool fromTop;
    std::vector<std::vector<float>> rows;  // x0, x1, height
};

// The type is added to both ends of the path. In the first row of creatLuan5 a fruit of type 4
// starts at (314, -60), peaks at (465.5, 540) and ends at (617, -60).
TEST_F(ThrownFormationTest, ScatteredArcsShiftEachFruitByItsOwnType) {
    const std::vector<ArcCase> cases = {
        {"creatLuan5",
         false,
         {{310, 613, 600}, {752, 461, 570}, {890, 752, 620}, {613, 461, 520}, {392, 822, 580}}},
        {"createLuan4",
         false,
         {{310, 461, 580}, {822, 613, 550}, {461, 752, 600}, {537, 700, 500}}},
        {"createLuanTop5",
         true,
         {{310, 613, 620}, {752, 461, 590}, {890, 752, 640}, {613, 461, 540}, {392, 822, 600}}},
        {"createLuanTop4",
         true,
         {{310, 461, 620}, {822, 613, 590}, {461, 752, 640}, {537, 700, 540}}},
    };
    for (const ArcCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Five draws cover the largest case; the cases with four fruit leave the last one unused.
        const std::vector<long> draws = seedAndPeek(7, 5);
        // The capture is made anew for each case, so the line looked for at the end cannot come
        // from an earlier one.
        jstest::LogCapture log;
        const auto fruit = launch(c.name, 2.0f);
        ASSERT_EQ(fruit.size(), c.rows.size());
        const float y = c.fromTop ? 840.0f : -60.0f;
        std::vector<int> types;
        for (std::size_t i = 0; i < fruit.size(); ++i) {
            types.push_back(typeOfDraw(draws[i]));
            EXPECT_EQ(fruit[i]->getFruitType(), types[i]) << "a type per fruit, fruit " << i;
            EXPECT_EQ(fruit[i]->getPosition(), Vec2(c.rows[i][0] + types[i], y));
        }
        frames(54);  // the top of the arc at 0.9 s
        for (std::size_t i = 0; i < fruit.size(); ++i) {
            // From the top the type deepens the dip as well as shifting x: height 620 and type 4
            // give 840 - 624 = 216. From below, the height is used as it stands.
            const float dip = c.fromTop ? -(c.rows[i][2] + types[i]) : c.rows[i][2];
            EXPECT_TRUE(near(fruit[i]->getPosition(),
                             Vec2((c.rows[i][0] + c.rows[i][1]) / 2 + types[i], y + dip)))
                << "fruit " << i;
        }
        frames(54);
        for (std::size_t i = 0; i < fruit.size(); ++i)
            EXPECT_EQ(fruit[i]->getPosition(), Vec2(c.rows[i][1] + types[i], y));
        expectAllGone(fruit);
        // The line is expected from createLuanTop5 alone, not from creatLuan5, which also throws
        // five fruit. The match is exact, so the trailing space counts.
        const bool counted = std::find(log.lines.begin(), log.lines.end(),
                                       "--------spriteArray count : 5 ") != log.lines.end();
        EXPECT_EQ(counted, std::string(c.name) == "createLuanTop5");
    }
}

// With the largest type the shift is widest, far beyond the tolerance of 0.05. The first fruit's
// height of 620 becomes 635, which puts it at y = 840 - 635 = 205.
TEST_F(ThrownFormationTest, AnArcFromTheTopDipsByItsHeightAndItsType) {
    long seed = 1;
    // The loop ends on the peek that matched, so the generator is already set to the seed found
    // and the launch needs no further seeding.
    while (typeOfDraw(seedAndPeek(seed, 1)[0]) != 15)
        ++seed;
    const auto fruit = launch("createLuanTop5", 2.0f);
    frames(54);
    EXPECT_TRUE(near(fruit[0]->getPosition(), Vec2(461.5f + 15, 205))) << "620 + 15 below y = 840";
}

// From 830 to -80 is 910 in 2 s, so at constant speed a fruit is at 830 - 455 = 375 after one
// second. A fall that sped up would still be above that point.
TEST_F(ThrownFormationTest, StraightFallsCrossTheScreenAtOneSpeedAndSpinOnceASecond) {
    // The x values stand in launch order, which is not always left to right: createTop3 throws its
    // middle fruit last.
    const std::vector<std::pair<const char*, std::vector<float>>> cases = {
        {"createTop5", {312, 456, 600, 745, 890}},
        {"createTop4", {367, 517, 668, 819}},
        {"createTop3", {408, 792, 600}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        const std::vector<long> draws = seedAndPeek(9, 5);
        const auto fruit = launch(c.first, 2.0f);
        ASSERT_EQ(fruit.size(), c.second.size());
        for (std::size_t i = 0; i < fruit.size(); ++i) {
            EXPECT_EQ(fruit[i]->getFruitType(), typeOfDraw(draws[i]));
            EXPECT_EQ(fruit[i]->getPosition(), Vec2(c.second[i], 830));
        }
        frames(60);
        for (std::size_t i = 0; i < fruit.size(); ++i)
            EXPECT_TRUE(near(fruit[i]->getPosition(), Vec2(c.second[i], 375))) << "half way";
        EXPECT_NEAR(fruit[0]->getRotation(), 360.0f, 0.1f);
        frames(60);
        for (std::size_t i = 0; i < fruit.size(); ++i)
            EXPECT_EQ(fruit[i]->getPosition(), Vec2(c.second[i], -80));
        expectAllGone(fruit);
    }
}

TEST_F(ThrownFormationTest, SideStreamsLeaveOneAfterAnotherInLowerArcs) {
    for (const auto& c : std::vector<std::pair<const char*, Vec2>>{
             {"creatLeftLeft", {-185, 163}}, {"creatRightRight", {1380, 163}}}) {
        SCOPED_TRACE(c.first);
        const int type = typeOfDraw(seedAndPeek(11, 1)[0]);
        // t = 3: each flight lasts 1.5 s (90 frames), fruit i leaves after 0.2 i s (12 i frames).
        const auto fruit = launch(c.first, 3.0f);
        ASSERT_EQ(fruit.size(), 7u);
        for (const auto& f : fruit)
            EXPECT_EQ(f->getFruitType(), type) << "one type for the stream";
        const Vec2 end(640, -60);
        for (int frame = 1; frame <= 162; ++frame) {
            frames(1);
            for (int i = 0; i < 7; ++i) {
                const Vec2 p = fruit[i]->getPosition();
                if (frame == 12 * i - 1) {
                    EXPECT_EQ(p, c.second) << "fruit " << i << " still waits";
                }
                if (frame == 12 * i + 45) {
                    EXPECT_TRUE(near(p, (c.second + end) * 0.5f + Vec2(0, 500.0f - 20 * i)))
                        << "fruit " << i << " at the top of its arc";
                }
                if (frame == 12 * i + 90) {
                    EXPECT_EQ(p, end) << "fruit " << i << " landed";
                }
            }
            if (frame == 161) {
                EXPECT_EQ(inside(layer_).fruits.size(), 1u) << "the last lands at 2.7 s";
            }
        }
        expectAllGone(fruit);
    }
}

TEST_F(ThrownFormationTest, TheCircleGathersSpreadsHoldsTheRingAndDropsAway) {
    const std::vector<Vec2> ring = {{635, 517}, {518, 475}, {460, 345}, {510, 222},
                                    {636, 170}, {767, 226}, {807, 344}, {758, 463}};
    const int type = typeOfDraw(seedAndPeek(13, 1)[0]);
    jstest::LogCapture log;
    // t = 10/3 puts every step on a frame: centre at 0.16 t (32), ring at 0.32 t (64), held to
    // 0.41 t (82), gone at 0.91 t (182).
    const float t = 10.0f / 3.0f;
    const auto fruit = launch("createYuan", t);
    ASSERT_EQ(fruit.size(), 8u);
    EXPECT_EQ(log.lines.back(), "---createYuan-----dt : 3.333333");
    for (const auto& f : fruit) {
        EXPECT_EQ(f->getFruitType(), type);
        EXPECT_EQ(f->getPosition(), Vec2(640, -100));
    }
    frames(32);
    for (const auto& f : fruit)
        EXPECT_TRUE(near(f->getPosition(), Vec2(640, 360), 0.1f));
    EXPECT_NEAR(fruit[0]->getRotation(), 192.0f, 0.1f) << "a turn a second";
    frames(32);
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_TRUE(near(fruit[i]->getPosition(), ring[i], 0.1f)) << "ring point " << i;
    frames(18);
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_TRUE(near(fruit[i]->getPosition(), ring[i], 0.1f)) << "still held, point " << i;
    frames(50);
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_TRUE(near(fruit[i]->getPosition(),
                         (ring[i] + Vec2(ring[i].x, -100)) * 0.5f + Vec2(0, 100), 0.1f))
            << "one hop of 100 straight down, point " << i;
    }
    frames(49);
    EXPECT_EQ(inside(layer_).fruits.size(), 8u);
    frames(1);
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(fruit[i]->getPosition(), Vec2(ring[i].x, -100));
        EXPECT_FALSE(fruit[i]->isVisible());
    }
    expectAllGone(fruit);
}

// start and end share one height within a case, so the midpoint between the hops lies on the line
// the stream bounces along.
struct BounceCase {
    const char* name;
    Vec2 start, end;
    float hop;  // +500 over the line, -500 under it
};

TEST_F(ThrownFormationTest, BouncingStreamsFileAcrossInTwoHopsAQuarterSecondApart) {
    const std::vector<BounceCase> cases = {
        {"createRightAndLeft", {-80, 0}, {1350, 0}, 500},
        {"createLeftAndRight", {1350, 0}, {-80, 0}, 500},
        {"createRightAndLeft_Top", {-80, 650}, {1350, 650}, -500},
        {"createLeftAndRight_Top", {1350, 680}, {-60, 680}, -500},
    };
    for (const BounceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int type = typeOfDraw(seedAndPeek(17, 1)[0]);
        // t = 2.3: flights of 2.8 s (168 frames); fruit i = 1 .. 8 leaves after 0.25 i s.
        const auto fruit = launch(c.name, 2.3f);
        ASSERT_EQ(fruit.size(), 8u);
        for (int frame = 1; frame <= 288; ++frame) {
            frames(1);
            for (int i = 1; i <= 8; ++i) {
                const SpriteFruit* f = fruit[i - 1].get();
                if (frame == 15 * i - 1) {
                    EXPECT_EQ(f->getPosition(), c.start) << "fruit " << i;
                }
                if (frame == 15 * i + 42) {
                    EXPECT_TRUE(near(f->getPosition(),
                                     c.start + (c.end - c.start) * 0.25f + Vec2(0, c.hop), 0.1f))
                        << "top of the first hop, fruit " << i;
                }
                if (frame == 15 * i + 84) {
                    EXPECT_TRUE(near(f->getPosition(), (c.start + c.end) * 0.5f, 0.1f))
                        << "between the hops, fruit " << i;
                }
            }
            if (frame == 60) {
                EXPECT_EQ(fruit[7]->getPosition(), c.start);
                EXPECT_NEAR(fruit[7]->getRotation(), 720.0f * 60 / 168, 0.1f)
                    << "the spin starts at once, the flight after the delay";
            }
            if (frame == 287) {
                EXPECT_EQ(inside(layer_).fruits.size(), 1u) << "the last leaves at 2 s";
            }
        }
        for (const auto& f : fruit) {
            EXPECT_EQ(f->getFruitType(), type);
            EXPECT_EQ(f->getPosition(), c.end);
        }
        expectAllGone(fruit);
    }
}

}  // namespace
