// The menu screens driven headless: the title screen with its exit and more-games overlays, the
// theme select, the level select and the help screen, through touches, keys and time.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "GameApplication.h"
#include "Screens.h"
#include "engine/director.h"
#include "engine/formats/image.h"
#include "engine/host_calls.h"
#include "engine/sprite_frame_cache.h"
#include "engine/texture.h"
#include "engine/texture_cache.h"
#include "engine/transition.h"
#include "game_fixture.h"
#include "gameplay/LayerGamePlay.h"
#include "juicestorm_config.h"
#include "menus/LayerHelp.h"
#include "menus/LayerLevelSelect.h"
#include "menus/LayerThemeSelect.h"
#include "menus/LayerWelcome.h"
#include "services/AAAUserDefaultManager.h"
#include "services/GameAssets.h"
#include "services/GameSound.h"
#include "support/encoders.h"
#include "support/layer_gameplay_test_access.h"
#include "support/log_expectations.h"
#include "widgets/SoundToggles.h"

using engine::Vec2;

namespace {

// Fixture for the menu tests. Each input helper runs frames itself, at sixty to the second, so the
// frame counts in the tests add up with those the helpers spend: two for a tap, three for a drag,
// one for a key.
class MenuTest : public jstest::GameTest {
protected:
    // The base set-up comes first because the steps after it use what it prepares. Level 1 as the
    // highest unlocked level is the starting point that tests override before opening a screen
    // that reads it.
    void SetUp() override {
        GameTest::SetUp();
        addMenuAssets();
        engine::nativeHostStandIn().takeRequests();
        store()->unlockedLevel = 1;
    }

    AAAUserDefaultManager* store() { return AAAUserDefaultManager::sharedAAAUserDefaultManager(); }

    // Runs `scene` as the running scene and returns its screen layer.
    template <class L>
    L* open(engine::Scene* scene) {
        // The one frame after the replacement lets the director make the switch; before it,
        // screen() would still look at the old scene. The result is null when the scene's first
        // child is not an L, so callers that need the layer assert on it.
        engine::Director::getInstance()->replaceScene(scene);
        frames(1);
        return screen<L>();
    }
    // The screen layer of the running scene (the incoming one during a transition), or null
    // when it is of another class.
    template <class L>
    L* screen() {
        engine::Scene* s = engine::Director::getInstance()->getRunningScene();
        // During a page turn the running scene is the transition itself, whose own children say
        // nothing about the destination, so the incoming scene is looked at instead.
        if (auto* t = dynamic_cast<engine::TransitionScene*>(s)) s = t->getInScene();
        if (!s || s->getChildren().empty()) return nullptr;
        return dynamic_cast<L*>(s->getChildren()[0]);
    }
    // Press and release fall in separate frames. A test that needs something to happen in the very
    // frame of the release has to send the touches itself.
    void tap(const Vec2& at) {
        platform_->touchDown(at.x, at.y);
        frames(1);
        platform_->touchUp(at.x, at.y);
        frames(1);
    }
    // Only one move is sent, to half of dx, and the release comes at the full distance. A scroll
    // view that follows moves therefore shifts by dx / 2, while code that compares press and
    // release sees all of dx.
    void drag(const Vec2& from, float dx) {
        platform_->touchDown(from.x, from.y);
        frames(1);
        platform_->touchMove(from.x + dx / 2, from.y);
        frames(1);
        platform_->touchUp(from.x + dx, from.y);
        frames(1);
    }
    void back() {
        platform_->key(engine::KeyCode::Back);
        frames(1);
    }
    // Takes the queued requests, so each call reports what came since the last one, and a bare
    // call serves to discard them. An argument is joined to its method by a space, which lets one
    // string check both.
    std::vector<std::string> hostMethods() {
        std::vector<std::string> out;
        for (const engine::HostRequest& r : engine::nativeHostStandIn().takeRequests())
            out.push_back(r.hasArgument ? r.method + " " + r.argument : r.method);
        return out;
    }
};

TEST_F(MenuTest, TheFirstTitleScreenPicksTheThemeOfTheHighestUnlockedLevel) {
    struct Case {
        int unlocked;
        int theme;
    };
    // Each theme covers ten levels, so 10 still belongs to theme 1 and 11 starts theme 2. With 41,
    // one past the last level of theme 4, the choice falls back to theme 1.
    for (const Case& c : std::vector<Case>{{1, 1}, {10, 1}, {11, 2}, {30, 3}, {40, 4}, {41, 1}}) {
        // An empty store for each case makes the next title screen count as the first one again;
        // otherwise the level remembered in themeInitLevel would keep the theme of the case
        // before.
        AAAUserDefaultManager::reloadForTests(std::make_unique<engine::MemoryKeyValueBackend>());
        store()->unlockedLevel = c.unlocked;
        ASSERT_NE(open<LayerWelcome>(LayerWelcome::scene()), nullptr);
        EXPECT_EQ(store()->currentTheme, c.theme) << "unlocked " << c.unlocked;
        EXPECT_EQ(store()->themeInitLevel, c.unlocked);
        // A later visit in the same run leaves the theme alone.
        store()->unlockedLevel = 25;
        // Level 25 lies in theme 3, so a theme worked out anew on this visit would show in the
        // cases that expect 1, 2 or 4.
        open<LayerWelcome>(LayerWelcome::scene());
        EXPECT_EQ(store()->currentTheme, c.theme) << "second visit, unlocked " << c.unlocked;
    }
}

TEST_F(MenuTest, TheTitleScreenStartsTheMenuTrackOnceAndShowsTheBanner) {
    open<LayerWelcome>(LayerWelcome::scene());
    open<LayerWelcome>(LayerWelcome::scene());
    // The second opening finds the menu track already marked as playing and does not start it
    // again, whereas the banner is asked for on both openings.
    EXPECT_EQ(countAudio("music", "sounds/mainsnd.mp3"), 1);
    EXPECT_EQ(store()->playingMusic, 1);
    EXPECT_EQ(hostMethods(), (std::vector<std::string>{"CPP_showBanner", "CPP_showBanner"}));
}

TEST_F(MenuTest, ATitleButtonLeadsOnOneSecondAfterItsFirstPressOnly) {
    struct Case {
        Vec2 button;
        const char* leadsTo;
    };
    for (const Case& c :
         std::vector<Case>{{{750, 330}, "LayerThemeSelect"}, {{425, 273}, "LayerHelp"}}) {
        LayerWelcome* w = open<LayerWelcome>(LayerWelcome::scene());
        // The buttons arrive with an animation, and a tap at their final place would miss them
        // before it is over.
        frames(60);  // the buttons have popped in
        tap(c.button);
        // Both buttons are tapped while the first press is pending: one repeats the choice and the
        // other contradicts it. Neither may restart the wait or change where it leads.
        tap(Vec2(750, 330));
        tap(Vec2(425, 273));
        EXPECT_TRUE(w->buttonBusy);
        // With the frame after the first release and the four of the two later taps, this makes 59
        // frames since that release, just short of the second. The three frames that follow carry
        // it past.
        frames(54);
        EXPECT_NE(screen<LayerWelcome>(), nullptr) << c.leadsTo << " too early";
        frames(3);
        engine::Scene* running = engine::Director::getInstance()->getRunningScene();
        auto* turn = dynamic_cast<engine::TransitionPageTurn*>(running);
        ASSERT_NE(turn, nullptr) << c.leadsTo;
        EXPECT_FLOAT_EQ(turn->getDuration(), 0.8f);
        EXPECT_FALSE(turn->isBackwards());
        ASSERT_FALSE(turn->getInScene()->getChildren().empty());
        EXPECT_STREQ(turn->getInScene()->getChildren()[0]->typeName(), c.leadsTo);
        // Two seconds outlast the 0.8 s turn and also a full wait started by one of the later
        // taps, so a second change of screen would have shown by now.
        frames(120);
        engine::Scene* after = engine::Director::getInstance()->getRunningScene();
        ASSERT_FALSE(after->getChildren().empty());
        EXPECT_STREQ(after->getChildren()[0]->typeName(), c.leadsTo) << "the later taps led on";
    }
}

TEST_F(MenuTest, TheBackKeyOpensAndClosesOneOverlayAtATime) {
    LayerWelcome* w = open<LayerWelcome>(LayerWelcome::scene());
    // Drops the banner request made by opening the title screen, so the next check sees only what
    // the overlay asks for.
    hostMethods();
    back();
    ASSERT_NE(w->exitGame, nullptr);
    EXPECT_EQ(hostMethods(), (std::vector<std::string>{"CPP_showOfferWall", "CPP_showBanner"}));
    // Half a second is enough for the overlay to reach its resting place and scale.
    frames(30);
    EXPECT_TRUE(jstest::near(w->exitGame->getPosition(), Vec2(385, 180)));
    EXPECT_FLOAT_EQ(w->exitGame->getScaleX(), 1.6f);
    EXPECT_FLOAT_EQ(w->exitGame->getScaleY(), 1.5f);

    back();  // closes only the exit overlay
    // This key falls within the slide. Opening another overlay here would show up as new host
    // requests, and closing a second time would add another click to the count below.
    back();  // while it slides away: nothing more
    // One frame more than the half-second slide, so that the overlay has also been removed and the
    // pointer to it cleared.
    frames(31);
    EXPECT_EQ(w->exitGame, nullptr);
    EXPECT_TRUE(hostMethods().empty());
    EXPECT_EQ(countAudio("effect", "sounds/btnsnd.mp3"), 4) << "three keys and one close";

    // On the level select and help screens the same key asks for the offer wall; the title screen
    // makes no request at all.
    platform_->key(engine::KeyCode::Menu);
    frames(1);
    EXPECT_EQ(w->exitGame, nullptr) << "the menu key does nothing here";
    EXPECT_TRUE(hostMethods().empty());
}

TEST_F(MenuTest, TheMoreGamesListOpensFreesTheButtonsAndClosesOnce) {
    LayerWelcome* w = open<LayerWelcome>(LayerWelcome::scene());
    frames(60);
    // Goes through the real button, so the one-second wait of the title buttons applies before the
    // list appears.
    tap(Vec2(1075, 387));
    frames(60);
    ASSERT_NE(w->moreGames, nullptr);
    EXPECT_EQ(w->moreGames->mode, 1);
    // Unlike the buttons that lead to another scene, this one leaves the title screen running
    // underneath, so the busy flag has to be released and the fruit shown again or the buttons
    // would stay dead after the list closes.
    EXPECT_FALSE(w->buttonBusy);
    EXPECT_TRUE(w->more.fruit->isVisible());
    frames(60);
    EXPECT_TRUE(jstest::near(w->more.ring->getPosition(), Vec2(1075, 387)));
    EXPECT_TRUE(jstest::near(w->moreGames->getPosition(), Vec2(0, 0)));
    hostMethods();

    // Both the title screen and the list hear the back key; the list leaves once.
    back();
    // The title screen also receives this key, and with the list open it must not answer by
    // opening its exit overlay.
    EXPECT_EQ(w->exitGame, nullptr);
    frames(31);
    EXPECT_EQ(w->moreGames, nullptr);
    // Closing the list asks for the banner once; a second close from the same key would have added
    // another request.
    EXPECT_EQ(hostMethods(), (std::vector<std::string>{"CPP_showBanner"}));
    back();
    EXPECT_NE(w->exitGame, nullptr) << "with the list gone the back key opens the exit overlay";
}

TEST_F(MenuTest, ARowOpensItsGameUnlessTheFingerScrolled) {
    LayerWelcome* w = open<LayerWelcome>(LayerWelcome::scene());
    // Calls the handler directly, which skips the button's one-second wait; the 31 frames then
    // cover the half second in which the panel grows.
    w->startMore(nullptr);
    frames(31);
    ASSERT_NE(w->moreGames, nullptr);
    hostMethods();
    // The grown panel covers the screen.
    EXPECT_TRUE(jstest::near(w->moreGames->convertToWorldSpace(Vec2(0, 0)), Vec2(0, 0)));
    // The panel is laid out as 800 by 480 and stretched by 1.6 across and 1.5 up to fill 1280 by
    // 720. Panel points therefore go through convertToWorldSpace before they are used as touches:
    // (400, 360) becomes (640, 540).
    EXPECT_TRUE(jstest::near(w->moreGames->convertToWorldSpace(Vec2(800, 480)), Vec2(1280, 720)));
    // Row 1 sits at y 800 of the list, 360 in the panel with the list at its top.
    const Vec2 row1 = w->moreGames->convertToWorldSpace(Vec2(400, 360));
    tap(row1);
    EXPECT_EQ(hostMethods(), (std::vector<std::string>{std::string("CPP_showMoreGames ") +
                                                       jsconfig::promotedPackageId(1)}));
    // The finger presses the same row but travels 40 up before it lifts. The half second that
    // follows gives a wrongly accepted press, or the list's own motion, time to play out before
    // the requests are checked.
    platform_->touchDown(row1.x, row1.y);
    frames(1);
    platform_->touchMove(row1.x, row1.y + 20);
    frames(1);
    platform_->touchUp(row1.x, row1.y + 40);
    frames(30);
    EXPECT_TRUE(hostMethods().empty()) << "a scroll is not a press";

    struct Case {
        float offset;
        float kept;
    };
    // The offset is held between -440, the top of the list, and 0, its bottom: -600 is cut to
    // -440, -200 stays as it is, and 150 is cut to 0.
    for (const Case& c : std::vector<Case>{{-600, -440}, {-200, -200}, {150, 0}}) {
        // Set without animation, so the kept offset can be read in the same step with no frame run
        // in between.
        w->moreGames->list->setContentOffset(Vec2(0, c.offset), false);
        EXPECT_FLOAT_EQ(w->moreGames->list->getContentOffset().y, c.kept) << c.offset;
    }
}

// The handlers are called directly, so this test covers what the buttons do and not where they
// sit.
TEST_F(MenuTest, TheExitOverlayButtons) {
    LayerWelcome* w = open<LayerWelcome>(LayerWelcome::scene());
    back();
    frames(31);
    LayerExitGame* e = w->exitGame;
    ASSERT_NE(e, nullptr);
    hostMethods();

    // Asks the host for the same package as row 1 of the more-games list.
    e->gotomarketFun(nullptr);
    EXPECT_EQ(hostMethods(), (std::vector<std::string>{std::string("CPP_showMoreGames ") +
                                                       jsconfig::promotedPackageId(1)}));

    e->moreFun(nullptr);
    ASSERT_NE(e->moreGames, nullptr);
    // The mode tells the list who opened it: 2 from the exit overlay, where the title screen's own
    // button gives 1.
    EXPECT_EQ(e->moreGames->mode, 2);
    // The title screen stops hearing keys while a list lies over its exit overlay, and hears them
    // again once the list is gone. If that were not undone, the back() further down would open
    // nothing.
    EXPECT_FALSE(w->isKeypadEnabled());
    frames(31);
    e->moreGames->closeFun(nullptr);
    frames(31);
    EXPECT_EQ(e->moreGames, nullptr);
    EXPECT_TRUE(w->isKeypadEnabled());

    e->cancelFun(nullptr);
    frames(31);
    EXPECT_EQ(w->exitGame, nullptr);

    // A cancelled overlay leaves the title screen able to open a new one, which is needed here to
    // reach the exit button.
    back();
    frames(31);
    ASSERT_NE(w->exitGame, nullptr);
    // Comes last because it marks the director as ending, after which there is no point in driving
    // the screens further.
    w->exitGame->exitFun(nullptr);
    EXPECT_TRUE(engine::Director::getInstance()->shouldEnd());
}

class ThemeSelectTest : public MenuTest {
protected:
    LayerThemeSelect* openOn(int page) {
        return open<LayerThemeSelect>(LayerThemeSelect::scene(page));
    }
};

TEST_F(ThemeSelectTest, DragsMoveOnePageWithinTheFour) {
    struct Case {
        int from;
        float dx;
        int page;
    };
    // The cases cover a page change, both ends of the strip, where the page stays put, and
    // distances on either side of the limit of 20: 25 turns the page and 18 does not.
    for (const Case& c : std::vector<Case>{
             {1, -100, 2}, {1, 100, 1}, {4, -100, 4}, {3, 25, 2}, {2, 18, 2}, {2, -10, 2}}) {
        LayerThemeSelect* s = openOn(c.from);
        ASSERT_NE(s, nullptr);
        // No page has the number 0, so a 0 left afterwards proves that the drag stored no theme.
        store()->currentTheme = 0;
        // Starts well above the height of the arrows and the cards' middle, so the gesture is
        // tested as a drag alone.
        drag(Vec2(200, 650), c.dx);
        frames(20);
        EXPECT_EQ(s->page, c.page) << "from " << c.from << " by " << c.dx;
        // At an end of the strip a long drag still counts as paging: it stores the unchanged page
        // as the theme. A short one stores nothing, and from page 2 a drag of 18 leaves the strip
        // at -1280 + 9 = -1271.
        const bool paged = std::fabs(c.dx) > 20;
        EXPECT_EQ(store()->currentTheme, paged ? c.page : 0);
        if (paged) {
            // Pages are 1280 wide and the strip moves left, so page 3 rests at -2560.
            EXPECT_FLOAT_EQ(s->scrollView->getContentOffset().x, -1280.0f * (c.page - 1));
            EXPECT_TRUE(jstest::near(s->whiteDot->getPosition(), Vec2(c.page == 1   ? 548
                                                                      : c.page == 2 ? 610
                                                                      : c.page == 3 ? 675
                                                                                    : 737,
                                                                      150)));
        } else {
            // A short drag leaves the strip where the finger's one move took it.
            EXPECT_FLOAT_EQ(s->scrollView->getContentOffset().x,
                            -1280.0f * (c.from - 1) + c.dx / 2);
        }
    }
}

TEST_F(ThemeSelectTest, ATapOnTheMiddleCardOpensAnOpenTheme) {
    struct Case {
        int unlocked;
        int page;
        Vec2 at;
        bool opens;
    };
    // Theme 2 opens once level 10 is unlocked, one before its own first level, so 9 and 10 are the
    // two sides of that limit. The points at y 175 and 172 lie on either side of the card's lower
    // edge.
    for (const Case& c : std::vector<Case>{{1, 1, {640, 350}, true},
                                           {9, 2, {640, 350}, false},
                                           {10, 2, {640, 350}, true},
                                           {1, 1, {185, 350}, false},
                                           {40, 4, {361, 175}, true},
                                           {40, 4, {640, 172}, false}}) {
        store()->unlockedLevel = c.unlocked;
        openOn(c.page);
        // Sounds are counted over the whole test, so each case compares with the count before its
        // own tap.
        const int lockedBefore = countAudio("effect", "sounds/levelclocksnd.mp3");
        // Taps beside the arrows: a press on an arrow would page instead.
        platform_->touchDown(c.at.x, c.at.y);
        frames(1);
        platform_->touchUp(c.at.x, c.at.y);
        frames(1);
        auto* turn = dynamic_cast<engine::TransitionPageTurn*>(
            engine::Director::getInstance()->getRunningScene());
        EXPECT_EQ(turn != nullptr, c.opens) << c.unlocked << " page " << c.page;
        if (turn) {
            EXPECT_FLOAT_EQ(turn->getDuration(), 0.5f);
            auto* levels = screen<LayerLevelSelect>();
            ASSERT_NE(levels, nullptr);
            EXPECT_EQ(levels->theme, c.page);
            // Lets the 0.5 s turn finish, so that the next case does not replace a scene in the
            // middle of a transition.
            frames(40);
        }
        const bool lockedSound = countAudio("effect", "sounds/levelclocksnd.mp3") > lockedBefore;
        // Only the tap on a locked card gives the locked sound; the two taps that miss the card
        // stay silent.
        EXPECT_EQ(lockedSound, c.unlocked == 9) << c.unlocked << " page " << c.page;
    }
}

TEST_F(ThemeSelectTest, LockedCardsShowOnlyTheirLock) {
    store()->unlockedLevel = 9;
    LayerThemeSelect* s = openOn(3);
    EXPECT_EQ(s->page, 3);
    EXPECT_FLOAT_EQ(s->scrollView->getContentOffset().x, -2560.0f);
    for (int t = 1; t <= 4; ++t) {
        engine::Node* card = s->container->getChildByTag(t);
        ASSERT_NE(card, nullptr);
        // Each card is centred on its page: 640 for the first, then 1920, 3200 and 4480.
        EXPECT_TRUE(jstest::near(card->getPosition(), Vec2((t - 0.5f) * 1280, 350)));
        const bool locked = t >= 2;
        // A locked card has one child more, its lock, and its first child is hidden rather than
        // removed, so the first child can be checked in both states.
        ASSERT_EQ(card->getChildren().size(), locked ? 2u : 1u) << t;
        EXPECT_EQ(card->getChildren()[0]->isVisible(), !locked) << t;
    }
}

TEST_F(ThemeSelectTest, TheArrowsAndTheBackButton) {
    LayerThemeSelect* s = openOn(2);
    tap(Vec2(1095, 350));
    EXPECT_EQ(s->page, 3);
    // Two presses in a row, from page 3 over 2 to 1. Together with the right arrow that makes the
    // three paging sounds counted below.
    tap(Vec2(185, 350));
    tap(Vec2(185, 350));
    EXPECT_EQ(s->page, 1);
    EXPECT_EQ(countAudio("effect", "sounds/fontin.mp3"), 3);

    back();
    // A repeat while the first is pending; the flag and the hidden fruit show that the button is
    // already spent.
    back();
    EXPECT_TRUE(s->buttonBusy);
    EXPECT_FALSE(s->back.fruit->isVisible());
    // The turn lasts only 0.5 s, so finding it still under way here shows that it did not begin
    // with the key but after a wait.
    frames(60);
    auto* turn = dynamic_cast<engine::TransitionPageTurn*>(
        engine::Director::getInstance()->getRunningScene());
    ASSERT_NE(turn, nullptr);
    EXPECT_TRUE(turn->isBackwards());
    EXPECT_FLOAT_EQ(turn->getDuration(), 0.5f);
    EXPECT_NE(screen<LayerWelcome>(), nullptr);
}

// Adds nothing to the fixture; it only groups the level select tests under a suite name of their
// own.
class LevelSelectTest : public MenuTest {};

TEST_F(LevelSelectTest, OpenLevelsShowNumberAndStarsLockedOnesALock) {
    struct Case {
        int theme;
        int unlocked;
    };
    // Seven of ten levels open, none open (theme 2 starts at 11), and all ten open with the
    // unlocked level beyond the last one.
    for (const Case& c : std::vector<Case>{{1, 7}, {2, 10}, {4, 41}}) {
        store()->unlockedLevel = c.unlocked;
        const int first = 10 * c.theme - 9;
        // Stars are stored even where the first level is locked, as with theme 2 and level 10;
        // there the empty star frame must still win over the stored three.
        store()->saveStarsNumber(c.theme, first, 3);
        LayerLevelSelect* s = open<LayerLevelSelect>(LayerLevelSelect::scene(c.theme));
        ASSERT_NE(s, nullptr);
        for (int k = 0; k < 10; ++k) {
            const int level = first + k;
            const bool open = level <= c.unlocked;
            const Vec2 at = LayerLevelSelect::buttonPosition(k);
            // Two rows of five, 174 apart: k = 7 is the third of the lower row, at (638, 275).
            EXPECT_TRUE(jstest::near(at, Vec2(290 + 174 * (k % 5), k < 5 ? 450 : 275)));
            // Fruit and stars are found by tag, the level plus 1000 and plus 2000, so level 31 has
            // 1031 and 2031.
            auto* fruit = dynamic_cast<engine::Sprite*>(s->getChildByTag(level + 1000));
            auto* stars = dynamic_cast<engine::Sprite*>(s->getChildByTag(level + 2000));
            ASSERT_NE(fruit, nullptr);
            ASSERT_NE(stars, nullptr);
            EXPECT_EQ(fruit->getFrameName(), open ? "levelfruit.png" : "levelfruit_lock.png");
            EXPECT_EQ(stars->getFrameName(), open && k == 0 ? "ktstar3.png" : "ktstar0.png")
                << level;
            EXPECT_TRUE(jstest::near(stars->getPosition(), Vec2(at.x, at.y - 58)));
        }
        int numbers = 0;
        for (engine::Node* child : s->getChildren()) {
            // The numbers are picked out by class and matched to a button by position: the left
            // edge is 20 from the centre for one digit and 35 for two, and 23 below it.
            if (std::string(child->typeName()) != "AAANumber5") continue;
            ++numbers;
            const float left = child->getPosition().x;
            bool matches = false;
            for (int k = 0; k < 10; ++k) {
                const int level = first + k;
                const Vec2 at = LayerLevelSelect::buttonPosition(k);
                if (left == at.x - (level < 10 ? 20 : 35) && child->getPosition().y == at.y - 23)
                    matches = true;
            }
            EXPECT_TRUE(matches) << "a number at x " << left;
        }
        // Counts the open levels of this theme, held between 0 and 10: 7 - 1 + 1 = 7, 10 - 11 + 1
        // = 0, and 41 - 31 + 1 = 11 cut to 10.
        EXPECT_EQ(numbers, std::min(10, std::max(0, c.unlocked - first + 1))) << c.theme;
    }
}

TEST_F(LevelSelectTest, PressesStartOnlyTheFirstOpenLevel) {
    store()->unlockedLevel = 7;
    LayerLevelSelect* s = open<LayerLevelSelect>(LayerLevelSelect::scene(1));
    tap(LayerLevelSelect::buttonPosition(9));  // level 10, locked
    EXPECT_EQ(countAudio("effect", "sounds/levelclocksnd.mp3"), 1);
    EXPECT_EQ(countAudio("effect", "sounds/btnsnd.mp3"), 0);
    EXPECT_FALSE(s->buttonBusy);

    platform_->touchDown(464, 450);  // level 2
    frames(1);
    platform_->touchUp(464, 450);
    engine::Node* level3 = nullptr;  // the ring's item, tagged with its level
    for (engine::Node* child : s->getChildren()) {
        if (auto* ring = dynamic_cast<engine::Menu*>(child)) {
            if (!ring->getChildren().empty() && ring->getChildren()[0]->getTag() == 3)
                level3 = ring->getChildren()[0];
        }
    }
    ASSERT_NE(level3, nullptr);
    s->levelFun(level3);  // a second press, on level 3, in the same frame
    frames(1);
    auto* turn = dynamic_cast<engine::TransitionPageTurn*>(
        engine::Director::getInstance()->getRunningScene());
    ASSERT_NE(turn, nullptr);
    EXPECT_FLOAT_EQ(turn->getDuration(), 0.8f);
    auto* play = screen<LayerGamePlay>();
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(inside(play).level, 2);
    EXPECT_EQ(countAudio("effect", "sounds/btnsnd.mp3"), 2) << "the second press still clicks";
    frames(60);
}

TEST_F(LevelSelectTest, BackReturnsToTheSameThemeAndTheMenuKeyAsksForTheOfferWall) {
    LayerLevelSelect* s = open<LayerLevelSelect>(LayerLevelSelect::scene(3));
    hostMethods();
    platform_->key(engine::KeyCode::Menu);
    frames(1);
    EXPECT_EQ(hostMethods(), (std::vector<std::string>{"CPP_showOfferWall"}));
    // The on-screen button comes first and the back key follows while the screen is already
    // leaving, so the two ways back are checked together as one return.
    tap(Vec2(80, 645));
    back();
    EXPECT_TRUE(s->buttonBusy);
    frames(60);
    auto* themes = screen<LayerThemeSelect>();
    ASSERT_NE(themes, nullptr);
    // Theme select opens on the page of the theme just left, not on its first page.
    EXPECT_EQ(themes->page, 3);
}

// Every menu screen carries the music and sound switches, showing the stored settings.
TEST_F(MenuTest, EveryMenuScreenHasTheSoundSwitches) {
    // Set before any screen is made, so the switches have to take their first look from the store
    // and not from a press.
    store()->musicEnabled = false;
    // Each scene is made when it opens: a scene made earlier would not outlive its frame.
    const std::vector<std::pair<const char*, std::function<engine::Scene*()>>> screens = {
        {"welcome", [] { return LayerWelcome::scene(); }},
        {"theme select", [] { return LayerThemeSelect::scene(1); }},
        {"level select", [] { return LayerLevelSelect::scene(1); }},
        {"help", [] { return LayerHelp::scene(); }}};
    for (const auto& [name, make] : screens) {
        SCOPED_TRACE(name);
        // Asks for the common base class, since only the children matter here and the four screens
        // have different layer classes.
        engine::Layer* layer = open<engine::Layer>(make());
        ASSERT_NE(layer, nullptr);
        SoundToggles* toggles = nullptr;
        for (engine::Node* child : layer->getChildren())
            if (auto* t = dynamic_cast<SoundToggles*>(child)) toggles = t;
        ASSERT_NE(toggles, nullptr);
        EXPECT_EQ(toggles->getLocalZOrder(), SoundToggles::kZ);
        EXPECT_FALSE(toggles->musicOnButton->isVisible()) << "music is off";
        EXPECT_TRUE(toggles->musicOffButton->isVisible());
    }
    // The setting lives in the shared store, so it is put back after the screens have been
    // checked.
    store()->musicEnabled = true;
}

TEST_F(MenuTest, TheHelpScreenLeavesTheMusicAndGoesBackOnce) {
    // Marks no track as playing, so a screen that starts music when it finds none would do so
    // here.
    store()->playingMusic = 0;
    LayerHelp* h = open<LayerHelp>(LayerHelp::scene());
    EXPECT_EQ(countAudio("music", ""), 0);
    hostMethods();
    platform_->key(engine::KeyCode::Menu);
    frames(1);
    EXPECT_EQ(hostMethods(), (std::vector<std::string>{"CPP_showOfferWall"}));
    EXPECT_EQ(screen<LayerHelp>(), h);
    back();
    back();
    // With the two frames spent by the keys, 61 frames have passed since the first one: the
    // one-second wait is over and the turn has just begun.
    frames(59);
    auto* turn = dynamic_cast<engine::TransitionPageTurn*>(
        engine::Director::getInstance()->getRunningScene());
    ASSERT_NE(turn, nullptr);
    EXPECT_TRUE(turn->isBackwards());
    EXPECT_FLOAT_EQ(turn->getDuration(), 0.8f);
    EXPECT_NE(screen<LayerWelcome>(), nullptr);
}

TEST_F(MenuTest, TheRunOpensOnTheTitleScreenUnlessALevelIsAskedFor) {
    struct Case {
        int level;
        const char* first;
    };
    // Level 0 stands for no request and gives the title screen; 12 goes straight into play.
    for (const Case& c : std::vector<Case>{{0, "LayerWelcome"}, {12, "LayerGamePlay"}}) {
        // The second launch finds the first one's scene running.
        std::unique_ptr<jstest::ExpectLog> replacing;
        // The warning is expected only when a scene is in fact running. The expectation lives
        // until the end of the pass, so it covers the launch and the frame after it.
        if (engine::Director::getInstance()->getRunningScene())
            replacing =
                std::make_unique<jstest::ExpectLog>(engine::LogLevel::Warning, "already runs");
        GameApplication app;
        // The start level is static and is read by the launch, so it has to be set before it, and
        // is cleared at the end of each pass to keep it from steering a later launch.
        GameApplication::setStartLevel(c.level);
        ASSERT_TRUE(app.applicationDidFinishLaunching());
        frames(1);
        engine::Scene* running = engine::Director::getInstance()->getRunningScene();
        ASSERT_TRUE(running && !running->getChildren().empty());
        EXPECT_STREQ(running->getChildren()[0]->typeName(), c.first);
        GameApplication::setStartLevel(0);
    }
}

TEST_F(MenuTest, TheOtherScreensReachTheMenusThroughTheirSeams) {
    // These functions hand back a scene without running it, so the children are read directly and
    // not through screen(). No frame is run in this test, as scenes that nobody shows would not
    // outlive it.
    engine::Scene* welcome = openWelcome();
    ASSERT_FALSE(welcome->getChildren().empty());
    EXPECT_STREQ(welcome->getChildren()[0]->typeName(), "LayerWelcome");
    // openThemeSelect() takes no page; it opens on the stored theme, which is why the store is set
    // first.
    store()->currentTheme = 2;
    engine::Scene* themes = openThemeSelect();
    ASSERT_FALSE(themes->getChildren().empty());
    auto* themeSelect = dynamic_cast<LayerThemeSelect*>(themes->getChildren()[0]);
    ASSERT_NE(themeSelect, nullptr);
    EXPECT_EQ(themeSelect->page, 2);
    engine::Scene* levels = openLevelSelect(4);
    ASSERT_FALSE(levels->getChildren().empty());
    auto* levelSelect = dynamic_cast<LayerLevelSelect*>(levels->getChildren()[0]);
    ASSERT_NE(levelSelect, nullptr);
    EXPECT_EQ(levelSelect->theme, 4);
    auto* list = dynamic_cast<LayerMoreGames*>(openMoreGames(nullptr, 3));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->mode, 3);
}

// The effects a screen has decoded: the title and menus only their buttons' few, a level all of
// them, and the menus let a level's go again once their page has turned.
TEST_F(MenuTest, EachScreenKeepsTheEffectsItPlaysDecoded) {
    const std::vector<std::string> menu = effectsPlayedBy(ScreenSheets::Menus);
    const std::vector<std::string> level = effectsPlayedBy(ScreenSheets::Level);
    // The menus' list has to be a strict part of the level's, or the set of effects to let go,
    // built below, would not describe what leaving a level does.
    ASSERT_GT(level.size(), menu.size());
    for (const std::string& file : menu)
        EXPECT_NE(std::find(level.begin(), level.end(), file), level.end()) << file;
    // Takes all queued audio events and keeps the files of one kind, so each call covers the time
    // since the last and the other kinds are lost. The set hides how often a file was named.
    const auto events = [&](const std::string& op) {
        std::set<std::string> files;
        for (const auto& e : platform_->audio().takeEvents())
            if (e.op == op) files.insert(e.file);
        return files;
    };
    const std::set<std::string> menuSet(menu.begin(), menu.end());
    const std::set<std::string> levelSet(level.begin(), level.end());
    std::set<std::string> levelOnly;
    for (const std::string& file : level)
        if (!menuSet.count(file)) levelOnly.insert(file);

    open<LayerWelcome>(LayerWelcome::scene());
    EXPECT_EQ(events("preloadEffect"), menuSet) << "the title screen";
    openLevel(1, 1);
    // The level asks for its whole set, including the effects the title screen had already loaded,
    // not just the ones it adds.
    EXPECT_EQ(events("preloadEffect"), levelSet) << "a level";
    open<LayerLevelSelect>(LayerLevelSelect::scene(1));
    // Only the effects no menu plays are let go; the shared ones stay decoded for the buttons.
    EXPECT_EQ(events("unloadEffect"), levelOnly) << "the level select after a level";

    // The setting is changed in the store while no level is being opened, so the next two screens
    // are built with sound off from the start.
    store()->soundEnabled = false;
    openLevel(1, 2);
    EXPECT_TRUE(events("preloadEffect").empty()) << "with sound off nothing is decoded ahead";
    auto* title = open<LayerWelcome>(LayerWelcome::scene());
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(events("preloadEffect").empty());
    SoundToggles* toggles = nullptr;
    for (engine::Node* child : title->getChildren())
        if (auto* t = dynamic_cast<SoundToggles*>(child)) toggles = t;
    ASSERT_NE(toggles, nullptr);
    toggles->soundOff(nullptr);  // its button turns sound on
    // Turning sound on loads the set of the screen that is showing, here the menus' few, because
    // opening it with sound off had loaded nothing.
    EXPECT_EQ(events("preloadEffect"), menuSet) << "sound turned on";
}

}  // namespace
