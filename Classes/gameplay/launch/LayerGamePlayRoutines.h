// The gameplay layer's launch routines by name, for tools that drive the game from outside (the
// simulator's "call" lines): the single random fruit, the bomb, the time bonus and the rainbow
// fruit, the three pattern pools and every formation, each taking its time argument.
#pragma once

#include <string>
#include <vector>

class LayerGamePlay;

struct LaunchRoutine {
    const char* name;
    void (LayerGamePlay::*run)(float t);
};

const std::vector<LaunchRoutine>& launchRoutines();
// Null when no routine has that name.
const LaunchRoutine* findLaunchRoutine(const std::string& name);
// The name of a routine in the table; null when it is not there.
const char* launchRoutineName(void (LayerGamePlay::*run)(float t));
