// The tossed formations, launched on a level whose play never starts: rings, random sprays,
// curves, diagonals, columns, rows, crossings and the four-way cross. Each fruit flies its path
// and spins with it, then is hidden and marked; the cases check the counts, the order of the
// random draws, the points, the durations and the spins.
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

class TossedFormationTest : public jstest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        openQuietLevel(1, 1);
    }
    // Steps to the last frame of a flight of `frames` frames: the fruit are still in play one
    // frame before, and hidden, marked and gone on it.
    void expectEndAfter(int flightFrames, const std::vector<Retained<SpriteFruit>>& fruit) {
        frames(flightFrames - 1);
        EXPECT_EQ(inside(layer_).fruits.size(), fruit.size())
            << "in play until the end of the path";
        for (const auto& f : fruit)
            EXPECT_TRUE(f->isVisible());
        frames(1);
        for (const auto& f : fruit) {
            EXPECT_FALSE(f->isVisible());
            EXPECT_EQ(f->getTag(), REMOVE_TAG);
            EXPECT_EQ(f->getParent(), nullptr);
        }
        EXPECT_TRUE(inside(layer_).fruits.empty());
    }
};

// With t = 2 the flight is 120 frames. It is sampled at the launch, at frame 60 and at the end,
// and x must be the same at all three points, so only the height makes the ring.
TEST_F(TossedFormationTest, RingsGoStraightUpTogetherAndStandOnTheirRingAtHalfTime) {
    // The points are the apexes in launch order, around the centre (640, 490). The eight stand 150
    // above and below, 384 to each side and (192, 100) off on the slants; the four use 150 and
    // 256.
    const std::vector<std::pair<const char*, std::vector<Vec2>>> cases = {
        {"createEightFruitRound",
         {{640, 640},
          {640, 340},
          {256, 490},
          {1024, 490},
          {448, 590},
          {832, 590},
          {448, 390},
          {832, 390}}},
        {"createFourFruitRound", {{640, 640}, {640, 340}, {384, 490}, {896, 490}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        // The draw has to be peeked before the launch, which then takes the same value. One draw
        // is enough because the whole ring shares it.
        const int type = typeOfDraw(seedAndPeek(21, 1)[0]);
        const auto fruit = launch(c.first, 2.0f);
        ASSERT_EQ(fruit.size(), c.second.size());
        for (std::size_t i = 0; i < fruit.size(); ++i) {
            EXPECT_EQ(fruit[i]->getFruitType(), type) << "one type for the ring";
            EXPECT_EQ(fruit[i]->getPosition(), Vec2(c.second[i].x, -80));
        }
        // Half of the 120 frames. A fruit is at its apex now and nowhere else on its path, so the
        // ring shows only if all of them left together.
        frames(60);
        for (std::size_t i = 0; i < fruit.size(); ++i)
            EXPECT_TRUE(near(fruit[i]->getPosition(), c.second[i])) << "apex " << i;
        // The full spin for t = 2 is 720 degrees, so half way it is 360.
        EXPECT_NEAR(fruit[0]->getRotation(), 360.0f, 0.1f) << "360 t over the flight of t";
        expectEndAfter(60, fruit);
        for (std::size_t i = 0; i < fruit.size(); ++i)
            EXPECT_EQ(fruit[i]->getPosition(), Vec2(c.second[i].x, -80)) << "back where it left";
    }
}

// The expected numbers of one launch. Spin and flight are listed apart because one does not always
// follow from the other: 108 frames go with 648 degrees, which is 6 a frame, but t = 0.3 flies 30
// frames and turns only 360 * 0.3 = 108 degrees.
struct SprayCase {
    const char* name;
    float t;
    int flightFrames;
    float spin;
    std::vector<std::pair<float, float>> rows;  // factor of the landing x, jump height
};

// Each fruit uses three draws in a row: its type, its start and its landing. Fruit i therefore
// reads draws 3i, 3i + 1 and 3i + 2, and any extra or reordered draw in the formation shifts all
// the values after it.
TEST_F(TossedFormationTest, SpraysDrawTypeStartAndLandingForEachFruitInTurn) {
    const std::vector<SprayCase> cases = {
        {"randomCreateFourFruit",
         0.3f,
         30,
         108,
         {{0.5f, 620}, {0.6f, 520}, {0.6f, 520}, {0.5f, 620}}},
        {"randomCreateFourFruit",
         2.0f,
         120,
         720,
         {{0.5f, 620}, {0.6f, 520}, {0.6f, 520}, {0.5f, 620}}},
        {"randomCreateFiveFruit",
         2.0f,
         108,
         648,
         {{0.5f, 620}, {1.0f, 520}, {0.6f, 520}, {0.8f, 620}, {0.5f, 720}}},
        {"randomCreateSixFruit",
         2.0f,
         120,
         720,
         {{0.5f, 620}, {1.0f, 520}, {0.6f, 520}, {0.8f, 620}, {0.7f, 720}, {0.4f, 780}}},
    };
    for (const SprayCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " with t = " + std::to_string(c.t));
        // Eighteen draws cover the largest spray, 6 fruit * 3; the smaller ones use the front of
        // the list.
        const std::vector<long> draws = seedAndPeek(23, 18);
        // The capture must exist before the launch, since the width is logged during it.
        jstest::LogCapture log;
        const auto fruit = launch(c.name, c.t);
        ASSERT_EQ(fruit.size(), c.rows.size());
        // Only the four-fruit spray writes the width, and once per launch rather than once per
        // fruit; for the others the count must be 0.
        const bool logsWidth = std::string(c.name) == "randomCreateFourFruit";
        EXPECT_EQ(
            std::count(log.lines.begin(), log.lines.end(), "_visibleSize.width : 1280.000000"),
            logsWidth ? 1 : 0);
        std::vector<Vec2> landing;
        for (std::size_t i = 0; i < fruit.size(); ++i) {
            EXPECT_EQ(fruit[i]->getFruitType(), typeOfDraw(draws[3 * i])) << "fruit " << i;
            // The remainder is 0 .. 879, so the start lies in 200 .. 1079. A draw of 1000 leaves
            // 120 and gives x = 320.
            const float startX = static_cast<float>(200 + draws[3 * i + 1] % 880);
            EXPECT_EQ(fruit[i]->getPosition(), Vec2(startX, -80)) << "fruit " << i;
            // The factor scales the remainder after it is taken. A draw of 1000 with factor 0.6
            // lands at x = 600, and the highest landing for that factor is 0.6 * 1279 = 767.4.
            landing.push_back(
                Vec2(c.rows[i].first * static_cast<float>(draws[3 * i + 2] % 1280), -80));
        }
        // The jump is highest at half time, where y is the start line plus the height: -80 + 620 =
        // 540 for the first fruit.
        frames(c.flightFrames / 2);
        for (std::size_t i = 0; i < fruit.size(); ++i) {
            EXPECT_NEAR(fruit[i]->getPosition().y, -80 + c.rows[i].second, 0.05f)
                << "half way up the jump, fruit " << i;
        }
        // Taking the half away from the total, rather than halving again, keeps the sum right for
        // an odd frame count too.
        expectEndAfter(c.flightFrames - c.flightFrames / 2, fruit);
        for (std::size_t i = 0; i < fruit.size(); ++i) {
            EXPECT_TRUE(near(fruit[i]->getPosition(), landing[i], 0.01f)) << "fruit " << i;
            EXPECT_NEAR(fruit[i]->getRotation(), c.spin, 0.01f) << "the spin ends with the flight";
        }
    }
}

TEST_F(TossedFormationTest, ASprayStartsInsideItsMarginsAndLandsWithinItsFactor) {
    std::vector<Retained<SpriteFruit>> fruit;
    // No frame is stepped between the rounds, so all 800 fruit are in flight together and end on
    // the same frame.
    for (int round = 0; round < 200; ++round) {
        for (const auto& f : launch("randomCreateFourFruit", 0.3f)) {
            EXPECT_GE(f->getPosition().x, 200.0f);
            EXPECT_LE(f->getPosition().x, 1079.0f);
            // The order of insertion matters: each launch adds four fruit, so index i % 4 later
            // gives the place of a fruit within its spray.
            fruit.push_back(f);
        }
    }
    // With t = 0.3 the flight takes 30 frames, so every fruit is now at its landing point.
    frames(30);
    float widest[4] = {0, 0, 0, 0};
    for (std::size_t i = 0; i < fruit.size(); ++i)
        widest[i % 4] = std::max(widest[i % 4], fruit[i]->getPosition().x);
    // The upper limits hold for any draw. The lower ones rest on the number of tries: passing 600
    // with factor 0.5 needs a remainder above 1200, about 6 in 100, and there are 200 tries.
    EXPECT_LE(widest[0], 639.5f) << "factor 0.5 of 0 .. 1279";
    EXPECT_GT(widest[0], 600.0f);
    EXPECT_LE(widest[1], 767.4f) << "factor 0.6";
    EXPECT_GT(widest[1], 700.0f);
}

// The second number of each pair is the height of the jump, not a screen position. A height of 481
// from the start line at -80 peaks at y = 401.
struct CurveCase {
    const char* name;
    std::vector<Vec2> xAndHeight;
};

TEST_F(TossedFormationTest, CurvesPeakTogetherOnTheirShape) {
    // The heights alternate between 481 and 594 in the first curve, rise to 625 in the middle of
    // the second and sink to 354 in the middle of the third.
    const std::vector<CurveCase> cases = {
        {"randomCreateSixFruitHJ",
         {{290, 481}, {417, 594}, {543, 481}, {671, 594}, {798, 481}, {925, 594}}},
        {"randomCreateSevenFruitHJ",
         {{281, 452}, {388, 526}, {496, 600}, {604, 625}, {712, 600}, {820, 526}, {928, 452}}},
        {"randomCreateSevenXiaFruitHJ",
         {{282, 650}, {362, 544}, {457, 424}, {603, 354}, {748, 435}, {843, 545}, {925, 650}}},
    };
    for (const CurveCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Here a fruit takes one draw, its type, as the places are fixed. Seven draws serve the
        // longest curve and the six-fruit one leaves the last unread.
        const std::vector<long> draws = seedAndPeek(29, 7);
        // t = 2.2: 2 s of flight, the apex at 1 s.
        const auto fruit = launch(c.name, 2.2f);
        ASSERT_EQ(fruit.size(), c.xAndHeight.size());
        for (std::size_t i = 0; i < fruit.size(); ++i) {
            EXPECT_EQ(fruit[i]->getFruitType(), typeOfDraw(draws[i])) << "a type per fruit";
            EXPECT_EQ(fruit[i]->getPosition(), Vec2(c.xAndHeight[i].x, -80));
        }
        frames(60);
        for (std::size_t i = 0; i < fruit.size(); ++i) {
            EXPECT_TRUE(
                near(fruit[i]->getPosition(), Vec2(c.xAndHeight[i].x, c.xAndHeight[i].y - 80)))
                << "apex " << i;
        }
        // One turn a second, so a full turn at the apex and a second one on the way down.
        EXPECT_NEAR(fruit[0]->getRotation(), 360.0f, 0.05f);
        expectEndAfter(60, fruit);
    }
}

// Start and end points of the first and the last fruit in launch order. The fruit between them are
// covered by the half-way check and, for a backwards formation, by comparison with the forward
// one.
struct LinesCase {
    const char* name;
    const char* forwards;  // the formation it plays backwards, or null
    int count;
    int flightFrames;
    Vec2 firstFrom, firstTo, lastFrom, lastTo;
};

TEST_F(TossedFormationTest, MovingLinesKeepTheirShapeAcrossTheScreen) {
    // t = 2.5: the diagonals fly 3.3 s (198 frames), the others 2.3 s (138 frames).
    const std::vector<LinesCase> cases = {
        {"randomCreateSevenMovetoFruitHJ",
         nullptr,
         7,
         198,
         {-692, -355},
         {1244, 730},
         {-35, -20},
         {1901, 1066}},
        {"randomCreateSevenMovetoXFruitHJ",
         "randomCreateSevenMovetoFruitHJ",
         7,
         198,
         {1244, 730},
         {-692, -355},
         {1901, 1066},
         {-35, -20}},
        {"randomCreateSevenMovetoShangFruitHJ",
         nullptr,
         7,
         198,
         {-718, 1099},
         {1386, -32},
         {-91, 756},
         {2015, -385}},
        {"randomCreateSevenMovetoXShangFruitHJ",
         "randomCreateSevenMovetoShangFruitHJ",
         7,
         198,
         {1386, -32},
         {-718, 1099},
         {2015, -385},
         {-91, 756}},
        {"randomCreateSevenMovetoZuoDaoYouFruitHJ",
         nullptr,
         7,
         138,
         {-64, 240},
         {1998, 240},
         {-793, 240},
         {1270, 240}},
        {"randomCreateSevenMovetoYouDaoZuoFruitHJ",
         "randomCreateSevenMovetoZuoDaoYouFruitHJ",
         7,
         138,
         {1998, 240},
         {-64, 240},
         {1270, 240},
         {-793, 240}},
        {"randomCreateSevenMovetoZuoYouJiaoChaFruitHJ",
         nullptr,
         8,
         138,
         {-72, 200},
         {1627, 200},
         {1631, 500},
         {-72, 500}},
        {"randomCreateSevenMovetoYouZuoJiaoChaFruitHJ",
         "randomCreateSevenMovetoZuoYouJiaoChaFruitHJ",
         8,
         138,
         {1627, 200},
         {-72, 200},
         {-72, 500},
         {1631, 500}},
        {"randomCreateSevenMovetoFourFourChaFruitHJ",
         nullptr,
         4,
         138,
         {350, 800},
         {350, -112},
         {1350, 485},
         {-84, 485}},
    };
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<Vec2, Vec2>> forwards;
        if (c.forwards) {
            for (const auto& f : launch(c.forwards, 2.5f))
                forwards.emplace_back(f->getPosition(), Vec2());
            frames(c.flightFrames);
            ASSERT_TRUE(inside(layer_).fruits.empty());
        }
        const std::vector<long> draws = seedAndPeek(31, 8);
        const auto fruit = launch(c.name, 2.5f);
        ASSERT_EQ(static_cast<int>(fruit.size()), c.count);
        std::vector<Vec2> from;
        for (std::size_t i = 0; i < fruit.size(); ++i) {
            EXPECT_EQ(fruit[i]->getFruitType(), typeOfDraw(draws[i])) << "a type per fruit";
            from.push_back(fruit[i]->getPosition());
        }
        EXPECT_EQ(from.front(), c.firstFrom);
        EXPECT_EQ(from.back(), c.lastFrom);
        frames(c.flightFrames / 2);
        const std::vector<Vec2> half = [&] {
            std::vector<Vec2> h;
            for (const auto& f : fruit)
                h.push_back(f->getPosition());
            return h;
        }();
        expectEndAfter(c.flightFrames - c.flightFrames / 2, fruit);
        EXPECT_EQ(fruit.front()->getPosition(), c.firstTo);
        EXPECT_EQ(fruit.back()->getPosition(), c.lastTo);
        for (std::size_t i = 0; i < fruit.size(); ++i) {
            EXPECT_TRUE(near(half[i], (from[i] + fruit[i]->getPosition()) * 0.5f, 0.1f))
                << "a straight line at one speed, fruit " << i;
            EXPECT_NEAR(fruit[i]->getRotation(), 360.0f * c.flightFrames / 60, 0.05f);
            if (!forwards.empty()) {
                EXPECT_EQ(fruit[i]->getPosition(), forwards[i].first)
                    << "ends where the forward formation starts, fruit " << i;
            }
        }
    }
}

// y0 and y1 belong to the lowest fruit; the other six stand above it in steps of 110. A column at
// -705 thus has its top fruit at -705 + 660 = -45, wholly below y = 0.
struct ColumnCase {
    const char* name;
    int xLow, xHigh;  // the column's x: xLow, or drawn from xLow .. xHigh - 1
    float y0, y1;
};

TEST_F(TossedFormationTest, ColumnsDrawTheirXFirstAndMoveSevenFruitStraightUpOrDown) {
    const std::vector<ColumnCase> cases = {
        {"randomCreateSevenMovetoZuoShangDaoXiaFruitHJ", 221, 221, 790, -705},
        {"randomCreateSevenMovetoZuoXiaDaoShangFruitHJ", 281, 281, -705, 740},
        {"randomCreateSevenMovetoYouXiaDaoShangFruitHJ", 930, 1030, -705, 540},
        {"randomCreateSevenMovetoYouShangDaoXiaFruitHJ", 200, 400, 740, -705},
    };
    for (const ColumnCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<long> draws = seedAndPeek(37, 8);
        // A fixed column takes no draw for x, so its types begin at draw 0; a drawn column uses
        // draw 0 for x and its types begin at draw 1.
        const bool drawn = c.xHigh > c.xLow;
        // Dividing by 2^31 maps the draw to 0 up to but not including 1, and the cast drops the
        // fraction, so xHigh is not reached. For 930 .. 1030 a draw of 2^30 gives 930 + 50 = 980.
        const float x = drawn ? static_cast<float>(static_cast<int>(
                                    c.xLow + (c.xHigh - c.xLow) * (draws[0] / 2147483648.0)))
                              : static_cast<float>(c.xLow);
        const auto fruit = launch(c.name, 2.5f);
        ASSERT_EQ(fruit.size(), 7u);
        for (std::size_t i = 0; i < 7; ++i) {
            EXPECT_EQ(fruit[i]->getFruitType(), typeOfDraw(draws[i + (drawn ? 1 : 0)]))
                << "fruit " << i;
            EXPECT_EQ(fruit[i]->getPosition(), Vec2(x, c.y0 + 110.0f * i));
        }
        expectEndAfter(138, fruit);
        for (std::size_t i = 0; i < 7; ++i)
            EXPECT_EQ(fruit[i]->getPosition(), Vec2(x, c.y1 + 110.0f * i));
    }
}

TEST_F(TossedFormationTest, TwoCallsOfARandomColumnUsuallyTakeDifferentPlaces) {
    std::vector<float> xs;
    // The seed is not set again between the calls, so each column goes on with the next draws.
    for (int i = 0; i < 20; ++i) {
        const float x =
            launch("randomCreateSevenMovetoYouShangDaoXiaFruitHJ", 2.5f)[0]->getPosition().x;
        EXPECT_GE(x, 200.0f);
        EXPECT_LT(x, 400.0f);
        xs.push_back(x);
    }
    // std::unique drops only neighbouring duplicates, so the values must be sorted first. More
    // than 10 different places out of 20 calls leaves room for chance repeats among the 200
    // possible ones.
    std::sort(xs.begin(), xs.end());
    EXPECT_GT(std::unique(xs.begin(), xs.end()) - xs.begin(), 10);
}

}  // namespace
