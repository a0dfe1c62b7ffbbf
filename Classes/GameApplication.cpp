#include "GameApplication.h"

#include <ctime>

#include "AAABridge.h"
#include "AAAUserDefaultManager.h"
#include "GameAssets.h"
#include "LayerGamePlay.h"
#include "LayerWelcome.h"
#include "LevelTable.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/glview.h"
#include "engine/log.h"
#include "engine/random.h"

namespace {
int gStartLevel = 0;
int gStartTheme = 0;
bool gHasFixedSeed = false;
long gFixedSeed = 0;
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

bool GameApplication::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::getInstance();
    engine::GLView* view = director->getOpenGLView();
    if (!view) {
        engine::logError("the host gave the game no view to draw in");
        return false;
    }
    view->setDesignResolutionSize(1280, 720, engine::ResolutionPolicy::ExactFit);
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
    if (store->currentTheme == 0) store->currentTheme = theme;
    director->runWithScene(LayerGamePlay::scene(theme, gStartLevel));
    return true;
}

void GameApplication::applicationDidEnterBackground() {
    engine::Director::getInstance()->stopAnimation();
    if (AAAUserDefaultManager::sharedAAAUserDefaultManager()->musicEnabled)
        engine::AudioEngine::getInstance().pauseBackgroundMusic();
}

void GameApplication::applicationWillEnterForeground() {
    engine::Director::getInstance()->startAnimation();
    if (AAAUserDefaultManager::sharedAAAUserDefaultManager()->musicEnabled)
        engine::AudioEngine::getInstance().resumeBackgroundMusic();
}
