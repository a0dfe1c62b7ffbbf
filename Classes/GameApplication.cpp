#include "GameApplication.h"

#include <ctime>

#include "data/LevelTable.h"
#include "engine/director.h"
#include "engine/glview.h"
#include "engine/log.h"
#include "engine/random.h"
#include "gameplay/ControlLayer.h"
#include "gameplay/LayerGamePlay.h"
#include "gameplay/RunningLevel.h"
#include "menus/LayerWelcome.h"
#include "services/AAABridge.h"
#include "services/AAAUserDefaultManager.h"
#include "services/GameAssets.h"
#include "services/GameSound.h"

namespace {
int gStartLevel = 0;
int gStartTheme = 0;
// A separate flag marks the seed as set, so 0 is a usable fixed seed.
bool gHasFixedSeed = false;
long gFixedSeed = 0;
bool gPausesOnBackground = false;

// The pause control of the level being played, or null when no level is on screen.
ControlLayer* runningControlLayer() {
    LayerGamePlay* game = findRunningLevel(engine::Director::getInstance()->getRunningScene());
    return game ? game->pauseControl() : nullptr;
}
}  // namespace

GameApplication::GameApplication() = default;
GameApplication::~GameApplication() = default;

void GameApplication::setStartLevel(int level, int theme) {
    gStartLevel = level;
    gStartTheme = theme;
}
int GameApplication::startLevel() {
    return gStartLevel;
}
void GameApplication::setFixedSeed(long seed) {
    gHasFixedSeed = true;
    gFixedSeed = seed;
}
void GameApplication::clearFixedSeed() {
    gHasFixedSeed = false;
}
void GameApplication::setPausesOnBackground(bool on) {
    gPausesOnBackground = on;
}

bool GameApplication::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::getInstance();
    engine::GLView* view = director->getOpenGLView();
    if (!view) {
        engine::logError("the host gave the game no view to draw in");
        return false;
    }
    // Scene coordinates are in this 1280 x 720 space; ExactFit stretches it over the whole view,
    // so another aspect ratio distorts the picture instead of cropping it.
    view->setDesignResolutionSize(1280, 720, engine::ResolutionPolicy::ExactFit);
    // Seeded before the first scene is built, so that random draws made during its set-up repeat
    // under a fixed seed too.
    engine::seedRandom(gHasFixedSeed ? gFixedSeed : static_cast<long>(std::time(nullptr)));
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60.0);
    AAABridge::startBanner();

    if (gStartLevel <= 0) {
        director->runWithScene(LayerWelcome::scene());
        return true;
    }
    // A level opened directly (the hosts' --level): the welcome screen is skipped, so its sheets
    // and current theme are set here.
    loadGameSheets();
    const int theme = gStartTheme > 0 ? gStartTheme : themeOfLevel(gStartLevel);
    AAAUserDefaultManager* store = AAAUserDefaultManager::sharedAAAUserDefaultManager();
    // A theme already stored is kept; the scene opens with the local theme either way.
    if (store->currentTheme == 0) store->currentTheme = theme;
    director->runWithScene(LayerGamePlay::scene(theme, gStartLevel));
    return true;
}

void GameApplication::applicationDidEnterBackground() {
    if (gPausesOnBackground) {
        if (ControlLayer* control = runningControlLayer()) control->pauseForHost();
    }
    engine::Director::getInstance()->stopAnimation();
    pauseMusic();
}

void GameApplication::applicationWillEnterForeground() {
    // Comes before the early return below, so frames run again and an open pause menu can respond.
    engine::Director::getInstance()->startAnimation();
    // Back to an open pause menu, the music waits for the player to resume.
    if (gPausesOnBackground) {
        if (ControlLayer* control = runningControlLayer()) {
            if (control->isPauseMenuOpen()) return;
        }
    }
    resumeMusic();
}
