// The director: exact-fit conversion from view pixels to design units, scene replacement (also
// from inside a touch handler), transitions, and the frame loop switches.
#include <gtest/gtest.h>

#include "engine/glview.h"
#include "engine/transition.h"
#include "support/engine_fixture.h"

using namespace engine;

namespace {

// Frame sizes and view points are in pixels with y growing downwards, design points have y growing
// upwards, so the top left view corner {0, 0} of an exact fit belongs to design {0, 720}.
struct FitCase {
    float frameW, frameH;
    Vec2 view, design;
};

// Each view point becomes its design point and back, and the whole design area stays visible.
void expectFits(const std::vector<FitCase>& cases, ResolutionPolicy policy) {
    for (const FitCase& c : cases) {
        Retained<GLView> view(GLView::create(c.frameW, c.frameH));
        view->setDesignResolutionSize(1280, 720, policy);
        const Vec2 d = view->convertToDesign(c.view);
        EXPECT_NEAR(d.x, c.design.x, 1e-3f) << c.frameW << "x" << c.frameH;
        EXPECT_NEAR(d.y, c.design.y, 1e-3f) << c.frameW << "x" << c.frameH;
        // The way back starts from the computed point d rather than from the table's design point,
        // so the rounding of both conversions adds up; its tolerance is ten times the one above.
        const Vec2 back = view->convertToView(d);
        EXPECT_NEAR(back.x, c.view.x, 1e-2f);
        EXPECT_NEAR(back.y, c.view.y, 1e-2f);
        EXPECT_EQ(view->getVisibleSize(), Size(1280, 720));
    }
}

TEST(ExactFit, ViewPixelsBecomeDesignUnitsInEachAxisAlone) {
    // In the square 1000x1000 frame the axes scale apart: view {500, 250} gives x = 500 * 1280 /
    // 1000 = 640 and y = 720 - 250 * 720 / 1000 = 540.
    const std::vector<FitCase> cases = {
        {1920, 1080, {0, 0}, {0, 720}},       {1920, 1080, {1920, 1080}, {1280, 0}},
        {1920, 1080, {960, 540}, {640, 360}}, {1000, 1000, {500, 250}, {640, 540}},
        {1000, 1000, {1000, 0}, {1280, 720}}, {1280, 720, {300, 200}, {300, 520}},
    };
    expectFits(cases, ResolutionPolicy::ExactFit);
}

TEST(Letterbox, TheDesignAreaKeepsItsShapeCentredBetweenBars) {
    // A wide frame gets bars left and right, a tall one above and below; a 16:9 frame none.
    const std::vector<FitCase> cases = {
        {1600, 720, {160, 0}, {0, 720}},     {1600, 720, {1440, 720}, {1280, 0}},
        {1600, 720, {800, 360}, {640, 360}}, {1024, 768, {0, 96}, {0, 720}},
        {1024, 768, {512, 672}, {640, 0}},   {1920, 1080, {960, 0}, {640, 720}},
    };
    expectFits(cases, ResolutionPolicy::Letterbox);
    struct AreaCase {
        float frameW, frameH, pixelW, pixelH;
        Rect area;
    };
    // The drawable may have more pixels than the frame has units. The third case doubles 1024x768
    // to 2048x1536, and the area must double with it: the bar goes from 96 to 192 and the height
    // from 576 to 1152.
    for (const AreaCase& c : std::vector<AreaCase>{{1600, 720, 1600, 720, {160, 0, 1280, 720}},
                                                   {1024, 768, 1024, 768, {0, 96, 1024, 576}},
                                                   {1024, 768, 2048, 1536, {0, 192, 2048, 1152}},
                                                   {1280, 720, 1280, 720, {0, 0, 1280, 720}}}) {
        Retained<GLView> view(GLView::create(c.frameW, c.frameH));
        view->setDesignResolutionSize(1280, 720, ResolutionPolicy::Letterbox);
        const Rect a = view->viewportIn(c.pixelW, c.pixelH);
        EXPECT_EQ(a.origin, c.area.origin) << c.frameW << "x" << c.frameH << " in " << c.pixelW;
        EXPECT_EQ(a.size, c.area.size) << c.frameW << "x" << c.frameH << " in " << c.pixelW;
        // Switching back stretches over the whole drawable again.
        view->setResolutionPolicy(ResolutionPolicy::ExactFit);
        EXPECT_EQ(view->viewportIn(c.pixelW, c.pixelH).size, Size(c.pixelW, c.pixelH));
    }
}

// Writes its scene's enters, exits and touches into a log shared by the scenes of a test, so one
// comparison checks both what happened and in which order. The layer keeps a bare pointer to that
// log, which must outlive any scene that can still exit.
class SceneLog : public Layer {
public:
    static SceneLog* create(std::vector<std::string>* log, std::string name) {
        SceneLog* l = createObject<SceneLog>();
        l->log_ = log;
        l->name_ = std::move(name);
        l->setTouchEnabled(true);
        return l;
    }
    void onEnter() override {
        Layer::onEnter();
        log_->push_back("enter " + name_);
    }
    void onExit() override {
        log_->push_back("exit " + name_);
        Layer::onExit();
    }
    void onTouchesBegan(const std::vector<Touch*>&, Event*) override {
        log_->push_back("touch " + name_);
        if (next) Director::getInstance()->replaceScene(next);
    }
    // Not owned: a test that sets it holds the scene in a Retained until the switch is done. While
    // it is null a touch is just logged.
    Scene* next = nullptr;

private:
    std::vector<std::string>* log_ = nullptr;
    std::string name_;
};

Scene* sceneWith(Layer* layer) {
    Scene* s = Scene::create();
    s->addChild(layer);
    return s;
}

class DirectorTest : public jstest::EngineTest {
protected:
    std::vector<std::string> log_;
};

TEST_F(DirectorTest, ASceneReplacedFromInsideATouchHandler) {
    SceneLog* first = SceneLog::create(&log_, "first");
    Director::getInstance()->replaceScene(sceneWith(first));
    // The replacement takes effect in a frame, so one must run before the first scene can receive
    // touches. Its "enter first" is then dropped by the clear below.
    frames(1);
    Retained<Scene> second(sceneWith(SceneLog::create(&log_, "second")));
    first->next = second;
    log_.clear();
    platform_->touchDown(100, 100);
    EXPECT_EQ(log_, (std::vector<std::string>{"touch first"})) << "the switch waits for the frame";
    frames(1);
    EXPECT_EQ(log_, (std::vector<std::string>{"touch first", "exit first", "enter second"}));
    EXPECT_EQ(Director::getInstance()->getRunningScene(), second.get());
}

TEST_F(DirectorTest, ATransitionRunsTheIncomingSceneAndHandsOverAfterItsDuration) {
    Retained<Scene> next(sceneWith(SceneLog::create(&log_, "next")));
    Director::getInstance()->replaceScene(TransitionFade::create(1.0f, next));
    frames(1);
    EXPECT_EQ(log_, (std::vector<std::string>{"enter next"}));
    // The incoming scene already counts as the current one while the fade is under way, but the
    // test expects it as the running scene after the fade has ended.
    EXPECT_EQ(Director::getInstance()->getCurrentScene(), next.get());
    platform_->touchDown(10, 10);
    EXPECT_EQ(log_.size(), 1u) << "no touches during a transition";
    platform_->touchUp(10, 10);
    // Together with the frame above this makes 61 frames, which the test takes to be enough for
    // the fade of 1.0 seconds. The touch was lifted first, so the next touchDown is a new one.
    frames(60);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), next.get());
    platform_->touchDown(10, 10);
    EXPECT_EQ(log_.back(), "touch next");
}

TEST_F(DirectorTest, ASceneAskedForDuringATransitionEndsItAndTakesOver) {
    // Taken before the scenes are made, so that they and the transition count against it at the
    // end.
    const long baseline = Ref::liveObjects();
    Retained<Scene> middle(sceneWith(SceneLog::create(&log_, "middle")));
    Retained<Scene> last(sceneWith(SceneLog::create(&log_, "last")));
    Director::getInstance()->replaceScene(TransitionPageTurn::create(0.8f, middle, false));
    frames(10);
    Director::getInstance()->replaceScene(last);
    frames(1);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), last.get());
    EXPECT_EQ(log_, (std::vector<std::string>{"enter middle", "exit middle", "enter last"}));
    platform_->touchDown(5, 5);
    EXPECT_EQ(log_.back(), "touch last") << "touches flow again";
    platform_->touchUp(5, 5);
    // The test's own references must go, and an empty scene must replace the running one, before
    // the count means anything; otherwise the last scene would still be alive. The check is an
    // upper bound because objects that were alive at the baseline may have gone too.
    middle.reset();
    last.reset();
    Director::getInstance()->replaceScene(Scene::create());
    frames(1);
    EXPECT_LE(Ref::liveObjects(), baseline) << "the transition and its scenes are gone";
}

TEST_F(DirectorTest, AStoppedFrameLoopRunsNoFrames) {
    const uint64_t before = Director::getInstance()->getTotalFrames();
    Director::getInstance()->stopAnimation();
    frames(10);
    EXPECT_EQ(Director::getInstance()->getTotalFrames(), before);
    Director::getInstance()->startAnimation();
    // Exactly ten more frames are expected: the ten asked for while the loop was stopped are not
    // made up afterwards.
    frames(10);
    EXPECT_EQ(Director::getInstance()->getTotalFrames(), before + 10);
}

}  // namespace
