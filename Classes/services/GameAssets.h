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

// The sheets each kind of screen draws from (property-list names). A renderer may keep a copy of
// every texel in the process, so a screen gives up the sheets it does not draw once its
// transition has ended; one drawn again later is read from its file then.
enum class ScreenSheets {
    TitleAndHelp,  // the title screen and the help page
    Menus,         // the theme and level choices
    Level,         // a level with its pause menu and its result screens
};
// For a level, its background's sheet is among them.
std::vector<std::string> sheetsDrawnBy(ScreenSheets screen, int level = 0);
// Asks the renderer to give up the other sheets' copies.
void releaseSheetsNotDrawnBy(ScreenSheets screen, int level = 0);
// Asks the renderer to read and upload the sheets of the screen to come off the main thread, as a
// button's slice plays before its transition, so the transition's first frame does not stop to
// read them.
void prepareSheetsFor(ScreenSheets screen, int level = 0);
