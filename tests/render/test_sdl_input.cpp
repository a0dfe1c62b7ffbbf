// SDL's input events as the engine's touches and keys: the mouse is one finger, touch screens
// give sets of fingers, the keyboard gives the back and menu keys.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/glview.h"
#include "engine/keypad.h"
#include "engine/layer.h"
#include "engine/ref.h"
#include "engine/touch.h"
#include "engine_headless/headless.h"
#include "engine_sdl/sdl_input.h"
#include "engine_sdl/sdl_window.h"

using namespace engine;

namespace {

// Writes down every touch set and key it is given, as "began 0@(x,y) 1@(x,y)" lines.
class Recorder : public Layer {
public:
    static Recorder* create() { return createObject<Recorder>(); }
    void onTouchesBegan(const std::vector<Touch*>& t, Event*) override { note("began", t); }
    void onTouchesMoved(const std::vector<Touch*>& t, Event*) override { note("moved", t); }
    void onTouchesEnded(const std::vector<Touch*>& t, Event*) override { note("ended", t); }
    void onTouchesCancelled(const std::vector<Touch*>& t, Event*) override { note("cancelled", t); }
    void keyBackClicked() override { lines.push_back("back"); }
    void keyMenuClicked() override { lines.push_back("menu"); }
    // One entry per callback, in the order the callbacks came. The tests compare the whole vector,
    // so an extra, missing or reordered callback fails just as a wrong position does.
    std::vector<std::string> lines;

private:
    // Puts a whole set on one line, which is what lets the tests tell two touches delivered
    // together from two delivered one after the other. The casts drop any fraction; the positions
    // used here come out as whole design units.
    void note(const char* phase, const std::vector<Touch*>& touches) {
        std::string line = phase;
        for (Touch* t : touches) {
            const Vec2 p = t->getLocation();
            line += " " + std::to_string(t->getId()) + "@(" +
                    std::to_string(static_cast<int>(p.x)) + "," +
                    std::to_string(static_cast<int>(p.y)) + ")";
        }
        lines.push_back(line);
    }
};

class InputTest : public ::testing::Test {
protected:
    // A 640 x 360 window over the 1280 x 720 design area: one window unit is two design units.
    void SetUp() override {
        // Comes first because the next lines configure the Director's view and run a scene on it.
        platform_ = std::make_unique<headless::Platform>(640, 360);
        Director::getInstance()->getOpenGLView()->setDesignResolutionSize(
            1280, 720, ResolutionPolicy::ExactFit);
        Scene* scene = Scene::create();
        recorder_ = Recorder::create();
        recorder_->setTouchEnabled(true);
        recorder_->setKeypadEnabled(true);
        scene->addChild(recorder_);
        Director::getInstance()->runWithScene(scene);
        // One frame runs before any test feeds events, so input meets a scene that has already
        // been through a step.
        platform_->step();
    }
    void TearDown() override { platform_.reset(); }

    void feed(const std::vector<SDL_Event>& events) {
        for (const SDL_Event& e : events)
            input_.handle(e, Size(640, 360), platform_->loop());
        input_.flush(platform_->loop());
    }

    std::unique_ptr<headless::Platform> platform_;
    // Borrowed: the fixture never releases it, and the tests read it before TearDown resets the
    // platform.
    Recorder* recorder_ = nullptr;
    // Built anew with the fixture for each test, so touch ids, a held button or a half-gathered
    // set can't leak from one test into the next.
    sdl::InputTranslator input_;
};

// Positions are window units counted down from the top, as SDL gives them. The last argument names
// the device: SDL_TOUCH_MOUSEID there marks an event SDL made from a touch.
SDL_Event mouseButton(bool down, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// The event's button state stays zero, so whether a motion belongs to a touch has to be known from
// the button events before it.
SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// SDL gives fingers as fractions of the window, not pixels. (0.25, 0.5) is window (160, 180),
// which is design (320, 360).
SDL_Event fingerEvent(Uint32 type, SDL_FingerID finger, float fx, float fy) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = finger;
    e.tfinger.x = fx;
    e.tfinger.y = fy;
    return e;
}

// With repeat set, the event is what SDL sends while a key is held down rather than on the first
// press.
SDL_Event keyDown(SDL_Keycode key, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

TEST_F(InputTest, TheMouseIsOneTouchWhileItsLeftButtonIsDown) {
    feed({mouseMotion(10, 10),  // no button: not a touch
          mouseButton(true, 100, 60), mouseMotion(110, 60), mouseMotion(120, 70),
          mouseButton(true, 120, 70, SDL_BUTTON_RIGHT),  // other buttons do nothing
          mouseButton(false, 130, 80), mouseMotion(200, 200)});
    // Window (100, 60) is design (200, 720 - 120).
    const std::vector<std::string> expected = {"began 0@(200,600)", "moved 0@(220,600)",
                                               "moved 0@(240,580)", "ended 0@(260,560)"};
    // Seven events leave four lines: the motions before the press and after the release, and the
    // right button, must add nothing.
    EXPECT_EQ(recorder_->lines, expected);
}

TEST_F(InputTest, AHeldStillMouseRestsLikeAFingerEachRound) {
    input_.finishRound(platform_->loop());  // no button: nothing
    feed({mouseButton(true, 100, 60)});
    input_.finishRound(platform_->loop());  // the round that pressed it already sent the press
    input_.finishRound(platform_->loop());
    input_.finishRound(platform_->loop());
    feed({mouseMotion(110, 60)});
    input_.finishRound(platform_->loop());  // the round moved
    input_.finishRound(platform_->loop());
    feed({mouseButton(false, 110, 60)});
    input_.finishRound(platform_->loop());  // released: rests no more
    const std::vector<std::string> expected = {"began 0@(200,600)", "moved 0@(200,600)",
                                               "moved 0@(200,600)", "moved 0@(220,600)",
                                               "moved 0@(220,600)", "ended 0@(220,600)"};
    EXPECT_EQ(recorder_->lines, expected);
}

// Where SDL turns touches into mouse events as well, one finger would otherwise arrive twice: once
// as itself and once as the mouse's touch 0.
TEST_F(InputTest, MouseEventsMadeFromTouchesAreNotTouchedTwice) {
    feed({mouseButton(true, 100, 60, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
          mouseMotion(110, 60, SDL_TOUCH_MOUSEID),
          mouseButton(false, 110, 60, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)});
    EXPECT_TRUE(recorder_->lines.empty());
}

// SDL's finger ids are arbitrary, so they are mapped to small touch ids: 77 becomes 1 and 91
// becomes 2, with 0 left to the mouse. Lifting 91 frees 2 for the next finger while 77 keeps 1.
TEST_F(InputTest, FingersThatChangeTogetherArriveAsOneTouchSet) {
    feed({fingerEvent(SDL_FINGERDOWN, 77, 0.25f, 0.5f),
          fingerEvent(SDL_FINGERDOWN, 91, 0.75f, 0.5f)});
    feed({fingerEvent(SDL_FINGERMOTION, 77, 0.25f, 0.25f),
          fingerEvent(SDL_FINGERMOTION, 91, 0.75f, 0.25f)});
    feed({fingerEvent(SDL_FINGERUP, 91, 0.75f, 0.25f)});
    feed({fingerEvent(SDL_FINGERDOWN, 12, 0.5f, 0.5f)});  // takes the free id 2
    feed({fingerEvent(SDL_FINGERUP, 77, 0.25f, 0.25f), fingerEvent(SDL_FINGERUP, 12, 0.5f, 0.5f)});
    const std::vector<std::string> expected = {
        "began 1@(320,360) 2@(960,360)", "moved 1@(320,540) 2@(960,540)", "ended 2@(960,540)",
        "began 2@(640,360)", "ended 1@(320,540) 2@(640,360)"};
    EXPECT_EQ(recorder_->lines, expected);
}

// A set carries a single phase. Here all three events are in one feed(), so the first two lines
// can only come from the phase changing; without that, finger 1's move could overtake or hide its
// own begin.
TEST_F(InputTest, APhaseChangeClosesTheHeldSet) {
    feed({fingerEvent(SDL_FINGERDOWN, 1, 0.5f, 0.5f), fingerEvent(SDL_FINGERMOTION, 1, 0.5f, 0.25f),
          fingerEvent(SDL_FINGERDOWN, 2, 0.25f, 0.25f)});
    const std::vector<std::string> expected = {"began 1@(640,360)", "moved 1@(640,540)",
                                               "began 2@(320,540)"};
    EXPECT_EQ(recorder_->lines, expected);
}

TEST_F(InputTest, LosingFocusCancelsEveryLiveTouch) {
    feed({mouseButton(true, 100, 60), fingerEvent(SDL_FINGERDOWN, 5, 0.5f, 0.5f)});
    input_.cancelAll(platform_->loop());
    EXPECT_EQ(input_.activeTouches(), 0u);
    feed({mouseMotion(120, 60),
          mouseButton(false, 120, 60)});  // the released button is no touch now
    const std::vector<std::string> expected = {"began 0@(200,600)", "began 1@(640,360)",
                                               "cancelled 1@(640,360)", "cancelled 0@(200,600)"};
    EXPECT_EQ(recorder_->lines, expected);
}

// Escape, Backspace and the platform's back key all mean back; F1 and Menu mean menu. The repeated
// Escape and the letter give nothing, so seven events leave five lines, and holding Escape goes
// back once only.
TEST_F(InputTest, KeysGiveTheBackAndMenuKeys) {
    feed({keyDown(SDLK_ESCAPE), keyDown(SDLK_BACKSPACE), keyDown(SDLK_AC_BACK), keyDown(SDLK_F1),
          keyDown(SDLK_MENU), keyDown(SDLK_ESCAPE, true), keyDown(SDLK_a)});
    const std::vector<std::string> expected = {"back", "back", "back", "menu", "menu"};
    EXPECT_EQ(recorder_->lines, expected);
}

TEST(UserDataFolder, FollowsTheXdgRulesForData) {
    // A null pointer means the variable is unset for that case. An absolute XDG path wins; a
    // relative one is passed over for the default folder under HOME.
    struct Case {
        const char* xdg;
        const char* home;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"/tmp/xdg", "/home/ann", "/tmp/xdg/juicestorm"},
        {nullptr, "/home/ann", "/home/ann/.local/share/juicestorm"},
        {"relative/not/allowed", "/home/ann", "/home/ann/.local/share/juicestorm"},
        {"", "/home/ann", "/home/ann/.local/share/juicestorm"},
        {nullptr, nullptr, ""},
    };
    // The values are copied into strings before the loop, because setenv and unsetenv can
    // invalidate what getenv returned. Afterwards the two pointers serve only to tell whether a
    // variable was set at all.
    const char* savedXdg = std::getenv("XDG_DATA_HOME");
    const char* savedHome = std::getenv("HOME");
    const std::string xdgBefore = savedXdg ? savedXdg : "", homeBefore = savedHome ? savedHome : "";
    for (const Case& c : cases) {
        if (c.xdg)
            setenv("XDG_DATA_HOME", c.xdg, 1);
        else
            unsetenv("XDG_DATA_HOME");
        if (c.home)
            setenv("HOME", c.home, 1);
        else
            unsetenv("HOME");
        // A non-fatal check, so a failing case still reaches the code below that puts the
        // environment back.
        EXPECT_EQ(sdl::userDataFolder(), c.expected) << (c.xdg ? c.xdg : "(no XDG_DATA_HOME)");
    }
    // A variable that was unset before is unset again instead of being left empty, so later tests
    // in this process find the environment as it was.
    if (savedXdg)
        setenv("XDG_DATA_HOME", xdgBefore.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    if (savedHome)
        setenv("HOME", homeBefore.c_str(), 1);
    else
        unsetenv("HOME");
}

}  // namespace
