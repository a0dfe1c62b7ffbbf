// The six sprite sheets every screen draws from, and the key their textures are enciphered with.
// Loaded once, before the first screen that needs them; they stay for the run.
#pragma once

// Hands the engine the texture key, then loads the sheets. False when a sheet is missing or
// damaged (each failure is logged with its file); the game goes on with what loaded.
bool loadGameSheets();
