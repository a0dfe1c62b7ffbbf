#include "GameSound.h"

#include "AAAUserDefaultManager.h"
#include "engine/audio.h"

namespace {
const char* const kTrackFiles[] = {"",
                                   "sounds/mainsnd.mp3",
                                   "sounds/pagebgsound1.mp3",
                                   "sounds/pagebgsound2.mp3",
                                   "sounds/pagebgsound3.mp3",
                                   "sounds/pagebgsound4.mp3"};
}

const char* musicTrackFile(int id) {
    // The range check keeps the id from indexing outside the table: ids 1 to 5 give a file, 0 and
    // anything else an empty string.
    if (id < kTrackMenu || id > kTrackLevels31To40) return "";
    return kTrackFiles[id];
}

uint32_t playSound(const char* file) {
    if (!AAAUserDefaultManager::sharedAAAUserDefaultManager()->soundEnabled) return 0;
    return engine::AudioEngine::getInstance().playEffect(file);
}

void playMusicTrack(int id) {
    AAAUserDefaultManager* store = AAAUserDefaultManager::sharedAAAUserDefaultManager();
    // With music off the requested id is not recorded, so the request is not later mistaken for a
    // track that was started.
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
