#include "services/AAAUserDefaultManager.h"

#include <cstdio>
#include <string>

#include "engine/key_value_store.h"

namespace {

constexpr const char kSoundKey[] = "eweqq";
constexpr const char kMusicKey[] = "fewwfw";
constexpr const char kUnlockedKey[] = "fdsafwefa1";

AAAUserDefaultManager* g_instance = nullptr;

std::string levelKey(const char* format, int32_t theme, int32_t level) {
    char key[48];
    snprintf(key, sizeof key, format, static_cast<int>(theme), static_cast<int>(level));
    return key;
}

std::string starsKey(int32_t theme, int32_t level) {
    return levelKey("t_%d_l_%d", theme, level);
}
std::string scoreKey(int32_t theme, int32_t level) {
    return levelKey("ts_%d_ls_%d", theme, level);
}

engine::UserDefault& store() {
    return engine::UserDefault::getInstance();
}

}  // namespace

AAAUserDefaultManager* AAAUserDefaultManager::sharedAAAUserDefaultManager() {
    if (!g_instance) {
        // Published before init so that anything init reaches already sees the instance.
        g_instance = new AAAUserDefaultManager();
        g_instance->init();
    }
    return g_instance;
}

bool AAAUserDefaultManager::init() {
    loadSettingFromUserDefault();
    return true;
}

void AAAUserDefaultManager::loadSettingFromUserDefault() {
    soundEnabled = store().getBoolForKey(kSoundKey, true);
    musicEnabled = store().getBoolForKey(kMusicKey, true);
    unlockedLevel = store().getIntegerForKey(kUnlockedKey, 1);
    if (unlockedLevel <= 0) unlockedLevel = 1;
    playingMusic = 0;
    themeInitLevel = -1;
}

void AAAUserDefaultManager::saveSoundSetting(bool sound, bool music) {
    soundEnabled = sound;
    musicEnabled = music;
    store().setBoolForKey(kSoundKey, sound);
    store().setBoolForKey(kMusicKey, music);
    store().flush();
}

void AAAUserDefaultManager::setLevelUnlocked(int32_t level) {
    if (level <= unlockedLevel) return;
    unlockedLevel = level;
    store().setIntegerForKey(kUnlockedKey, level);
    store().flush();
}

int32_t AAAUserDefaultManager::getStarsNumber(int32_t theme, int32_t level) {
    return store().getIntegerForKey(starsKey(theme, level), 0);
}

void AAAUserDefaultManager::saveStarsNumber(int32_t theme, int32_t level, int32_t stars) {
    // A replay with fewer stars keeps the better count the level already has.
    if (stars <= getStarsNumber(theme, level)) return;
    store().setIntegerForKey(starsKey(theme, level), stars);
    store().flush();
}

int32_t AAAUserDefaultManager::getBestScore(int32_t theme, int32_t level) {
    return store().getIntegerForKey(scoreKey(theme, level), 0);
}

void AAAUserDefaultManager::saveBestScore(int32_t theme, int32_t level, int32_t score) {
    if (getBestScore(theme, level) >= score) return;
    store().setIntegerForKey(scoreKey(theme, level), score);
    store().flush();
}

AAAUserDefaultManager* AAAUserDefaultManager::reloadForTests(
    std::unique_ptr<engine::KeyValueBackend> backend) {
    store().setBackend(std::move(backend));
    AAAUserDefaultManager* instance = sharedAAAUserDefaultManager();
    instance->loadSettingFromUserDefault();
    instance->currentTheme = 0;
    return instance;
}
