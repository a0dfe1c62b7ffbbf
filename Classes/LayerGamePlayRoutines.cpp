#include "LayerGamePlayRoutines.h"

#include "LayerGamePlay.h"

const std::vector<LaunchRoutine>& launchRoutines() {
    static const std::vector<LaunchRoutine> routines = {
        {"randomOneFruit", &LayerGamePlay::randomOneFruit},
    };
    return routines;
}

// The result points into the shared table, so the caller must not free it. It holds no layer: the
// caller supplies one when it calls through run.
const LaunchRoutine* findLaunchRoutine(const std::string& name) {
    for (const LaunchRoutine& r : launchRoutines()) {
        // Compares the characters, not the addresses, and case counts: "aaa" does not find "AAA".
        if (name == r.name) return &r;
    }
    return nullptr;
}
