// The desktop host's frame loop in a real SDL window (the offscreen video driver, so no display is
// needed): lifecycle hooks on focus and minimise, no fast-forward after coming back, re-fitting
// after a resize, and closing.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/director.h"
#include "engine/glview.h"
#include "engine/host/platform.h"
#include "engine/layer.h"
#include "engine_gles2/gles2_renderer.h"
#include "engine_sdl/sdl_window.h"

using namespace engine;

namespace {

// Writes down the time step of every frame it runs in.
class StepRecorder : public Node {
public:
    static StepRecorder* create(std::vector<float>* steps) {
        StepRecorder* node = createObject<StepRecorder>();
        node->steps_ = steps;
        return node;
    }
    void onEnter() override {
        Node::onEnter();
        scheduleUpdate();
    }
    void update(float dt) override { steps_->push_back(dt); }

private:
    std::vector<float>* steps_ = nullptr;
};

// Stops the frame loop in the background, as the game does.
class LifecycleApp : public Application {
public:
    bool applicationDidFinishLaunching() override {
        Director* director = Director::getInstance();
        director->getOpenGLView()->setDesignResolutionSize(1280, 720, ResolutionPolicy::ExactFit);
        Scene* scene = Scene::create();
        scene->addChild(LayerColor::create(Color4B(40, 80, 120, 255)));
        scene->addChild(StepRecorder::create(&steps));
        director->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {
        ++background;
        Director::getInstance()->stopAnimation();
    }
    void applicationWillEnterForeground() override {
        ++foreground;
        Director::getInstance()->startAnimation();
    }
    int background = 0, foreground = 0;
    std::vector<float> steps;
};

void pushWindowEvent(SDL_Window* window, Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(window);
    e.window.event = what;
    SDL_PushEvent(&e);
}

class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        sdl::WindowOptions options;
        options.vsync = false;
        ASSERT_TRUE(host_.open(
            options,
            [this](std::string& why) -> Renderer* {
                renderer_ = std::make_unique<gles2::GlesRenderer>();
                if (renderer_->init()) return renderer_.get();
                why = "no GLES 2 renderer";
                return nullptr;
            },
            error))
            << error;
    }
    void TearDown() override {
        host_.releaseGame();
        renderer_.reset();
    }
    // Starts the application on the window and runs it until the window closes or it ends.
    void run(Application& app) {
        HostLoop loop(host_);
        ASSERT_TRUE(loop.start(app));
        host_.run(loop);
    }
    sdl::Window host_;
    std::unique_ptr<gles2::GlesRenderer> renderer_;
};

struct Away {
    const char* name;
    Uint8 leave, back;
};

// Test names and failures show the way by name, not the bytes of the case.
void PrintTo(const Away& away, std::ostream* out) {
    *out << away.name;
}

class HostLifecycle : public HostTest, public ::testing::WithParamInterface<Away> {};

TEST_P(HostLifecycle, GoingAwayAndBackCallsTheHooksOnceAndSkipsTheTimeAway) {
    LifecycleApp app;
    const Away away = GetParam();
    Uint32 leftAt = 0;
    std::size_t stepsBeforeLeaving = 0;
    uint64_t framesWhenBack = 0;
    host_.setFrameHook([&](uint64_t frames) {
        if (frames == 10 && leftAt == 0) {
            pushWindowEvent(host_.window(), away.leave);
            pushWindowEvent(host_.window(), away.leave);  // told twice, still one background call
            leftAt = SDL_GetTicks();
            stepsBeforeLeaving = app.steps.size();
        }
        // Half a second away, then back; a few frames later the window closes.
        if (leftAt && app.foreground == 0 && SDL_GetTicks() - leftAt > 500) {
            pushWindowEvent(host_.window(), away.back);
            framesWhenBack = frames;
        }
        if (frames >= 20) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
    });
    run(app);
    EXPECT_EQ(app.background, 1) << away.name;
    EXPECT_EQ(app.foreground, 1) << away.name;
    EXPECT_EQ(framesWhenBack, 10u) << "frames were drawn in the background";
    ASSERT_GT(app.steps.size(), stepsBeforeLeaving + 1);
    // No frames ran while away, and the first one back steps one frame interval, not 0.5 s.
    EXPECT_NEAR(app.steps[stepsBeforeLeaving], 1.0f / 60.0f, 1e-4f) << away.name;
    for (float dt : app.steps)
        EXPECT_LE(dt, 0.1f + 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, HostLifecycle,
    ::testing::Values(Away{"focus", SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED},
                      Away{"minimise", SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED}),
    [](const ::testing::TestParamInfo<Away>& param) { return param.param.name; });

TEST_F(HostTest, AResizedWindowKeepsTheDesignAreaStretchedOverIt) {
    LifecycleApp app;
    Image frame;
    host_.setFrameHook([&](uint64_t frames) {
        if (frames == 2) SDL_SetWindowSize(host_.window(), 640, 360);
        if (frames == 6) host_.captureNextFrame(&frame);
        if (frames >= 8) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
    });
    run(app);
    EXPECT_EQ(Director::getInstance()->getOpenGLView()->getFrameSize(), Size(640, 360));
    EXPECT_EQ(Director::getInstance()->getWinSize(), Size(1280, 720));
    EXPECT_EQ(frame.width, 640);
    EXPECT_EQ(frame.height, 360);
    ASSERT_FALSE(frame.rgba.empty());
    // The colour layer covers the design area, so it covers the whole smaller window.
    EXPECT_EQ(frame.rgba[0], 40);
    EXPECT_EQ(frame.rgba[frame.rgba.size() - 4 + 2], 120);
}

TEST_F(HostTest, TheLetterboxKeyKeepsTheDesignAreaInItsShapeBetweenBars) {
    LifecycleApp app;
    Image stretched, boxed;
    host_.setFrameHook([&](uint64_t frames) {
        if (frames == 1) SDL_SetWindowSize(host_.window(), 800, 300);
        if (frames == 3) host_.captureNextFrame(&stretched);
        if (frames == 4) {
            SDL_Event key{};
            key.type = SDL_KEYDOWN;
            key.key.keysym.sym = sdl::kLetterboxKey;
            SDL_PushEvent(&key);
        }
        if (frames == 6) host_.captureNextFrame(&boxed);
        if (frames >= 8) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
    });
    run(app);
    EXPECT_TRUE(host_.letterboxed());
    ASSERT_EQ(stretched.width, 800);
    ASSERT_EQ(boxed.width, 800);
    ASSERT_EQ(boxed.height, 300);
    const auto red = [](const Image& image, int x, int y) {
        return image.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                           static_cast<std::size_t>(x)) *
                          4];
    };
    // 300 high keeps 533 wide: bars of 133 on each side, the layer's colour between them.
    EXPECT_EQ(red(stretched, 5, 150), 40);
    EXPECT_EQ(red(boxed, 5, 150), 0);
    EXPECT_EQ(red(boxed, 795, 150), 0);
    EXPECT_EQ(red(boxed, 140, 150), 40);
    EXPECT_EQ(red(boxed, 660, 150), 40);
    EXPECT_EQ(Director::getInstance()->convertToGL(Vec2(400, 150)), Vec2(640, 360));
}

TEST_F(HostTest, TheGameEndingEndsTheLoop) {
    LifecycleApp app;
    host_.setFrameHook([&](uint64_t frames) {
        if (frames == 3) Director::getInstance()->end();
    });
    run(app);
    EXPECT_EQ(host_.framesDrawn(), 3u);
}

}  // namespace

// Mesa's software driver is asked for twice as many raster threads as there are cores when there
// are few of them, so a thread woken late does not leave the whole frame to the other; on more
// cores, and when the core count is unknown, its own choice stands.
TEST(SoftwareRasterThreads, TwiceTheCoresOnlyOnMachinesOfFewCores) {
    struct Case {
        int cores, threads;
    };
    const Case cases[] = {{0, 0},
                          {-1, 0},
                          {1, 2},
                          {2, 4},
                          {3, 6},
                          {sdl::Window::kFewCores, 2 * sdl::Window::kFewCores},
                          {sdl::Window::kFewCores + 1, 0},
                          {64, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(sdl::Window::softwareRasterThreads(c.cores), c.threads) << c.cores << " cores";
}

TEST(SoftwareRasterThreads, ACountTheUserChoseIsKept) {
    const char* before = std::getenv("LP_NUM_THREADS");
    const std::string saved = before ? before : "";
    setenv("LP_NUM_THREADS", "3", 1);
    sdl::Window::prepareProcess();
    EXPECT_STREQ(std::getenv("LP_NUM_THREADS"), "3");
    if (before)
        setenv("LP_NUM_THREADS", saved.c_str(), 1);
    else
        unsetenv("LP_NUM_THREADS");
}
