// The gameplay layer's launch routines by name, for tools that drive the game from outside (the
// simulator's "call" lines). Formations and special launchers join the table as they are added.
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
