// Every formation's shape as data: where each fruit starts, where it goes, how high it flies and
// when it leaves. One launching routine per kind reads these (LayerGamePlayFormations.cpp for the
// fruit thrown with the named primitives, LayerGamePlayTosses.cpp for the tossed rings, sprays,
// curves and moving lines); the named formations only pick their row.
#pragma once

#include "engine/geometry.h"

// --- thrown with the named primitives ---

// A letter: fruit tossed straight up from y = -100 that spell the letter at the top of their
// flight, all of one type.
struct LetterFormation {
    int count;
    engine::Vec2 apex[13];
};
constexpr float kLetterStartY = -100;
// 'A' .. 'Z'.
extern const LetterFormation kLetterFormations[26];

// Scattered arcs: each fruit has its own type, whose number also moves the fruit right.
struct ScatteredArc {
    float x0, x1;
    int height;
};
struct ScatteredArcs {
    // From above the top edge the fruit dip below y = 840 by height + type; from below the bottom
    // edge they rise from y = -60 by height.
    bool fromTop;
    int count;
    ScatteredArc rows[5];
};
constexpr float kArcsBottomY = -60;
constexpr float kArcsTopY = 840;
extern const ScatteredArcs kLuan5, kLuan4, kLuanTop5, kLuanTop4;

// Straight falls through the screen, a type per fruit.
struct StraightFalls {
    int count;
    float x[5];
};
constexpr float kFallTopY = 830;
constexpr float kFallBottomY = -80;
extern const StraightFalls kTop5, kTop4, kTop3;

// A side stream: one type, fruit i leaving after i * delayStep in an arc of firstHeight -
// i * heightStep, each flying half the time argument.
struct SideStream {
    engine::Vec2 start, end;
    int count;
    int firstHeight, heightStep;
    float delayStep;
};
extern const SideStream kLeftStream, kRightStream;

// The circle: eight fruit rise to the centre, spread to the ring, hold it, and drop away.
constexpr engine::Vec2 kCircleStart{640, -100};
constexpr float kCircleExitY = -100;
extern const engine::Vec2 kCircleRing[8];

// A bouncing stream: a file of fruit of one type, two hops over (or two dips under) the line from
// start to end, fruit i leaving after i * 0.25 s (i = 1 .. 8).
struct BouncingStream {
    bool under;
    engine::Vec2 start, end;
};
constexpr int kBouncingFruit = 8;
extern const BouncingStream kRightAndLeft, kLeftAndRight, kRightAndLeftTop, kLeftAndRightTop;

// --- tossed (path and spin together, then hidden) ---

// Tossed fruit start below the bottom edge and come back down to it.
constexpr float kTossY = -80;

// A ring tossed straight up: x a fraction of the visible width, height relative to its height.
struct RingFruit {
    float xOfWidth, heightOverH;
};
struct Ring {
    int count;
    RingFruit fruit[8];
};
extern const Ring kEightFruitRound, kFourFruitRound;

// A random spray: per row, the factor of the random landing x and the height over H.
enum class SprayTiming {
    FullAtLeastHalfSecond,  // the flight lasts t, or 0.5 s when t is shorter; the spin follows t
    LessFifth,              // flight and spin last t - 0.2
    Full,                   // flight and spin last t
};
struct SprayRow {
    float endFactor, heightOverH;
};
struct Spray {
    int count;
    SprayRow rows[6];
    SprayTiming timing;
};
constexpr int kSprayMargin = 200;  // start x is 200 .. W - 201
extern const Spray kFourFruitSpray, kFiveFruitSpray, kSixFruitSpray;

// A row of fruit tossed straight up whose apexes draw a curve.
struct CurveFruit {
    float x, height;
};
struct Curve {
    int count;
    CurveFruit fruit[7];
};
extern const Curve kSixFruitZigzag, kSevenFruitArch, kSevenFruitBowl;

// Straight moves, all at once; the flight lasts (t - 0.2) + extraSeconds. Played backwards, each
// fruit goes from its end to its start.
struct StraightMove {
    engine::Vec2 from, to;
};
struct MovingLines {
    int count;
    StraightMove moves[8];
    float extraSeconds;
};
// Named after the formations that play them forwards.
extern const MovingLines kMovetoDiagonal, kMovetoShangDiagonal, kZuoDaoYouRow, kJiaoChaRows,
    kFourFourCross;

// A column of seven fruit 110 apart moving straight up or down. With a span, the column's x is
// int(x + span * U), drawn before the first fruit's type.
struct Column {
    float x, span;
    float y0, y1;
};
constexpr int kColumnFruit = 7;
constexpr float kColumnSpacing = 110;
extern const Column kZuoShangDaoXiaColumn, kZuoXiaDaoShangColumn, kYouXiaDaoShangColumn,
    kYouShangDaoXiaColumn;
