#include "services/GameSound.h"

#include <algorithm>

#include "engine/audio.h"
#include "services/AAAUserDefaultManager.h"

namespace {
const char* const kTrackFiles[] = {"",
                                   "sounds/mainsnd.mp3",
                                   "sounds/pagebgsound1.mp3",
                                   "sounds/pagebgsound2.mp3",
                                   "sounds/pagebgsound3.mp3",
                                   "sounds/pagebgsound4.mp3"};

// The buttons' clicks and slices, the theme choice's heading and the locked level's clock.
const char* const kMenuEffects[] = {
    "sounds/btnsnd.mp3",        "sounds/cutsound4.mp3", "sounds/cutsound5.mp3",
    "sounds/cutsound6.mp3",     "sounds/cutsound7.mp3", "sounds/fontin.mp3",
    "sounds/levelclocksnd.mp3",
};

// What a level, its pause menu and its result screens play besides the menus' effects.
const char* const kLevelEffects[] = {
    "sounds/cutsound1.mp3",     "sounds/cutsound2.mp3",       "sounds/cutsound3.mp3",
    "sounds/cutsound8.mp3",     "sounds/cutsound9.mp3",       "sounds/cutsound10.mp3",
    "sounds/cutsound11.mp3",    "sounds/cutsound12.mp3",      "sounds/opensword.mp3",
    "sounds/starsnd.mp3",       "sounds/targetsnd.mp3",       "sounds/timeticksnd.mp3",
    "sounds/timeupsnd.mp3",     "sounds/add5ssnd.mp3",        "sounds/bombsound.mp3",
    "sounds/explode.mp3",       "sounds/countsnd.mp3",        "sounds/gamewin.mp3",
    "sounds/gamefailedsnd.mp3", "sounds/winnewrecordsnd.mp3", "sounds/winstar1.mp3",
    "sounds/winstar2.mp3",      "sounds/winstar3.mp3",
};
}  // namespace

const char* musicTrackFile(int id) {
    if (id < kTrackMenu || id > kTrackLevels31To40) return "";
    return kTrackFiles[id];
}

uint32_t playSound(const char* file) {
    if (!AAAUserDefaultManager::sharedAAAUserDefaultManager()->soundEnabled) return 0;
    return engine::AudioEngine::getInstance().playEffect(file);
}

void playMusicTrack(int id) {
    AAAUserDefaultManager* store = AAAUserDefaultManager::sharedAAAUserDefaultManager();
    if (!store->musicEnabled || store->playingMusic == id) return;
    engine::AudioEngine::getInstance().playBackgroundMusic(musicTrackFile(id), true);
    store->playingMusic = id;
}

void pauseMusic() {
    if (AAAUserDefaultManager::sharedAAAUserDefaultManager()->musicEnabled)
        engine::AudioEngine::getInstance().pauseBackgroundMusic();
}

void resumeMusic() {
    if (AAAUserDefaultManager::sharedAAAUserDefaultManager()->musicEnabled)
        engine::AudioEngine::getInstance().resumeBackgroundMusic();
}

void stopAllSounds() {
    engine::AudioEngine::getInstance().stopAllEffects();
}

std::vector<std::string> effectsPlayedBy(ScreenSheets screen) {
    std::vector<std::string> effects(std::begin(kMenuEffects), std::end(kMenuEffects));
    if (screen == ScreenSheets::Level)
        effects.insert(effects.end(), std::begin(kLevelEffects), std::end(kLevelEffects));
    return effects;
}

void preloadEffectsFor(ScreenSheets screen) {
    if (!AAAUserDefaultManager::sharedAAAUserDefaultManager()->soundEnabled) return;
    for (const std::string& file : effectsPlayedBy(screen))
        engine::AudioEngine::getInstance().preloadEffect(file);
}

void unloadEffectsNotPlayedBy(ScreenSheets screen) {
    const std::vector<std::string> kept = effectsPlayedBy(screen);
    for (const std::string& file : effectsPlayedBy(ScreenSheets::Level)) {
        if (std::find(kept.begin(), kept.end(), file) == kept.end())
            engine::AudioEngine::getInstance().unloadEffect(file);
    }
}
