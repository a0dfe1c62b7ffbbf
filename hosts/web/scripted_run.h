// The page's scripted run, for the browser checks: opened as index.html?scripted, the page starts
// no game of its own and plays simulator scripts on the headless platform inside the page's own
// code, at fixed 1/60 s frames with a fixed seed, so a script's dumps can be compared with those
// of the native simulator (docs/sim.md).
#pragma once

namespace webhost {

// Whether the page was opened for scripted runs (the "scripted" query parameter).
bool pageIsScripted();
// Makes the page ready for one scripted run with the assets under `assets`.
void openScriptedPage(const char* assets);

}  // namespace webhost

// Plays `script` (the simulator's script lines) from the start of the game with this seed, level
// (0: the title screen) and theme (0: the level's own) for `seconds`, and answers the dumps that
// `juicestorm-sim --seed S --level L --theme T --seconds X --script FILE` writes, one a line; or
// "error: " and the reason. One run a page: the game's state is not reset for a second one.
// window.juicestorm.playScript() in shell.html calls it.
extern "C" const char* juicestorm_play_script(const char* script, double seed, int level, int theme,
                                              double seconds);
