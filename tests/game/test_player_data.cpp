// The player's settings and progress on a real settings file in a scratch folder: each case
// starts from a file on disk, runs the store's operations, and is checked after a reload from
// disk, as the next launch would see it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/host/file_store.h"
#include "engine/key_value_store.h"
#include "engine/log.h"
#include "services/AAAUserDefaultManager.h"
#include "support/encoders.h"

using engine::StoredValue;
namespace fs = std::filesystem;

namespace {

using Values = std::map<std::string, StoredValue>;

// A bool shares the value field with an int and is held there as 1 or 0, so B(true) and I(1)
// differ only in their kind. The checks on disk therefore compare both.
StoredValue B(bool v) {
    return StoredValue{StoredValue::Kind::Bool, v ? 1 : 0};
}
StoredValue I(int32_t v) {
    return StoredValue{StoredValue::Kind::Int, v};
}

// The file store, counting the flushes that reach it.
class CountingFileBackend : public engine::FileKeyValueBackend {
public:
    // The counter belongs to the caller and is written through the pointer, so it has to outlive
    // this backend. The fixture keeps that rule by swapping the backend out in TearDown before its
    // own members go away.
    CountingFileBackend(const std::string& path, int* saves)
        : FileKeyValueBackend(path), saves_(saves) {}
    // The count goes up before the write is tried, so it counts the flushes asked for, whether or
    // not the file could be written.
    bool save(const Values& values) override {
        ++*saves_;
        return FileKeyValueBackend::save(values);
    }

private:
    int* saves_;
};

class PlayerDataTest : public ::testing::Test {
protected:
    // The settings folder is only named here, not created, so a test that writes no file launches
    // with neither folder nor file. The sink keeps messages of Warning level and above, which lets
    // the tests prove both that a load was quiet and that it complained.
    void SetUp() override {
        ASSERT_FALSE(scratch_.path().empty());
        dir_ = scratch_.path();
        path_ = dir_ + "/juicestorm/settings.txt";
        previousSink_ = engine::setLogSink([this](engine::LogLevel level, const std::string& s) {
            if (level >= engine::LogLevel::Warning) warnings_.push_back(s);
        });
    }
    // Both the backend and the log sink point into this fixture: one at saves_, the other through
    // the captured this. They must be replaced here, while the fixture still exists.
    void TearDown() override {
        // Later tests in this binary get the in-memory store back.
        AAAUserDefaultManager::reloadForTests(std::make_unique<engine::MemoryKeyValueBackend>());
        engine::setLogSink(previousSink_);
    }

    // The stream is a temporary that closes at the end of its statement, so the text has been
    // handed to the file before a launch reads it.
    void writeStore(const Values& values) {
        fs::create_directories(fs::path(path_).parent_path());
        std::ofstream(path_, std::ios::binary) << engine::formatStoreText(values);
    }
    // A launch: a new file backend on the same file, and the store reloaded from it.
    AAAUserDefaultManager* launch() {
        // The count is cleared before the reload, so a flush made by loading would be counted too.
        // It also means that saves_ must be read before the next launch.
        saves_ = 0;
        return AAAUserDefaultManager::reloadForTests(
            std::make_unique<CountingFileBackend>(path_, &saves_));
    }
    // This reads the file itself and not the store's memory, so a value that was set but not
    // flushed does not show up. A missing file gives an empty text to the parser.
    Values onDisk() const {
        std::ifstream in(path_, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return engine::parseStoreText(text.data(), text.size()).values;
    }

    // Declared first, the scratch folder is destroyed last of these members.
    jstest::ScratchDir scratch_{"js-player"};
    std::string dir_, path_;
    int saves_ = 0;
    std::vector<std::string> warnings_;
    engine::LogSink previousSink_;
};

// One row of the table. The act runs on the first launch and the check on the second, so what the
// check sees has been through the file. The after list is a subset: a key on disk that it does not
// name is not reported.
struct StoreCase {
    const char* name;
    Values before;                                      // the file at launch
    std::function<void(AAAUserDefaultManager*)> act;    // what the game does
    int flushes;                                        // flushes the actions make
    Values after;                                       // keys that must then be on disk
    std::function<void(AAAUserDefaultManager*)> check;  // after a second launch
};

TEST_F(PlayerDataTest, OperationsAsTheNextLaunchSeesThem) {
    auto nothing = [](AAAUserDefaultManager*) {};
    const std::vector<StoreCase> cases = {
        {"fresh install",
         {},
         nothing,
         0,
         {},
         [](AAAUserDefaultManager* m) {
             // With no file to read, these are the store's built-in defaults. Level 1 is open from
             // the start, while stars and scores that were not stored read as 0.
             EXPECT_TRUE(m->soundEnabled);
             EXPECT_TRUE(m->musicEnabled);
             EXPECT_EQ(m->unlockedLevel, 1);
             EXPECT_EQ(m->playingMusic, 0);
             EXPECT_EQ(m->themeInitLevel, -1);
             EXPECT_EQ(m->currentTheme, 0);
             EXPECT_EQ(m->getStarsNumber(1, 1), 0);
             EXPECT_EQ(m->getBestScore(1, 1), 0);
         }},
        {"stored unlocked level 0 reads as 1",
         {{"fdsafwefa1", I(0)}},
         nothing,
         0,
         {{"fdsafwefa1", I(0)}},
         [](AAAUserDefaultManager* m) { EXPECT_EQ(m->unlockedLevel, 1); }},
        {"stored unlocked level -5 reads as 1",
         {{"fdsafwefa1", I(-5)}},
         nothing,
         0,
         {},
         [](AAAUserDefaultManager* m) { EXPECT_EQ(m->unlockedLevel, 1); }},
        {"unlocking a lower level writes nothing",
         {{"fdsafwefa1", I(7)}},
         [](AAAUserDefaultManager* m) {
             // Neither 5 nor the equal 7 exceeds the stored 7, so both calls leave the value alone
             // and the row expects 0 flushes.
             m->setLevelUnlocked(5);
             m->setLevelUnlocked(7);
             EXPECT_EQ(m->unlockedLevel, 7);
         },
         0,
         {{"fdsafwefa1", I(7)}},
         [](AAAUserDefaultManager* m) { EXPECT_EQ(m->unlockedLevel, 7); }},
        {"unlocking a higher level stores it",
         {{"fdsafwefa1", I(7)}},
         [](AAAUserDefaultManager* m) { m->setLevelUnlocked(8); },
         1,
         {{"fdsafwefa1", I(8)}},
         [](AAAUserDefaultManager* m) { EXPECT_EQ(m->unlockedLevel, 8); }},
        {"winning the last level unlocks 41",
         {{"fdsafwefa1", I(40)}},
         [](AAAUserDefaultManager* m) { m->setLevelUnlocked(41); },
         1,
         {{"fdsafwefa1", I(41)}},
         [](AAAUserDefaultManager* m) { EXPECT_EQ(m->unlockedLevel, 41); }},
        {"an equal best score writes nothing",
         {{"ts_1_ls_3", I(120)}},
         [](AAAUserDefaultManager* m) { m->saveBestScore(1, 3, 120); },
         0,
         {{"ts_1_ls_3", I(120)}},
         [](AAAUserDefaultManager* m) { EXPECT_EQ(m->getBestScore(1, 3), 120); }},
        {"a lower best score writes nothing",
         {{"ts_1_ls_3", I(120)}},
         [](AAAUserDefaultManager* m) { m->saveBestScore(1, 3, 50); },
         0,
         {{"ts_1_ls_3", I(120)}},
         [](AAAUserDefaultManager* m) { EXPECT_EQ(m->getBestScore(1, 3), 120); }},
        {"a higher best score is stored",
         {{"ts_1_ls_3", I(120)}},
         [](AAAUserDefaultManager* m) { m->saveBestScore(1, 3, 121); },
         1,
         {{"ts_1_ls_3", I(121)}},
         [](AAAUserDefaultManager* m) { EXPECT_EQ(m->getBestScore(1, 3), 121); }},
        {"a first score is stored",
         {},
         [](AAAUserDefaultManager* m) { m->saveBestScore(2, 13, 1); },
         1,
         {{"ts_2_ls_13", I(1)}},
         [](AAAUserDefaultManager* m) { EXPECT_EQ(m->getBestScore(2, 13), 1); }},
        {"a worse replay keeps the stars (the mended rule)",
         {{"t_1_l_3", I(3)}},
         [](AAAUserDefaultManager* m) {
             // One star is worse than the stored three and three is merely equal, so neither call
             // may flush.
             m->saveStarsNumber(1, 3, 1);
             m->saveStarsNumber(1, 3, 3);
         },
         0,
         {{"t_1_l_3", I(3)}},
         [](AAAUserDefaultManager* m) { EXPECT_EQ(m->getStarsNumber(1, 3), 3); }},
        {"a better replay raises the stars",
         {{"t_1_l_3", I(1)}},
         [](AAAUserDefaultManager* m) { m->saveStarsNumber(1, 3, 2); },
         1,
         {{"t_1_l_3", I(2)}},
         [](AAAUserDefaultManager* m) { EXPECT_EQ(m->getStarsNumber(1, 3), 2); }},
        {"per-level keys are theme then level, in plain decimal",
         {{"t_2_l_13", I(2)}, {"ts_2_ls_13", I(77)}, {"t_1_l_13", I(1)}},
         [](AAAUserDefaultManager* m) {
             // Theme 2 and level 13 make the key t_2_l_13 for stars and ts_2_ls_13 for the score.
             // The file also holds t_1_l_13, so a lookup that ignored the theme argument would
             // fail one of these lines.
             EXPECT_EQ(m->getStarsNumber(2, 13), 2);
             EXPECT_EQ(m->getBestScore(2, 13), 77);
             EXPECT_EQ(m->getStarsNumber(1, 13), 1);  // the theme is the caller's, not derived
             EXPECT_EQ(m->getStarsNumber(2, 14), 0);
             // Nothing is stored for this level, so 3 beats the default 0 and makes the one flush.
             // The row then looks for t_2_l_13 as well, to show that the flush kept the older
             // keys.
             m->saveStarsNumber(4, 40, 3);
         },
         1,
         {{"t_4_l_40", I(3)}, {"t_2_l_13", I(2)}},
         [](AAAUserDefaultManager* m) { EXPECT_EQ(m->getStarsNumber(4, 40), 3); }},
        {"a sound press writes both switches",
         {},
         [](AAAUserDefaultManager* m) { m->saveSoundSetting(false, true); },
         1,
         {{"eweqq", B(false)}, {"fewwfw", B(true)}},
         [](AAAUserDefaultManager* m) {
             // The key eweqq holds the sound switch and fewwfw the music switch. Swapping them
             // would turn these two results round.
             EXPECT_FALSE(m->soundEnabled);
             EXPECT_TRUE(m->musicEnabled);
         }},
        {"a music press writes both switches too",
         {{"eweqq", B(false)}, {"fewwfw", B(true)}},
         [](AAAUserDefaultManager* m) { m->saveSoundSetting(m->soundEnabled, false); },
         1,
         {{"eweqq", B(false)}, {"fewwfw", B(false)}},
         [](AAAUserDefaultManager* m) {
             EXPECT_FALSE(m->soundEnabled);
             EXPECT_FALSE(m->musicEnabled);
         }},
        {"wrong-typed keys read as their defaults and are kept",
         {{"eweqq", I(0)}, {"fewwfw", I(0)}, {"fdsafwefa1", B(true)}, {"t_1_l_1", B(true)}},
         [](AAAUserDefaultManager* m) {
             // The stored numbers are chosen to expose a read that ignores the kind. An int 0
             // taken as a bool would turn sound and music off, and the bool under t_1_l_1 would
             // count as one star instead of 0.
             EXPECT_TRUE(m->soundEnabled);
             EXPECT_TRUE(m->musicEnabled);
             EXPECT_EQ(m->unlockedLevel, 1);
             EXPECT_EQ(m->getStarsNumber(1, 1), 0);
             // This save forces a flush while the wrong-typed keys are loaded. They must come back
             // with their original kind and value, not be dropped or replaced by the defaults.
             m->saveBestScore(1, 1, 5);
         },
         1,
         {{"eweqq", I(0)}, {"fdsafwefa1", B(true)}, {"ts_1_ls_1", I(5)}},
         [](AAAUserDefaultManager* m) { EXPECT_TRUE(m->soundEnabled); }},
        {"keys the game does not know survive a flush",
         {{"someday", I(42)}, {"x y%z", B(true)}},
         [](AAAUserDefaultManager* m) { m->setLevelUnlocked(2); },
         1,
         {{"someday", I(42)}, {"x y%z", B(true)}, {"fdsafwefa1", I(2)}},
         [](AAAUserDefaultManager* m) { EXPECT_EQ(m->unlockedLevel, 2); }},
    };
    for (const StoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ignored;
        // Each row starts without the folder, so no file from the row before can leak in. The
        // error_code form reports a failure through its argument instead of throwing.
        fs::remove_all(dir_ + "/juicestorm", ignored);
        // An empty list means no file at all. Writing an empty file would be a different case,
        // because the store treats that as damage and warns about it.
        if (!c.before.empty()) writeStore(c.before);
        c.act(launch());
        // This has to come before the second launch, which sets the count back to 0.
        EXPECT_EQ(saves_, c.flushes);
        const Values disk = onDisk();
        for (const auto& want : c.after) {
            auto it = disk.find(want.first);
            // A missing key ends the whole test, since the next lines would otherwise dereference
            // the end iterator. The rows after it are then not run.
            ASSERT_NE(it, disk.end()) << want.first << " is not on disk";
            EXPECT_EQ(it->second.kind, want.second.kind) << want.first;
            EXPECT_EQ(it->second.value, want.second.value) << want.first;
        }
        AAAUserDefaultManager* next = launch();
        // A reload must leave the shared accessor returning the same manager that the reload
        // returned, because game code reaches the store through that accessor.
        EXPECT_EQ(next, AAAUserDefaultManager::sharedAAAUserDefaultManager());
        c.check(next);
        // Warnings are not cleared between rows, so one warning fails its own row and those after
        // it. The call to front runs only on failure, when the list is known not to be empty.
        EXPECT_TRUE(warnings_.empty()) << warnings_.front();
    }
}

TEST_F(PlayerDataTest, NavigationStateIsNotPersisted) {
    AAAUserDefaultManager* m = launch();
    m->currentTheme = 3;
    m->playingMusic = 4;
    m->themeInitLevel = 12;
    // The save is asked for after the three fields are set, so a save that included them would
    // bring 3, 4 and 12 back after the reload.
    m->saveSoundSetting(true, true);
    m = launch();
    EXPECT_EQ(m->currentTheme, 0);
    EXPECT_EQ(m->playingMusic, 0);
    EXPECT_EQ(m->themeInitLevel, -1);
}

TEST_F(PlayerDataTest, ADamagedFileGivesDefaultsForWhatCannotBeReadAndIsKeptAside) {
    const std::string good =
        engine::formatStoreText({{"eweqq", B(false)}, {"fdsafwefa1", I(9)}, {"t_1_l_2", I(3)}});
    // The two expected values show how much of the text was still readable: false and 9 come from
    // the file, true and 1 are the defaults.
    struct Damage {
        const char* name;
        std::string text;
        bool soundEnabled;
        int32_t unlockedLevel;
    };
    // The truncated text keeps the whole eweqq line, so sound reads false, but loses the level,
    // which falls back to 1. In the checksum case the three value lines are intact and only the
    // end line is replaced, so the stored 9 is still used although the file counts as damaged.
    const std::vector<Damage> cases = {
        {"garbage",
         "\x7f"
         "ELF\x02\x01 not a settings file",
         true, 1},
        {"empty", "", true, 1},
        // Lines are sorted: eweqq, fdsafwefa1, t_1_l_2. The cut falls inside the second line.
        {"truncated", good.substr(0, good.find("fdsafwefa1") - 2), false, 1},
        {"checksum", good.substr(0, good.find("end ")) + "end 3 00000000\n", false, 9},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ignored;
        fs::remove_all(dir_ + "/juicestorm", ignored);
        fs::create_directories(dir_ + "/juicestorm");
        std::ofstream(path_, std::ios::binary) << c.text;
        warnings_.clear();
        AAAUserDefaultManager* m = launch();
        EXPECT_EQ(m->soundEnabled, c.soundEnabled);
        EXPECT_TRUE(m->musicEnabled);
        EXPECT_EQ(m->unlockedLevel, c.unlockedLevel);
        // The size is asserted because the next line indexes the first warning. Clearing the list
        // before each launch makes this count belong to one case.
        ASSERT_EQ(warnings_.size(), 1u);
        EXPECT_NE(warnings_[0].find(path_), std::string::npos) << warnings_[0];
        // Kept aside byte for byte; the game goes on and its next flush makes a sound file.
        std::ifstream kept(path_ + ".damaged-1", std::ios::binary);
        std::string keptText((std::istreambuf_iterator<char>(kept)),
                             std::istreambuf_iterator<char>());
        // The suffix is -1 in each case because the folder, with earlier kept copies, is removed
        // at the top of the loop.
        EXPECT_EQ(keptText, c.text);
        // One more than the level just read is higher, so the call must store it: 2 after a
        // fallback to 1, or 10 after the 9 that survived.
        m->setLevelUnlocked(c.unlockedLevel + 1);
        m = launch();
        EXPECT_EQ(m->unlockedLevel, c.unlockedLevel + 1);
        // The count is still 1 after a second launch, which shows that the rewritten file loaded
        // without a new warning.
        EXPECT_EQ(warnings_.size(), 1u);
    }
}

}  // namespace
