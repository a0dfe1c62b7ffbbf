// The player's settings and progress (sound and music switches, the highest unlocked level, stars
// and best score per level) kept in the engine's settings store, plus the navigation state every
// screen shares. One instance for the whole process, created and loaded on first use.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/ref.h"

namespace engine {
class KeyValueBackend;
}

class AAAUserDefaultManager : public engine::Ref {
public:
    // Creates, publishes and loads the instance on the first call; the same object afterwards.
    static AAAUserDefaultManager* sharedAAAUserDefaultManager();

    // Loads the store (loadSettingFromUserDefault). Returns true.
    virtual bool init();

    // soundEnabled <- "eweqq" (default true), musicEnabled <- "fewwfw" (default true),
    // unlockedLevel <- "fdsafwefa1" (default 1; 0 or less reads as 1), playingMusic <- 0,
    // themeInitLevel <- -1.
    void loadSettingFromUserDefault();
    // Sets both switches and writes both keys, whichever changed, then flushes.
    void saveSoundSetting(bool sound, bool music);
    // Raises unlockedLevel to `level` and flushes; a level not above it changes and writes nothing.
    void setLevelUnlocked(int32_t level);
    // Stars earned on a level, key "t_<theme>_l_<level>"; 0 for a level never won.
    int32_t getStarsNumber(int32_t theme, int32_t level);
    // Stores `stars` only when it beats the stored count, so replaying a level with a worse
    // result never takes stars away.
    void saveStarsNumber(int32_t theme, int32_t level, int32_t stars);
    // Best score on a level, key "ts_<theme>_ls_<level>"; 0 for a level never won.
    int32_t getBestScore(int32_t theme, int32_t level);
    // Stores `score` only when it is strictly higher than the stored best.
    void saveBestScore(int32_t theme, int32_t level, int32_t score);

    // For tests only: installs `backend` as the engine's store (loading it) and reloads the
    // instance from it as a fresh launch would, navigation state included. The instance itself
    // is never re-created, so pointers to it stay valid.
    static AAAUserDefaultManager* reloadForTests(std::unique_ptr<engine::KeyValueBackend> backend);

    bool soundEnabled = true;
    bool musicEnabled = true;
    int32_t unlockedLevel = 1;
    int32_t themeInitLevel = -1;  // -1 until the welcome screen first picks currentTheme
    int32_t currentTheme = 0;     // 1 to 4 once the welcome screen has picked it
    int32_t playingMusic = 0;     // id of the background track last started (0: none)

protected:
    AAAUserDefaultManager() = default;
};
