// The three pattern pools' formations by index.
#include "gameplay/launch/LaunchSchedule.h"

#include <array>
#include <cstddef>
#include <vector>

#include "data/LevelTable.h"
#include "gameplay/LayerGamePlay.h"
#include "gameplay/launch/LayerGamePlayRoutines.h"

namespace {

using L = LayerGamePlay;

// Pool 1 draws k from 0, pools 2 and 3 from 1. Which formation each index runs is in the launch
// routines' list (LayerGamePlayRoutines.cpp). Past its last row pool 1 and pool 2 repeat a
// formation, pool 3 runs nothing.
struct PatternPool {
    LaunchMember tick;
    int firstK;
    LaunchMember beyond;  // past the last row
};
const PatternPool kPools[3] = {
    {&L::randomCreateFruits1_10, 0, &L::createRightAndLeft_Top},
    {&L::randomCreateFruits10_20, 1, &L::randomCreateSevenMovetoZuoShangDaoXiaFruitHJ},
    {&L::randomCreateFruits20_30, 1, nullptr},
};

// The rows of each pool, from firstK on, gathered once from the launch routines' list.
const std::vector<LaunchMember>& poolRows(int pool) {
    static const std::array<std::vector<LaunchMember>, 3> rows = [] {
        std::array<std::vector<LaunchMember>, 3> r;
        for (const LaunchRoutine& routine : launchRoutines()) {
            for (int p = 0; p < 3; ++p) {
                const int k = routine.poolIndex[p];
                if (k == kNotInPool) continue;
                const std::size_t at = static_cast<std::size_t>(k - kPools[p].firstK);
                if (r[p].size() <= at) r[p].resize(at + 1, nullptr);
                r[p][at] = routine.run;
            }
        }
        return r;
    }();
    return rows[pool - 1];
}

}  // namespace

LaunchMember patternPool(int pool) {
    return pool >= 1 && pool <= 3 ? kPools[pool - 1].tick : nullptr;
}

LaunchMember poolFormation(int pool, int k) {
    if (pool < 1 || pool > 3) return nullptr;
    const PatternPool& p = kPools[pool - 1];
    const std::vector<LaunchMember>& rows = poolRows(pool);
    if (k < p.firstK) return nullptr;
    if (k >= p.firstK + static_cast<int>(rows.size())) return p.beyond;
    return rows[static_cast<std::size_t>(k - p.firstK)];
}
