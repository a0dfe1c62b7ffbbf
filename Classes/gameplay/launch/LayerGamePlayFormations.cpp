// The formations thrown with the named primitives: letters, scattered arcs, straight falls, side
// streams, the circle and the bouncing streams. Each kind has one launching routine that reads
// its table; the named formations pick their row. A formation of one type draws it before its
// first fruit; a type per fruit is drawn right before that fruit.
#include "data/FormationTables.h"
#include "engine/log.h"
#include "gameplay/LayerGamePlay.h"

using engine::Vec2;

void LayerGamePlay::launchLetter(char letter, float t) {
    const LetterFormation& shape = kLetterFormations[letter - 'A'];
    const int type = randomFruitType();
    for (int i = 0; i < shape.count; ++i) {
        const Vec2& apex = shape.apex[i];
        CreateFruitDemo(Vec2(apex.x, kLetterStartY), apex, t - 0.2f, type);
    }
}

void LayerGamePlay::launchScatteredArcs(const ScatteredArcs& arcs, float t) {
    for (int i = 0; i < arcs.count; ++i) {
        const ScatteredArc& row = arcs.rows[i];
        const int type = randomFruitType();
        const float y = arcs.fromTop ? kArcsTopY : kArcsBottomY;
        const int height = arcs.fromTop ? -(row.height + type) : row.height;
        createLuan(Vec2(row.x0 + type, y), Vec2(row.x1 + type, y), type, t - 0.2f, height);
    }
}

void LayerGamePlay::launchStraightFalls(const StraightFalls& falls, float t) {
    for (int i = 0; i < falls.count; ++i) {
        const int type = randomFruitType();
        createTop(Vec2(falls.x[i], kFallTopY), Vec2(falls.x[i], kFallBottomY), type, t);
    }
}

void LayerGamePlay::launchSideStream(const SideStream& stream, float t) {
    const int type = randomFruitType();
    for (int i = 0; i < stream.count; ++i) {
        creatLeftLeftOne(stream.start, stream.end, stream.firstHeight - stream.heightStep * i,
                         0.5f * t, stream.delayStep * i, type);
    }
}

// The only circle: its ring points are the table.
void LayerGamePlay::createYuan(float t) {
    engine::logDebug("---createYuan-----dt : %f", t);
    const int type = randomFruitType();
    for (const Vec2& ring : kCircleRing) {
        createYuanOne(kCircleStart, ring, Vec2(ring.x, kCircleExitY), 0.16f * t, 0.25f * t,
                      0.5f * t, type);
    }
}

void LayerGamePlay::launchBouncingStream(const BouncingStream& stream, float t) {
    const int type = randomFruitType();
    for (int i = 1; i <= kBouncingFruit; ++i) {
        if (stream.under) {
            CreateFruitDemoY_X(stream.start, stream.end, t + 0.5f, type, 0.25f * i);
        } else {
            CreateFruitDemoX_Y(stream.start, stream.end, t + 0.5f, type, 0.25f * i);
        }
    }
}

void LayerGamePlay::AAA(float t) {
    launchLetter('A', t);
}
void LayerGamePlay::BBB(float t) {
    launchLetter('B', t);
}
void LayerGamePlay::CCC(float t) {
    launchLetter('C', t);
}
void LayerGamePlay::DDD(float t) {
    launchLetter('D', t);
}
void LayerGamePlay::EEE(float t) {
    launchLetter('E', t);
}
void LayerGamePlay::FFF(float t) {
    launchLetter('F', t);
}
void LayerGamePlay::GGG(float t) {
    launchLetter('G', t);
}
void LayerGamePlay::HHH(float t) {
    launchLetter('H', t);
}
void LayerGamePlay::III(float t) {
    launchLetter('I', t);
}
void LayerGamePlay::JJJ(float t) {
    launchLetter('J', t);
}
void LayerGamePlay::KKK(float t) {
    launchLetter('K', t);
}
void LayerGamePlay::LLL(float t) {
    launchLetter('L', t);
}
void LayerGamePlay::MMM(float t) {
    launchLetter('M', t);
}
void LayerGamePlay::NNN(float t) {
    launchLetter('N', t);
}
void LayerGamePlay::OOO(float t) {
    launchLetter('O', t);
}
void LayerGamePlay::PPP(float t) {
    launchLetter('P', t);
}
void LayerGamePlay::QQQ(float t) {
    launchLetter('Q', t);
}
void LayerGamePlay::RRR(float t) {
    launchLetter('R', t);
}
void LayerGamePlay::SSS(float t) {
    launchLetter('S', t);
}
void LayerGamePlay::TTT(float t) {
    launchLetter('T', t);
}
void LayerGamePlay::UUU(float t) {
    launchLetter('U', t);
}
void LayerGamePlay::VVV(float t) {
    launchLetter('V', t);
}
void LayerGamePlay::WWW(float t) {
    launchLetter('W', t);
}
void LayerGamePlay::XXX(float t) {
    launchLetter('X', t);
}
void LayerGamePlay::YYY(float t) {
    launchLetter('Y', t);
}
void LayerGamePlay::ZZZ(float t) {
    launchLetter('Z', t);
}

void LayerGamePlay::creatLuan5(float t) {
    launchScatteredArcs(kLuan5, t);
}
void LayerGamePlay::createLuan4(float t) {
    launchScatteredArcs(kLuan4, t);
}
void LayerGamePlay::createLuanTop5(float t) {
    launchScatteredArcs(kLuanTop5, t);
    engine::logDebug("--------spriteArray count : %d ", static_cast<int>(fruits.size()));
}
void LayerGamePlay::createLuanTop4(float t) {
    launchScatteredArcs(kLuanTop4, t);
}

void LayerGamePlay::createTop5(float t) {
    launchStraightFalls(kTop5, t);
}
void LayerGamePlay::createTop4(float t) {
    launchStraightFalls(kTop4, t);
}
void LayerGamePlay::createTop3(float t) {
    launchStraightFalls(kTop3, t);
}

void LayerGamePlay::creatLeftLeft(float t) {
    launchSideStream(kLeftStream, t);
}
void LayerGamePlay::creatRightRight(float t) {
    launchSideStream(kRightStream, t);
}

void LayerGamePlay::createRightAndLeft(float t) {
    launchBouncingStream(kRightAndLeft, t);
}
void LayerGamePlay::createLeftAndRight(float t) {
    launchBouncingStream(kLeftAndRight, t);
}
void LayerGamePlay::createRightAndLeft_Top(float t) {
    launchBouncingStream(kRightAndLeftTop, t);
}
void LayerGamePlay::createLeftAndRight_Top(float t) {
    launchBouncingStream(kLeftAndRightTop, t);
}
