// The launch schedule's formations: the three pattern pools, each running one formation per tick,
// and which formation each pool runs for each index it draws. The levels' rows (which pool, how
// often it ticks, the other timers) are in data/LevelTable.h.
#pragma once

#include "data/LevelTable.h"

class LayerGamePlay;
// A launch routine of the gameplay layer taking its time argument.
using LaunchMember = void (LayerGamePlay::*)(float t);

// The pattern pool 1, 2 or 3 itself (randomCreateFruits1_10 ...); null for any other number.
LaunchMember patternPool(int pool);
// The formation that pool 1, 2 or 3 runs for index k; null when that index runs nothing.
LaunchMember poolFormation(int pool, int k);
