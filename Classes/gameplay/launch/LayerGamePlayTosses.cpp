// The tossed formations: every fruit flies its path and spins with it, then is hidden and marked.
// Rings tossed straight up, random sprays, curves drawn at the top of the flight, and lines of
// fruit moving straight across the screen (diagonals, columns, rows, crossings). Each kind has
// one launching routine that reads its table; the named formations pick their row.
#include "data/FormationTables.h"
#include "engine/log.h"
#include "engine/random.h"
#include "gameplay/LayerGamePlay.h"

using engine::Vec2;

int LayerGamePlay::randomBelow(int n) {
    const long draw = engine::nextRandom();
    return n > 0 ? static_cast<int>(draw % n) : 0;
}

void LayerGamePlay::launchRing(const Ring& ring, float t) {
    const int type = randomFruitType();
    for (int i = 0; i < ring.count; ++i) {
        const RingFruit& f = ring.fruit[i];
        const Vec2 start(visibleOrigin.x + f.xOfWidth * visibleSize.width, kTossY);
        tossFruit(type, start, TossPath{true, start, visibleSize.height + f.heightOverH}, t,
                  360 * t);
    }
}

void LayerGamePlay::launchSpray(const Spray& spray, float t) {
    float flight = t, spin = 360 * t;
    switch (spray.timing) {
        case SprayTiming::FullAtLeastHalfSecond:
            if (t <= 0.5f) flight = 0.5f;
            break;
        case SprayTiming::LessFifth:
            flight = t - 0.2f;
            spin = 360 * (t - 0.2f);
            break;
        case SprayTiming::Full:
            break;
    }
    const int width = static_cast<int>(visibleSize.width);
    const int startRange = static_cast<int>(visibleSize.width - 2 * kSprayMargin);
    for (int i = 0; i < spray.count; ++i) {
        const SprayRow& row = spray.rows[i];
        const int type = randomFruitType();
        const float startX = static_cast<float>(kSprayMargin + randomBelow(startRange));
        const float endX = visibleOrigin.x + row.endFactor * static_cast<float>(randomBelow(width));
        tossFruit(type, Vec2(startX, kTossY),
                  TossPath{true, Vec2(endX, kTossY), visibleSize.height + row.heightOverH}, flight,
                  spin);
    }
}

void LayerGamePlay::launchCurve(const Curve& curve, float t) {
    const float flight = t - 0.2f;
    for (int i = 0; i < curve.count; ++i) {
        const CurveFruit& f = curve.fruit[i];
        const int type = randomFruitType();
        const Vec2 start(f.x, kTossY);
        tossFruit(type, start, TossPath{true, start, f.height}, flight, 360 * flight);
    }
}

void LayerGamePlay::launchLines(const MovingLines& lines, bool backwards, float t) {
    const float flight = (t - 0.2f) + lines.extraSeconds;
    for (int i = 0; i < lines.count; ++i) {
        const StraightMove& m = lines.moves[i];
        const int type = randomFruitType();
        tossFruit(type, backwards ? m.to : m.from, TossPath{false, backwards ? m.from : m.to, 0},
                  flight, 360 * flight);
    }
}

void LayerGamePlay::launchColumn(const Column& column, float t) {
    float x = column.x;
    if (column.span > 0)
        x = static_cast<float>(static_cast<int>(x + column.span * engine::nextUniform()));
    const float flight = t - 0.2f;
    for (int i = 0; i < kColumnFruit; ++i) {
        const int type = randomFruitType();
        const float rise = kColumnSpacing * i;
        tossFruit(type, Vec2(x, column.y0 + rise), TossPath{false, Vec2(x, column.y1 + rise), 0},
                  flight, 360 * flight);
    }
}

void LayerGamePlay::createEightFruitRound(float t) {
    launchRing(kEightFruitRound, t);
}
void LayerGamePlay::createFourFruitRound(float t) {
    launchRing(kFourFruitRound, t);
}

void LayerGamePlay::randomCreateFourFruit(float t) {
    engine::logDebug("_visibleSize.width : %f", visibleSize.width);
    launchSpray(kFourFruitSpray, t);
}
void LayerGamePlay::randomCreateFiveFruit(float t) {
    launchSpray(kFiveFruitSpray, t);
}
void LayerGamePlay::randomCreateSixFruit(float t) {
    launchSpray(kSixFruitSpray, t);
}

void LayerGamePlay::randomCreateSixFruitHJ(float t) {
    launchCurve(kSixFruitZigzag, t);
}
void LayerGamePlay::randomCreateSevenFruitHJ(float t) {
    launchCurve(kSevenFruitArch, t);
}
void LayerGamePlay::randomCreateSevenXiaFruitHJ(float t) {
    launchCurve(kSevenFruitBowl, t);
}

void LayerGamePlay::randomCreateSevenMovetoFruitHJ(float t) {
    launchLines(kMovetoDiagonal, false, t);
}
void LayerGamePlay::randomCreateSevenMovetoXFruitHJ(float t) {
    launchLines(kMovetoDiagonal, true, t);
}
void LayerGamePlay::randomCreateSevenMovetoShangFruitHJ(float t) {
    launchLines(kMovetoShangDiagonal, false, t);
}
void LayerGamePlay::randomCreateSevenMovetoXShangFruitHJ(float t) {
    launchLines(kMovetoShangDiagonal, true, t);
}

void LayerGamePlay::randomCreateSevenMovetoZuoShangDaoXiaFruitHJ(float t) {
    launchColumn(kZuoShangDaoXiaColumn, t);
}
void LayerGamePlay::randomCreateSevenMovetoZuoXiaDaoShangFruitHJ(float t) {
    launchColumn(kZuoXiaDaoShangColumn, t);
}
void LayerGamePlay::randomCreateSevenMovetoYouXiaDaoShangFruitHJ(float t) {
    launchColumn(kYouXiaDaoShangColumn, t);
}
void LayerGamePlay::randomCreateSevenMovetoYouShangDaoXiaFruitHJ(float t) {
    launchColumn(kYouShangDaoXiaColumn, t);
}

void LayerGamePlay::randomCreateSevenMovetoZuoDaoYouFruitHJ(float t) {
    launchLines(kZuoDaoYouRow, false, t);
}
void LayerGamePlay::randomCreateSevenMovetoYouDaoZuoFruitHJ(float t) {
    launchLines(kZuoDaoYouRow, true, t);
}
void LayerGamePlay::randomCreateSevenMovetoZuoYouJiaoChaFruitHJ(float t) {
    launchLines(kJiaoChaRows, false, t);
}
void LayerGamePlay::randomCreateSevenMovetoYouZuoJiaoChaFruitHJ(float t) {
    launchLines(kJiaoChaRows, true, t);
}
void LayerGamePlay::randomCreateSevenMovetoFourFourChaFruitHJ(float t) {
    launchLines(kFourFourCross, false, t);
}
