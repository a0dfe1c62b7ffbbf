// The level-won and level-failed screens opened as the end of a level opens them, on a settings
// file in the scratch folder: what each result leaves in the store is checked after a reload from
// disk, as the next launch reads it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Screens.h"
#include "data/LevelTable.h"
#include "engine/director.h"
#include "engine/host/file_store.h"
#include "engine/host_calls.h"
#include "engine/key_value_store.h"
#include "engine/keypad.h"
#include "engine/particle_system.h"
#include "engine/transition.h"
#include "game_fixture.h"
#include "gameplay/LayerGamePlay.h"
#include "menus/LayerLevelSelect.h"
#include "menus/LayerThemeSelect.h"
#include "menus/LayerWelcome.h"
#include "results/LayerLevelFailed.h"
#include "results/LayerLevelWin.h"
#include "services/AAAUserDefaultManager.h"
#include "services/GameSound.h"
#include "support/layer_gameplay_test_access.h"
#include "widgets/AAANumber.h"
#include "widgets/FruitButton.h"
#include "widgets/SoundToggles.h"

using engine::Vec2;

namespace {

using Progress = std::map<std::string, int>;

// Walks the tree depth first, taking a child before its own children, and goes on below a sprite
// that matched. The root itself is not tested. Results are appended in child order, which the star
// test relies on when it pairs sprites with places.
void collectSprites(engine::Node* node, const std::string& frame,
                    std::vector<engine::Sprite*>& out) {
    for (engine::Node* child : node->getChildren()) {
        auto* sprite = dynamic_cast<engine::Sprite*>(child);
        if (sprite && sprite->getFrameName() == frame) out.push_back(sprite);
        collectSprites(child, frame, out);
    }
}

class ResultScreenTest : public jstest::GameTest {
protected:
    // The base set-up runs first because the store path is built from assetDir_. Host requests are
    // drained last, so a test that reads them sees just those made after this point.
    void SetUp() override {
        GameTest::SetUp();
        addMenuAssets();  // the result screens lead to the menus
        storePath_ = assetDir_ + "/juicestorm.store";
        relaunch();
        engine::nativeHostStandIn().takeRequests();
    }
    // The file backend is let go before the base class takes its own fixture down.
    void TearDown() override {
        AAAUserDefaultManager::reloadForTests(std::make_unique<engine::MemoryKeyValueBackend>());
        GameTest::TearDown();
    }

    // A new launch on the same settings file.
    AAAUserDefaultManager* relaunch() {
        return AAAUserDefaultManager::reloadForTests(
            std::make_unique<engine::FileKeyValueBackend>(storePath_));
    }
    // A new launch on an empty settings file.
    AAAUserDefaultManager* freshStore() {
        // The in-memory backend takes over first, so the store is not attached to the file while
        // it is deleted. If there is no file, remove merely returns an error code, which is
        // ignored.
        AAAUserDefaultManager::reloadForTests(std::make_unique<engine::MemoryKeyValueBackend>());
        std::remove(storePath_.c_str());
        return relaunch();
    }
    // The progress keys as the next launch reads them (the sound switches left out).
    Progress progressOnDisk() {
        // The reload drops what was set in memory but not stored, such as currentTheme. Callers
        // therefore check that field before calling this, or set it afterwards.
        relaunch();
        Progress out;
        for (const auto& [key, value] : engine::UserDefault::getInstance().values()) {
            if (key != "eweqq" && key != "fewwfw") out[key] = value.value;
        }
        return out;
    }
    AAAUserDefaultManager* store() { return AAAUserDefaultManager::sharedAAAUserDefaultManager(); }

    // Runs until `t` seconds after the result screen was opened.
    void until(double t) {
        // Times are absolute, counted from the opening at 60 frames a second. For example,
        // until(1.45) aims at frame 87 and, right after openWon, runs 86 more. Rounding guards
        // against a product just below a whole number. Times must not go backwards within one
        // screen, or the difference turns negative.
        const int target = static_cast<int>(std::lround(t * 60));
        frames(target - framesSinceOpen_);
        framesSinceOpen_ = target;
    }
    template <class Screen>
    Screen* shown() const {
        // Looks at the first child of the current scene and gives null when there is no scene, no
        // child, or a layer of another type. Callers can thus use it to ask which screen is
        // showing.
        engine::Scene* scene = engine::Director::getInstance()->getCurrentScene();
        if (!scene || scene->getChildren().empty()) return nullptr;
        return dynamic_cast<Screen*>(scene->getChildren().front());
    }
    LayerLevelWin* openWon(int score, int stars, int theme, int level) {
        // Levels count from 1 and the target table from 0, hence level - 1. A level of 0 would
        // index before the table.
        openWonScreen(score, stars, theme, level, kLevelTargetScore[level - 1]);
        frames(1);  // the director swaps the scene in on the next frame
        // The frame that swaps the scene in counts as the screen's first, so later calls to until
        // start from 1 and not 0.
        framesSinceOpen_ = 1;
        return shown<LayerLevelWin>();
    }
    LayerLevelFailed* openFailed(int score, int theme, int level) {
        openFailedScreen(score, 1, theme, level, kLevelTargetScore[level - 1]);
        frames(1);
        framesSinceOpen_ = 1;
        return shown<LayerLevelFailed>();
    }
    // A tap on a fruit button's ring.
    void press(engine::Node* ring) {
        // A null ring fails the test but returns only from this helper, so the caller carries on.
        // The assert form also requires the helper to return void.
        ASSERT_NE(ring, nullptr);
        // The ring's position is relative to its parent, while touches are given in world
        // coordinates. Converting it on each press also follows a ring that has moved.
        const Vec2 at = ring->getParent()->convertToWorldSpace(ring->getPosition());
        platform_->touchDown(at.x, at.y);
        frames(1);
        platform_->touchUp(at.x, at.y);
        frames(1);
        // A press costs two frames, one after each half of the touch. Adding them keeps until on
        // absolute time; tests that call frames directly must add their own frames or not use
        // until afterwards.
        framesSinceOpen_ += 2;
    }
    std::vector<engine::Sprite*> sprites(engine::Node* root, const std::string& frame) {
        std::vector<engine::Sprite*> out;
        collectSprites(root, frame, out);
        return out;
    }
    // The count carries on through the cases of a looping test, so such tests take a count
    // beforehand and compare the difference.
    int effects(const std::string& file) const { return countAudio("effect", file); }

    std::string storePath_;
    // Frames run since the current result screen was opened, kept up by until and press and set
    // again by the open helpers.
    int framesSinceOpen_ = 0;
};

// ------------------------------------------------------------------ recording a win

struct WinCase {
    const char* name;
    // The theme before is what currentTheme holds when the screen opens. It can differ from the
    // theme of the level played, as when level 3 is replayed while theme 2 is current.
    int unlockedBefore, themeBefore;
    int starsBefore, bestBefore;  // stored for the level under its own theme; 0: none
    int score, stars, theme, level;
    // The full set of progress keys expected on disk, compared as a whole, so a record filed under
    // the wrong theme fails as an extra key.
    Progress after;
    int themeAfter;
    bool badge;
};

// The values are positional, in the order of the struct. In the first row, level 9 is won with 9
// open and theme 1 current: level 10 opens, the current theme becomes 2, but stars and score stay
// under theme 1. In the last row, winning level 2 leaves 10 open, yet the theme still switches.
const WinCase kWinCases[] = {
    {"first win of level 9 opens theme 2, records stay under theme 1",
     9,
     1,
     0,
     0,
     50,
     2,
     1,
     9,
     {{"fdsafwefa1", 10}, {"t_1_l_9", 2}, {"ts_1_ls_9", 50}},
     2,
     true},
    {"first win of level 39 wraps the theme select round to theme 1",
     39,
     4,
     0,
     0,
     70,
     3,
     4,
     39,
     {{"fdsafwefa1", 40}, {"t_4_l_39", 3}, {"ts_4_ls_39", 70}},
     1,
     true},
    {"the last level unlocks 41 and leaves the theme",
     40,
     4,
     0,
     0,
     90,
     1,
     4,
     40,
     {{"fdsafwefa1", 41}, {"t_4_l_40", 1}, {"ts_4_ls_40", 90}},
     4,
     true},
    {"a score equal to the best shows no badge",
     12,
     2,
     2,
     80,
     80,
     2,
     1,
     5,
     {{"fdsafwefa1", 12}, {"t_1_l_5", 2}, {"ts_1_ls_5", 80}},
     2,
     false},
    {"a replay of level 3 while theme 2 is current files under theme 1",
     15,
     2,
     3,
     40,
     60,
     1,
     1,
     3,
     {{"fdsafwefa1", 15}, {"t_1_l_3", 3}, {"ts_1_ls_3", 60}},
     2,
     true},
    {"any win while level 10 is the highest open switches to theme 2",
     10,
     1,
     0,
     0,
     30,
     1,
     1,
     2,
     {{"fdsafwefa1", 10}, {"t_1_l_2", 1}, {"ts_1_ls_2", 30}},
     2,
     true},
};

TEST_F(ResultScreenTest, AWinIsRecordedUnderTheLevelsOwnThemeAndTheBadgeFollowsTheRecord) {
    for (const WinCase& c : kWinCases) {
        SCOPED_TRACE(c.name);
        AAAUserDefaultManager* s = freshStore();
        s->setLevelUnlocked(c.unlockedBefore);
        // The earlier records are seeded under the theme derived from the level, not the current
        // one, so they sit where the win must find them.
        const int levelTheme = themeOfLevel(c.level);
        // A zero is skipped, which leaves the key absent, as for a level not yet won.
        if (c.starsBefore) s->saveStarsNumber(levelTheme, c.level, c.starsBefore);
        if (c.bestBefore) s->saveBestScore(levelTheme, c.level, c.bestBefore);
        s->currentTheme = c.themeBefore;

        const int recordSounds = effects("sounds/winnewrecordsnd.mp3");
        LayerLevelWin* won = openWon(c.score, c.stars, c.theme, c.level);
        ASSERT_NE(won, nullptr);
        // This must be checked before progressOnDisk, whose reload puts currentTheme back to its
        // default.
        EXPECT_EQ(s->currentTheme, c.themeAfter);
        // The screen has to remember the best score from before this win. Once the new score is
        // stored, the store can no longer tell whether the record was beaten.
        EXPECT_EQ(won->previousBest, c.bestBefore);

        // The two times bracket the moment the badge appears, at about 2.5 seconds: nothing at
        // 2.4, both sprites at 2.6. A score equal to the best must still show none.
        until(2.4);
        EXPECT_TRUE(sprites(won, "ktnewrecordbg2.png").empty());
        until(2.6);
        EXPECT_EQ(sprites(won, "ktnewrecordbg2.png").size(), c.badge ? 1u : 0u);
        EXPECT_EQ(sprites(won, "ktnewrecordbg1.png").size(), c.badge ? 1u : 0u);
        until(3.05);
        // The record sound comes later than the badge, between 3.05 and 3.2 seconds, so at this
        // point the count must not have moved even in a row with a badge.
        EXPECT_EQ(effects("sounds/winnewrecordsnd.mp3"), recordSounds);
        until(3.2);
        EXPECT_EQ(effects("sounds/winnewrecordsnd.mp3"), recordSounds + (c.badge ? 1 : 0));

        EXPECT_EQ(progressOnDisk(), c.after);
    }
}

TEST_F(ResultScreenTest, FewerStarsThanStoredKeepTheBetterCount) {
    store()->saveStarsNumber(1, 4, 3);
    openWon(60, 1, 1, 4);
    until(0.5);
    // Looking the key up with at makes a missing record an error, where the index operator would
    // quietly insert 0.
    EXPECT_EQ(progressOnDisk().at("t_1_l_4"), 3);
}

// ------------------------------------------------------------------ the celebration

TEST_F(ResultScreenTest, TheStarsFallOneByOneWithASoundForEachLandingAfterTheFirst) {
    // Resting places from left to right. They are matched by index with the sprites found, so the
    // stars must be added to the screen in this order.
    const Vec2 places[3] = {{544, 403}, {646, 423}, {748, 402}};
    struct Case {
        int stars;
        int sounds[3];  // winstar1, winstar2, winstar3
    };
    // The sounds do not simply equal the stars: two stars play just winstar1, as one star does,
    // while three stars play each of the three files once.
    const Case cases[] = {{0, {0, 0, 0}}, {1, {1, 0, 0}}, {2, {1, 0, 0}}, {3, {1, 1, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stars);
        const int before[3] = {effects("sounds/winstar1.mp3"), effects("sounds/winstar2.mp3"),
                               effects("sounds/winstar3.mp3")};
        LayerLevelWin* won = openWon(40, c.stars, 1, 6);
        until(3.0);
        const std::vector<engine::Sprite*> stars = sprites(won, "ktsstar.png");
        // The size is asserted because the loop below indexes the sprites by the expected number
        // of stars.
        ASSERT_EQ(stars.size(), static_cast<std::size_t>(c.stars));
        for (int i = 0; i < c.stars; ++i) {
            EXPECT_TRUE(jstest::near(stars[static_cast<std::size_t>(i)]->getPosition(), places[i]));
            EXPECT_FLOAT_EQ(stars[static_cast<std::size_t>(i)]->getScale(), 1.0f);
        }
        EXPECT_EQ(effects("sounds/winstar1.mp3") - before[0], c.sounds[0]);
        EXPECT_EQ(effects("sounds/winstar2.mp3") - before[1], c.sounds[1]);
        EXPECT_EQ(effects("sounds/winstar3.mp3") - before[2], c.sounds[2]);
    }
}

TEST_F(ResultScreenTest, TheWonScreenCountsTheScoreUpAndAsksForTheBannerAndTheOfferWall) {
    LayerLevelWin* won = openWon(123, 2, 1, 6);
    EXPECT_EQ(effects("sounds/gamewin.mp3"), 1);
    until(1.45);
    EXPECT_EQ(won->scoreDisplay, nullptr);
    EXPECT_EQ(won->menuButton.ring, nullptr);
    until(1.55);
    ASSERT_NE(won->scoreDisplay, nullptr);
    EXPECT_LT(won->scoreDisplay->getShownNumber(), 123);
    EXPECT_EQ(effects("sounds/countsnd.mp3"), 1);
    until(3.0);
    EXPECT_EQ(won->scoreDisplay->getShownNumber(), 123);

    std::vector<std::string> methods;
    for (const auto& r : engine::nativeHostStandIn().takeRequests())
        methods.push_back(r.method);
    EXPECT_EQ(methods, (std::vector<std::string>{"CPP_showBanner", "CPP_showOfferWall"}));
}

// ------------------------------------------------------------------ where the buttons lead

struct LeadCase {
    const char* name;
    bool won;
    int theme, level;
    // The index into the rings array of the test, which is filled in this same order for both
    // screens.
    int button;  // 0 menu, 1 next or more, 2 retry
    std::string scene;
    // The welcome screen has no theme to compare, so its rows hold 0 and the value is not looked
    // at.
    int sceneTheme;  // the theme the next screen shows
    bool backwards;
};

// Next leads to the following theme after levels 10, 20 and 30. Level 40 ends theme 4 and has no
// theme after it, so it goes back to the level list, just as a level in the middle of a theme
// does. Only the retry rows turn the page forwards.
const LeadCase kLeadCases[] = {
    {"next after 10 opens theme 2", true, 1, 10, 1, "LayerThemeSelect", 2, true},
    {"next after 20 opens theme 3", true, 2, 20, 1, "LayerThemeSelect", 3, true},
    {"next after 30 opens theme 4", true, 3, 30, 1, "LayerThemeSelect", 4, true},
    {"next after 40 goes back to the attempt's levels", true, 4, 40, 1, "LayerLevelSelect", 4,
     true},
    {"next after 5 goes back to the attempt's levels", true, 1, 5, 1, "LayerLevelSelect", 1, true},
    {"won menu goes to the welcome screen", true, 1, 5, 0, "LayerWelcome", 0, true},
    {"won retry plays the level again", true, 2, 12, 2, "LayerGamePlay", 2, false},
    {"failed menu goes to the welcome screen", false, 1, 5, 0, "LayerWelcome", 0, true},
    {"failed retry plays the level again", false, 3, 27, 2, "LayerGamePlay", 3, false},
};

TEST_F(ResultScreenTest, EachButtonCutsItsFruitAndLeadsOnASecondLater) {
    for (const LeadCase& c : kLeadCases) {
        SCOPED_TRACE(c.name);
        store()->currentTheme = c.theme;
        engine::Menu* rings[3] = {};
        if (c.won) {
            LayerLevelWin* won = openWon(100, 1, c.theme, c.level);
            until(1.6);
            rings[0] = won->menuButton.ring;
            rings[1] = won->nextButton.ring;
            rings[2] = won->retryButton.ring;
        } else {
            LayerLevelFailed* failed = openFailed(10, c.theme, c.level);
            until(1.1);  // the fade has ended
            rings[0] = failed->menuButton.ring;
            rings[1] = failed->moreButton.ring;
            rings[2] = failed->retryButton.ring;
        }
        engine::Scene* before = engine::Director::getInstance()->getRunningScene();
        press(rings[c.button]);
        frames(52);
        EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), before);
        frames(12);
        auto* turn = dynamic_cast<engine::TransitionPageTurn*>(
            engine::Director::getInstance()->getRunningScene());
        ASSERT_NE(turn, nullptr);
        EXPECT_FLOAT_EQ(turn->getDuration(), 0.8f);
        EXPECT_EQ(turn->isBackwards(), c.backwards);
        frames(60);
        engine::Scene* next = engine::Director::getInstance()->getRunningScene();
        ASSERT_FALSE(next->getChildren().empty());
        engine::Node* screen = next->getChildren().front();
        EXPECT_EQ(std::string(screen->typeName()), c.scene);
        if (auto* themes = dynamic_cast<LayerThemeSelect*>(screen)) {
            EXPECT_EQ(themes->page, c.sceneTheme);
        } else if (auto* levels = dynamic_cast<LayerLevelSelect*>(screen)) {
            EXPECT_EQ(levels->theme, c.sceneTheme);
        } else if (auto* play = dynamic_cast<LayerGamePlay*>(screen)) {
            EXPECT_EQ(inside(play).theme, c.sceneTheme);
            EXPECT_EQ(inside(play).level, c.level);
        }
    }
}

TEST_F(ResultScreenTest, MenuThenRetryWithinASecondRunsOnlyTheMenuPress) {
    LayerLevelWin* won = openWon(100, 1, 1, 5);
    until(1.6);
    press(won->menuButton.ring);
    until(2.1);
    press(won->retryButton.ring);
    EXPECT_TRUE(won->retryButton.fruit->isVisible());
    EXPECT_FALSE(won->menuButton.fruit->isVisible());
    until(4.0);
    EXPECT_EQ(effects("sounds/cutsound5.mp3"), 1);
    EXPECT_EQ(effects("sounds/cutsound6.mp3"), 0);
    EXPECT_NE(shown<LayerWelcome>(), nullptr);
}

TEST_F(ResultScreenTest, ASlicePressShowsTheRecipeOfItsButton) {
    for (bool sound : {true, false}) {
        SCOPED_TRACE(sound ? "sound on" : "sound off");
        store()->saveSoundSetting(sound, true);
        const int cuts = effects("sounds/cutsound5.mp3");
        LayerLevelWin* won = openWon(100, 1, 1, 5);
        until(1.6);
        const SliceRecipe& r = sliceRecipe(kSliceWonMenu);
        press(won->menuButton.ring);
        EXPECT_FALSE(won->menuButton.fruit->isVisible());
        EXPECT_EQ(effects("sounds/cutsound5.mp3") - cuts, sound ? 1 : 0);
        const std::vector<engine::Sprite*> a = sprites(won, r.a.image);
        const std::vector<engine::Sprite*> b = sprites(won, r.b.image);
        ASSERT_EQ(a.size(), 1u);
        ASSERT_EQ(b.size(), 1u);
        EXPECT_EQ(a[0]->getLocalZOrder(), 12);
        std::vector<engine::ParticleSystem*> bursts;
        for (engine::Node* child : won->getChildren()) {
            if (auto* p = dynamic_cast<engine::ParticleSystem*>(child);
                p && p->getLocalZOrder() == 111)
                bursts.push_back(p);
        }
        ASSERT_EQ(bursts.size(), 1u);
        EXPECT_TRUE(jstest::near(bursts[0]->getPosition(), r.centre));
        EXPECT_FLOAT_EQ(bursts[0]->getScale(), 1.5f);
        const std::vector<engine::Sprite*> splash = sprites(won, "green001.png");
        ASSERT_EQ(splash.size(), 1u);
        EXPECT_FLOAT_EQ(splash[0]->getScale(), 1.2f);
        EXPECT_EQ(splash[0]->getLocalZOrder(), 4);

        frames(33);  // the splash is on its sixth frame, n = 16
        EXPECT_EQ(splash[0]->getFrameName(), "green0016.png");
        frames(33);  // the halves have fallen and the follow-up has turned the page
        EXPECT_TRUE(jstest::near(a[0]->getPosition(), r.a.to));
        EXPECT_TRUE(jstest::near(b[0]->getPosition(), r.b.to));
        EXPECT_FLOAT_EQ(a[0]->getRotation(), r.a.spin);
        EXPECT_FLOAT_EQ(b[0]->getRotation(), r.b.spin);
        EXPECT_TRUE(jstest::near(won->menuButton.ring->getPosition(), r.hopTo));
        EXPECT_NE(dynamic_cast<engine::TransitionPageTurn*>(
                      engine::Director::getInstance()->getRunningScene()),
                  nullptr);
        frames(60);
    }
}

TEST(SliceSplash, TwentyFiveFramesAfterTheFixedZeros) {
    // The two zeros belong to the pattern and are not padding, so the names grow longer with the
    // number: 1 gives green001.png and 10 gives green0010.png. Index 24 gives 1 + 3 * 24 = 73.
    const std::vector<std::string> frames = sliceSplashFrames("green00%d.png");
    ASSERT_EQ(frames.size(), 25u);
    EXPECT_EQ(frames[0], "green001.png");
    EXPECT_EQ(frames[3], "green0010.png");
    EXPECT_EQ(frames[24], "green0073.png");
}

// ------------------------------------------------------------------ the failed screen

TEST_F(ResultScreenTest, AFailedAttemptStoresNothing) {
    // The stored best of 55 is lower than the failed attempt's 70, so a screen that saved its
    // score would change the file and be noticed.
    store()->setLevelUnlocked(8);
    store()->saveStarsNumber(1, 7, 2);
    store()->saveBestScore(1, 7, 55);
    const Progress before = progressOnDisk();
    // Set after progressOnDisk, because the reload in there would have put the theme back to its
    // default.
    store()->currentTheme = 1;

    LayerLevelFailed* failed = openFailed(70, 1, 7);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(effects("sounds/gamefailedsnd.mp3"), 1);
    // On this screen the score appears at about 0.4 seconds, much sooner than on the won screen.
    until(0.35);
    EXPECT_EQ(failed->scoreDisplay, nullptr);
    until(0.45);
    ASSERT_NE(failed->scoreDisplay, nullptr);
    EXPECT_EQ(effects("sounds/countsnd.mp3"), 1);
    until(2.0);
    EXPECT_EQ(failed->scoreDisplay->getShownNumber(), 70);
    EXPECT_EQ(store()->currentTheme, 1);
    EXPECT_EQ(progressOnDisk(), before);
}

TEST_F(ResultScreenTest, AfterABombTheFailedLayerLiesOverThePlayAndItsOverlayHoldsTheBackKey) {
    LayerGamePlay* play = openQuietLevel(1, 4);
    ASSERT_NE(play, nullptr);
    inside(play).gameState = kGameOver;
    layFailedOverPlay(play, 12, 0, 1, 4, inside(play).targetScore);
    framesSinceOpen_ = 0;
    LayerLevelFailed* failed = nullptr;
    for (engine::Node* child : play->getChildren()) {
        if (auto* f = dynamic_cast<LayerLevelFailed*>(child)) failed = f;
    }
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->getLocalZOrder(), 600);
    EXPECT_TRUE(jstest::near(failed->getPosition(), Vec2(0, 0)));
    EXPECT_TRUE(jstest::near(failed->getAnchorPoint(), Vec2(0, 0)));
    engine::KeypadDispatcher* keys = engine::Director::getInstance()->getKeypadDispatcher();
    ASSERT_TRUE(keys->isRegistered(play));

    until(0.7);
    press(failed->moreButton.ring);
    EXPECT_FALSE(failed->moreButton.fruit->isVisible());
    until(1.8);  // the follow-up has run: the overlay slides up, the button is back
    ASSERT_NE(failed->moreGames, nullptr);
    EXPECT_EQ(std::string(failed->moreGames->typeName()), "LayerMoreGames");
    EXPECT_EQ(failed->moreGames->getLocalZOrder(), 100000);
    EXPECT_TRUE(failed->moreButton.fruit->isVisible());
    EXPECT_FALSE(failed->buttonBusy);
    EXPECT_FALSE(keys->isRegistered(play));
    until(2.8);
    EXPECT_TRUE(jstest::near(failed->moreGames->getPosition(), Vec2(0, 0)));
    EXPECT_TRUE(jstest::near(failed->moreButton.ring->getPosition(), Vec2(640, 143)));

    // The back key reaches only the overlay, which clicks and asks the failed screen to close it;
    // the close clicks too.
    const int clicks = effects("sounds/btnsnd.mp3");
    platform_->key(engine::KeyCode::Back);
    frames(1);
    framesSinceOpen_ += 1;
    EXPECT_EQ(effects("sounds/btnsnd.mp3"), clicks + 2);
    EXPECT_FALSE(keys->isRegistered(play));
    until(3.5);
    EXPECT_EQ(failed->moreGames, nullptr);
    EXPECT_TRUE(keys->isRegistered(play));

    // A second more press opens it again, and a third, once its follow-up has run, closes it.
    // On screen the open list lies over the ring and takes the finger, so the third press is
    // the ring's own callback.
    press(failed->moreButton.ring);
    until(4.6);
    ASSERT_NE(failed->moreGames, nullptr);
    until(5.6);  // the ring is home again
    failed->moreAction(nullptr);
    frames(2);
    framesSinceOpen_ += 2;
    until(6.5);
    EXPECT_TRUE(jstest::near(failed->moreGames->getPosition(), Vec2(0, 0)));
    until(6.7);
    ASSERT_NE(failed->moreGames, nullptr);  // sliding away
    EXPECT_LT(failed->moreGames->getPositionY(), 0);
    until(7.3);
    EXPECT_EQ(failed->moreGames, nullptr);
    EXPECT_TRUE(keys->isRegistered(play));
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene()->getChildren().front(), play);
}

}  // namespace

// ------------------------------------------------------------------ the sound switches

namespace {

class SoundTogglesTest : public ResultScreenTest {
protected:
    // A menu screen's layer holding the switches, as the running scene.
    SoundToggles* openToggles(SoundToggles::Screen screen) {
        engine::Scene* scene = engine::Scene::create();
        engine::Layer* layer = engine::Layer::create();
        SoundToggles* toggles = SoundToggles::create(screen);
        layer->addChild(toggles, SoundToggles::kZ);
        scene->addChild(layer);
        engine::Director::getInstance()->replaceScene(scene);
        frames(1);
        return toggles;
    }
    // Reloads the store, so unsaved state such as playingMusic is lost and must be checked first.
    // A missing key reads as true here, so a false result proves that the value was stored, while
    // true alone does not.
    bool onDisk(const char* key) {
        relaunch();
        return engine::UserDefault::getInstance().getBoolForKey(key, true);
    }
};

TEST_F(SoundTogglesTest, TheShownButtonsFollowTheStoredSettings) {
    for (bool music : {true, false}) {
        for (bool sound : {true, false}) {
            // The setting is saved before the switches are created, since what is checked is the
            // state they show on opening.
            store()->saveSoundSetting(sound, music);
            SoundToggles* t = openToggles(SoundToggles::kMenuScreen);
            EXPECT_EQ(t->musicOnButton->isVisible(), music);
            EXPECT_EQ(t->musicOffButton->isVisible(), !music);
            EXPECT_EQ(t->soundOnButton->isVisible(), sound);
            EXPECT_EQ(t->soundOffButton->isVisible(), !sound);
        }
    }
}

TEST_F(SoundTogglesTest, MusicOffAndOnAgainRestartsTheMenuTrackAndIsStored) {
    for (SoundToggles::Screen screen : {SoundToggles::kMenuScreen, SoundToggles::kHelpScreen}) {
        SCOPED_TRACE(screen == SoundToggles::kMenuScreen ? "menu screen" : "help screen");
        store()->saveSoundSetting(true, true);
        store()->playingMusic = kTrackLevels11To20;
        SoundToggles* t = openToggles(screen);
        const int pauses = countAudio("pauseMusic", "");
        const int starts = countAudio("music", "sounds/mainsnd.mp3");
        const int clicks = effects("sounds/btnsnd.mp3");
        // On the menu screen a press leaves the menu track as the current one, while the help
        // screen leaves the track number as it found it, although the same music file is started
        // on both.
        const int leftAs = screen == SoundToggles::kMenuScreen ? kTrackMenu : kTrackLevels11To20;

        press(t->musicOnButton);
        EXPECT_EQ(countAudio("pauseMusic", ""), pauses + 1);
        EXPECT_EQ(store()->playingMusic, leftAs);
        EXPECT_FALSE(t->musicOnButton->isVisible());
        EXPECT_TRUE(t->musicOffButton->isVisible());
        // Put back before the second press, so that the check after it shows what turning music on
        // does, and not what the first press left behind.
        store()->playingMusic = kTrackLevels11To20;
        press(t->musicOffButton);
        EXPECT_EQ(countAudio("music", "sounds/mainsnd.mp3"), starts + 1);
        EXPECT_EQ(store()->playingMusic, leftAs);
        EXPECT_TRUE(t->musicOnButton->isVisible());
        // Sound is on throughout, so both music presses click: two in all.
        EXPECT_EQ(effects("sounds/btnsnd.mp3"), clicks + 2);
        EXPECT_TRUE(onDisk("fewwfw"));
        EXPECT_TRUE(onDisk("eweqq"));
    }
}

TEST_F(SoundTogglesTest, TurningSoundOffClicksAndTurningItOnDoesNot) {
    store()->saveSoundSetting(true, false);
    SoundToggles* t = openToggles(SoundToggles::kMenuScreen);
    const int clicks = effects("sounds/btnsnd.mp3");
    press(t->soundOnButton);
    // Switching sound off still gives its own click, while switching it on again below is silent,
    // so the count stays at one more than before.
    EXPECT_EQ(effects("sounds/btnsnd.mp3"), clicks + 1);
    EXPECT_FALSE(onDisk("eweqq"));
    // A sound press writes both switches, so the music setting of false has to be carried through
    // unchanged. The same is checked again after sound is turned back on.
    EXPECT_FALSE(onDisk("fewwfw"));
    EXPECT_TRUE(t->soundOffButton->isVisible());
    press(t->soundOffButton);
    EXPECT_EQ(effects("sounds/btnsnd.mp3"), clicks + 1);
    EXPECT_TRUE(onDisk("eweqq"));
    EXPECT_FALSE(onDisk("fewwfw"));
    EXPECT_TRUE(t->soundOnButton->isVisible());
}

}  // namespace
