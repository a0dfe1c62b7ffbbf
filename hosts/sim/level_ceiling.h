// What a level allows, measured from the objects it really launches: the ceiling (the score of
// a perfect player) and whether a player sweeping the screen blindly wins it.
#pragma once

#include <vector>

namespace sim {

// The objects of one run of launches that showed on the screen while the level ran: a formation's
// fruit, which come in one frame, with whatever else is thrown within half a second of it (a
// single fruit, a time bonus, a rainbow fruit, the next tick of a frenzy), which one stroke can
// string together. Bombs are left out: a perfect player cuts none.
struct LaunchGroup {
    long frame = 0;
    int objects = 0;
};

// The highest score the groups allow: each object cut scores 1, and a group of three or more cut
// in one stroke pays its size again as a combo.
int ceilingOf(const std::vector<LaunchGroup>& groups);

// Plays the level as a perfect player would: each launch cut in one stroke where the bombs leave
// a way, a stroke of three or more held still to cash its combo, every time bonus and rainbow
// fruit cut (they bring more time and more fruit), no bomb. The launches are those of this game:
// the game draws its formations from the generator that a paid combo draws from too, so what a
// level throws depends on how it is played. Returns what it launched and the score it reached.
struct Launches {
    std::vector<LaunchGroup> groups;
    int score = 0;
    bool bombed = false;  // a bomb went off all the same: the game ended early and does not count
};
Launches launchesOf(int level, long seed);

// Plays the level with a finger sweeping the screen in a zigzag, never looking at it (bombs and
// all); the score it ends on and whether it won.
struct SweepResult {
    bool won = false;
    int score = 0;
};
SweepResult sweepLevel(int level, long seed);

}  // namespace sim
