// The menu screens as the other screens reach them: the pause menu and the result screens go
// back to the welcome screen, the theme select or a level select, and the level-failed screen
// opens the more-games list. Each returns the new scene (or overlay); the caller picks its own
// transition and placement.
#pragma once

#include "engine/layer.h"

// The level select of `theme` (1 to 4).
engine::Scene* openLevelSelect(int theme);
// The theme select on the current theme.
engine::Scene* openThemeSelect();
engine::Scene* openWelcome();
// A more-games overlay (800 x 480, not yet added) for `parent`; mode 3 is the level-failed
// screen's, whose layer must be a MoreGamesOpener so that the overlay can ask it to close.
engine::Layer* openMoreGames(engine::Layer* parent, int mode);
