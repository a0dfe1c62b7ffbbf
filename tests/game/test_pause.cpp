// The pause control: the menu opens, freezes the game once it has settled and resumes by the
// button, the back key and its resume button; restart and menu leave the level; the back key acts
// by the state of the level; music off leaves the music channel alone; on the desktop going to
// the background opens the pause menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameApplication.h"
#include "engine/director.h"
#include "engine/keypad.h"
#include "game_fixture.h"
#include "gameplay/ControlLayer.h"
#include "gameplay/LayerGamePlay.h"
#include "gameplay/PauseLayer.h"
#include "gameplay/RunningLevel.h"
#include "gameplay/SpriteFruit.h"
#include "services/AAAUserDefaultManager.h"
#include "support/layer_gameplay_test_access.h"

using engine::Vec2;

namespace {

// The class of the welcome screen's layer.
constexpr const char* kWelcomeScreen = "LayerWelcome";

const Vec2 kPauseButton(45, 45);
const Vec2 kResumeButton(960, 255);
const Vec2 kRestartButton(640, 190);
const Vec2 kMenuButton(320, 255);

class PauseTest : public jstest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        addMenuAssets();  // the pause menu leads to the title screen
    }
    LayerGamePlay* playLevel(int level) {
        LayerGamePlay* layer = openLevel(1, level);
        while (inside(layer).gameState != kGamePlaying)
            frames(1);
        return layer;
    }
    void tap(const Vec2& at) {
        platform_->touchDown(at.x, at.y);
        platform_->touchUp(at.x, at.y);
        frames(1);
    }
    void back() {
        platform_->key(engine::KeyCode::Back);
        frames(1);
    }
    bool paused() const { return engine::Director::getInstance()->isPaused(); }
    bool menuOpen() const { return inside(layer_).controlLayer->isPauseMenuOpen(); }
    int clicks() const { return countAudio("effect", "sounds/btnsnd.mp3"); }
    LayerGamePlay* runningGameplay() const {
        return findRunningLevel(engine::Director::getInstance()->getCurrentScene());
    }
    // The class of the screen the player is on or heading to.
    std::string currentScreen() const {
        engine::Scene* scene = engine::Director::getInstance()->getCurrentScene();
        if (!scene || scene->getChildren().empty()) return "";
        return scene->getChildren()[0]->typeName();
    }
};

TEST_F(PauseTest, TwoPressesWithinTheOpeningOpenOneMenuThatFreezesTheGameAfterItSettles) {
    LayerGamePlay* layer = playLevel(1);
    tap(kPauseButton);
    frames(10);
    tap(kPauseButton);
    EXPECT_EQ(clicks(), 2) << "two clicks";
    int menus = 0;
    for (engine::Node* child : inside(layer).controlLayer->getChildren())
        menus += child->getTag() == PAUSE_LAYER_TAG ? 1 : 0;
    EXPECT_EQ(menus, 1) << "one menu";
    EXPECT_NE(inside(layer).controlLayer->getChildByTag(PAUSE_BACKDROP_TAG), nullptr);
    EXPECT_FALSE(paused()) << "still opening";
    frames(40);  // 0.7 s after the first press
    EXPECT_TRUE(paused());
    const int timeLeft = inside(layer).timeLeft;
    frames(120);
    EXPECT_EQ(inside(layer).timeLeft, timeLeft) << "the clock is frozen";
    auto* menu =
        static_cast<PauseLayer*>(inside(layer).controlLayer->getChildByTag(PAUSE_LAYER_TAG));
    ASSERT_NE(menu->resumeRing, nullptr);
    EXPECT_EQ(menu->resumeRing->getPosition(), kResumeButton);
    EXPECT_EQ(menu->getScale(), 1.0f);

    tap(kPauseButton);  // the button resumes at once
    EXPECT_FALSE(paused());
    EXPECT_FALSE(menuOpen());
    EXPECT_EQ(inside(layer).controlLayer->getChildByTag(PAUSE_BACKDROP_TAG), nullptr);
    frames(61);
    EXPECT_EQ(inside(layer).timeLeft, timeLeft - 1) << "the clock goes on";
}

TEST_F(PauseTest, TheResumeButtonAndTheBackKeyResumeAndResumeBeforeTheFreezeCancelsIt) {
    LayerGamePlay* layer = playLevel(1);
    tap(kPauseButton);
    frames(60);
    ASSERT_TRUE(paused());
    const int before = clicks();
    tap(kResumeButton);
    EXPECT_EQ(clicks() - before, 2) << "the resume button clicks twice";
    EXPECT_FALSE(paused());
    EXPECT_EQ(inside(layer).controlLayer->getChildByTag(PAUSE_BACKDROP_TAG), nullptr);
    frames(1);
    EXPECT_FALSE(menuOpen()) << "the menu goes on the next frame";

    back();  // playing: the back key pauses
    EXPECT_TRUE(menuOpen());
    frames(60);
    ASSERT_TRUE(paused());
    back();  // paused: it resumes
    EXPECT_FALSE(paused());
    frames(1);
    EXPECT_FALSE(menuOpen());

    tap(kPauseButton);
    frames(32);  // the resume button is in place 0.5 s in, the freeze due at 0.7 s
    tap(kResumeButton);
    frames(60);
    EXPECT_FALSE(paused()) << "the freeze never comes";
    EXPECT_FALSE(menuOpen());
}

TEST_F(PauseTest, TheMenuButtonsTakeTapsAheadOfTheBackdropThatCoversTheScreen) {
    LayerGamePlay* layer = playLevel(1);
    tap(kPauseButton);
    frames(60);
    ASSERT_TRUE(paused());
    engine::Node* backdrop = inside(layer).controlLayer->getChildByTag(PAUSE_BACKDROP_TAG);
    ASSERT_NE(backdrop, nullptr);
    ASSERT_FALSE(backdrop->getChildren().empty());
    const engine::Node* sheet = backdrop->getChildren()[0];
    const engine::Size size = sheet->getContentSize();
    const Vec2 low = sheet->convertToWorldSpace(Vec2(0, 0));
    const Vec2 high = sheet->convertToWorldSpace(Vec2(size.width, size.height));
    EXPECT_TRUE(low.x <= 0 && low.y <= 0 && high.x >= 1280 && high.y >= 720)
        << "the backdrop spans " << low.x << "," << low.y << " to " << high.x << "," << high.y;

    tap(Vec2(640, 600));  // the backdrop: nothing happens
    EXPECT_TRUE(paused());
    EXPECT_TRUE(menuOpen());
    tap(kResumeButton);
    EXPECT_FALSE(paused()) << "the resume button is in front of the backdrop";
    frames(1);
    EXPECT_FALSE(menuOpen());
}

TEST_F(PauseTest, RestartStartsTheLevelTrackAgainAndMenuLeavesForTheWelcomeScreen) {
    AAAUserDefaultManager* store = AAAUserDefaultManager::sharedAAAUserDefaultManager();
    LayerGamePlay* layer = playLevel(1);
    const int tracks = countAudio("music", "sounds/pagebgsound1.mp3");
    tap(kPauseButton);
    frames(60);
    tap(kRestartButton);
    EXPECT_FALSE(paused());
    EXPECT_EQ(store->playingMusic, 2) << "the new scene started its track";
    EXPECT_EQ(countAudio("music", "sounds/pagebgsound1.mp3"), tracks + 1);
    LayerGamePlay* again = runningGameplay();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, layer);
    EXPECT_EQ(inside(again).level, 1);
    frames(60);

    layer_ = again;
    while (inside(again).gameState != kGamePlaying)
        frames(1);
    tap(kPauseButton);
    frames(60);
    tap(kMenuButton);
    EXPECT_FALSE(paused());
    EXPECT_EQ(currentScreen(), kWelcomeScreen);
}

TEST_F(PauseTest, TheBackKeyActsByTheStateOfTheLevel) {
    LayerGamePlay* layer = openLevel(1, 1);
    frames(60);
    back();  // the target card shows
    EXPECT_EQ(clicks(), 0);
    EXPECT_EQ(runningGameplay(), layer);
    while (inside(layer).gameState != kGamePlaying)
        frames(1);
    back();
    EXPECT_TRUE(menuOpen()) << "playing: it pauses";
    frames(60);
    back();
    frames(1);
    EXPECT_FALSE(menuOpen());

    inside(layer).timeLeft = 1;
    frames(61);
    ASSERT_EQ(inside(layer).gameState, kGameOver);
    const int before = clicks();
    tap(kPauseButton);
    EXPECT_EQ(clicks(), before) << "the pause button does nothing once the level is over";
    back();
    EXPECT_EQ(clicks(), before + 1);
    EXPECT_EQ(currentScreen(), kWelcomeScreen) << "over: to the welcome screen";
}

// A pause pressed in the last moments of a level: the level ends while the menu is still opening.
// The menu goes, the game never freezes, and the level's end plays out and leads on.
TEST_F(PauseTest, ALevelThatEndsWhileThePauseMenuOpensClosesTheMenuAndGoesOnToItsResult) {
    enum class End { ClockRunsOut, BombGoesOff };
    for (const End end : {End::ClockRunsOut, End::BombGoesOff}) {
        SCOPED_TRACE(end == End::ClockRunsOut ? "the clock runs out" : "a bomb goes off");
        LayerGamePlay* layer = playLevel(6);
        if (end == End::ClockRunsOut) {
            inside(layer).timeLeft = 2;
            while (inside(layer).timeLeft != 1)
                frames(1);
            frames(30);  // the last tick is half a second away
        } else {
            placeFruit(kFruitBomb, Vec2(640, 400));
            swipe(Vec2(560, 400), Vec2(720, 400));
            frames(90);  // the failed screen comes 2.06 s after the cut
        }
        const int resumes = countAudio("resumeMusic", "");
        back();  // the menu opens; it would freeze the game 0.7 s from now
        ASSERT_TRUE(menuOpen());
        frames(40);
        ASSERT_EQ(inside(layer).gameState, kGameOver);
        EXPECT_FALSE(menuOpen()) << "the menu went with the level";
        EXPECT_EQ(inside(layer).controlLayer->getChildByTag(PAUSE_BACKDROP_TAG), nullptr);
        EXPECT_EQ(countAudio("resumeMusic", "") - resumes, 1) << "the music plays on";
        frames(60);
        EXPECT_FALSE(paused()) << "the end of the level is not frozen";

        if (end == End::ClockRunsOut) {
            frames(120);
            EXPECT_NE(runningGameplay(), layer) << "on to the result screen";
            EXPECT_TRUE(currentScreen() == "LayerLevelWin" || currentScreen() == "LayerLevelFailed")
                << currentScreen();
        } else {
            back();  // the failed screen's back key leads to the title screen, which runs
            EXPECT_EQ(currentScreen(), kWelcomeScreen);
            EXPECT_FALSE(paused());
        }
        if (paused()) engine::Director::getInstance()->resume();  // the next level can start
    }
}

TEST_F(PauseTest, WithMusicOffNothingTouchesTheMusicChannel) {
    AAAUserDefaultManager::sharedAAAUserDefaultManager()->musicEnabled = false;
    playLevel(1);
    GameApplication app;
    for (bool desktop : {false, true}) {
        GameApplication::setPausesOnBackground(desktop);
        tap(kPauseButton);
        frames(60);
        tap(kPauseButton);
        back();
        frames(60);
        back();
        frames(2);
        app.applicationDidEnterBackground();
        app.applicationWillEnterForeground();
        frames(60);
        if (menuOpen()) tap(kPauseButton);
    }
    GameApplication::setPausesOnBackground(false);
    EXPECT_EQ(countAudio("pauseMusic", ""), 0);
    EXPECT_EQ(countAudio("resumeMusic", ""), 0);
    EXPECT_EQ(countAudio("music", ""), 0);
    EXPECT_GE(countAudio("stopAllEffects", ""), 2) << "the freeze stops the effects";
}

TEST_F(PauseTest, GoingToTheBackgroundOpensThePauseMenuOnlyWhereTheHostAsks) {
    for (bool desktop : {false, true}) {
        SCOPED_TRACE(desktop ? "desktop" : "android");
        LayerGamePlay* layer = playLevel(1);
        GameApplication app;
        GameApplication::setPausesOnBackground(desktop);
        const int pauses = countAudio("pauseMusic", "");
        const int resumes = countAudio("resumeMusic", "");
        const int timeLeft = inside(layer).timeLeft;
        app.applicationDidEnterBackground();
        frames(600);  // nothing runs while away
        EXPECT_EQ(inside(layer).timeLeft, timeLeft);
        app.applicationWillEnterForeground();
        EXPECT_EQ(menuOpen(), desktop);
        EXPECT_GE(countAudio("pauseMusic", ""), pauses + 1);
        EXPECT_EQ(countAudio("resumeMusic", "") - resumes, desktop ? 0 : 1)
            << "back to an open pause menu the music waits";
        frames(60);
        EXPECT_EQ(paused(), desktop);
        EXPECT_GE(inside(layer).timeLeft, timeLeft - 1)
            << "coming back never fast-forwards the clock";
        if (desktop) {
            tap(kPauseButton);
            EXPECT_FALSE(paused());
        }
        GameApplication::setPausesOnBackground(false);
    }
}

}  // namespace
