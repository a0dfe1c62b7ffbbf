/*
 * Forwards each request to the class that builds the screen, so callers need none of those
 * classes.
 */
#include "MenuScreens.h"

#include "AAAUserDefaultManager.h"
#include "LayerLevelSelect.h"
#include "LayerMoreGames.h"
#include "LayerThemeSelect.h"
#include "LayerWelcome.h"

engine::Scene* openLevelSelect(int theme) {
    return LayerLevelSelect::scene(theme);
}

engine::Scene* openThemeSelect() {
    return LayerThemeSelect::scene(
        AAAUserDefaultManager::sharedAAAUserDefaultManager()->currentTheme);
}

engine::Scene* openWelcome() {
    return LayerWelcome::scene();
}

// Only the mode is passed on; the caller adds the overlay to its parent.
engine::Layer* openMoreGames(engine::Layer*, int mode) {
    return LayerMoreGames::create(mode);
}
