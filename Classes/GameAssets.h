// The six sprite sheets every screen draws from, and the key their textures are enciphered with.
// Loaded once, before the first screen that needs them; they stay for the run.
#pragma once

#include <string>
#include <vector>

// Hands the engine the texture key, then loads the sheets. False when a sheet is missing or
// damaged (each failure is logged with its file); the game goes on with what loaded.
bool loadGameSheets();

// Hands the engine the texture key the sheets are enciphered with.
void setGameTextureKey();

// What the game loads before its first frame, so that a host can read it on other threads while
// its window opens: the sheets (property-list names, in the order they are loaded) and the loose
// pictures a level opened directly draws (asset names, as the game asks the texture cache for
// them; the welcome screen draws only sheet frames).
const std::vector<std::string>& launchSheets();
const std::vector<std::string>& launchPictures();

// The sheets of the result screens, asked for while a level ends (the clock's last second, a
// bomb's explosion): where the renderer can, they are read and uploaded off the main thread
// meanwhile, so the result screen's first frame does not stop to read them.
void readResultSheetAhead();
