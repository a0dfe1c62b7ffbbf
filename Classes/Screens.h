// The door between screens: how one screen opens another without knowing its class. The menus,
// the pause menu and the result screens go back to the welcome screen, the theme select or a
// level select; the level select and the result screens open a level; the end of a level opens
// its result. Each screen defines its own entries. Those that return a scene (or overlay) leave
// the transition and placement to the caller.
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

// A new attempt at `level` (1 to 40) of `theme` (1 to 4), as a scene.
engine::Scene* openLevel(int theme, int level);

// The five numbers every result screen is made from, in this order.
struct LevelResult {
    int score;
    int stars;
    int theme;
    int level;
    int targetScore;
};

// The level-won scene of a result (LayerLevelWin).
engine::Scene* wonScene(const LevelResult& result);
// The level-failed scene of a result (LayerLevelFailed).
engine::Scene* failedScene(const LevelResult& result);
// The level-failed layer of a result, to lay over the play area after a bomb; not yet added.
engine::Layer* failedOverPlay(const LevelResult& result);

// The level-won scene replaces the running scene through a 1 s fade.
void openWonScreen(int score, int stars, int theme, int level, int targetScore);
// The level-failed scene replaces the running scene through a 1 s fade.
void openFailedScreen(int score, int stars, int theme, int level, int targetScore);
// The level-failed layer over the play layer `play` at z 600, its corner at the play layer's.
void layFailedOverPlay(engine::Layer* play, int score, int stars, int theme, int level,
                       int targetScore);
