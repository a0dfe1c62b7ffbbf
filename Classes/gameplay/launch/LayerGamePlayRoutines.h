// The gameplay layer's launch routines by name: the single random fruit, the bomb, the time bonus
// and the rainbow fruit, the three pattern pools and every formation, each taking its time
// argument. This one list feeds the three pattern pools (each row says which index of which pool
// runs it) and the tools that drive the game from outside (the simulator's "call" lines and
// "--list-calls", in this order). A new formation is a member of LayerGamePlay and one row here.
#pragma once

#include <string>
#include <vector>

class LayerGamePlay;

// A pool slot the routine does not fill.
constexpr int kNotInPool = -1;

struct LaunchRoutine {
    const char* name;
    void (LayerGamePlay::*run)(float t);
    // The index k at which pattern pool 1, 2 and 3 runs this routine, or kNotInPool.
    int poolIndex[3];
};

const std::vector<LaunchRoutine>& launchRoutines();
// Null when no routine has that name.
const LaunchRoutine* findLaunchRoutine(const std::string& name);
// The name of a routine in the table; null when it is not there.
const char* launchRoutineName(void (LayerGamePlay::*run)(float t));
