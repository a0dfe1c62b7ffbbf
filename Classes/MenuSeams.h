// The screens the result screens lead to that the game does not have yet: the welcome screen, the
// theme select, the level select and the more-games overlay. Each is a placeholder that says
// where it stands in for (its class name shows in state dumps) and does nothing else; the real
// screens take their place here.
#pragma once

#include <string>

#include "engine/layer.h"

// The layer of a placeholder scene or overlay; its class name names the screen it stands in for.
class ScreenToCome : public engine::Layer {
public:
    static ScreenToCome* create(const char* name, int theme);
    const char* typeName() const override { return name_; }
    void describe(engine::NodeDescription& out) const override;
    int getTheme() const { return theme_; }

private:
    const char* name_ = "ScreenToCome";
    int theme_ = 0;
};

// The welcome screen.
engine::Scene* welcomeScene();
// The theme select, opened on currentTheme.
engine::Scene* themeSelectScene();
// The level select of `theme`.
engine::Scene* levelSelectScene(int theme);

// The more-games overlay opened by `opener` in `mode` (3: by the level-failed screen), not yet
// added to anything. Its back key asks the level-failed screen to close it, as the overlay's own
// close does.
engine::Layer* createMoreGames(engine::Layer* opener, int mode);
