#include "engine/application.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/glview.h"
#include "engine/host/platform.h"
#include "engine/key_value_store.h"
#include "engine/keypad.h"
#include "engine/log.h"
#include "engine/touch.h"

namespace engine {
namespace {

// The director's view of the platform: presenting a frame is the host's job.
class PlatformView : public GLView {
public:
    static PlatformView* create(Platform& platform) {
        auto* view = new PlatformView(platform);
        const Size size = platform.viewSize();
        view->init(size.width, size.height);
        view->autorelease();
        return view;
    }
    void swapBuffers() override { platform_.present(); }

private:
    explicit PlatformView(Platform& platform) : platform_(platform) {}
    // A plain reference, so the platform must outlive the view.
    Platform& platform_;
};

}  // namespace

HostLoop::HostLoop(Platform& platform, FrameClock clock) : platform_(platform), clock_(clock) {}

HostLoop::~HostLoop() = default;

bool HostLoop::start(Application& app, PlatformServices services) {
    install(std::move(services));
    return launch(app);
}

void HostLoop::install(PlatformServices services) {
    Director* director = Director::getInstance();
    director->setOpenGLView(PlatformView::create(platform_));
    director->setRenderer(platform_.renderer());
    // A service left null keeps the backend already in place.
    if (services.audio) AudioEngine::getInstance().setBackend(std::move(services.audio));
    if (services.store) UserDefault::getInstance().setBackend(std::move(services.store));
    clock_.restart();
}

bool HostLoop::launch(Application& app) {
    // Restarted before run(), so the time spent loading does not count as the first frame's step.
    clock_.restart();
    if (app.run() != 0) {
        logError("the game did not start");
        return false;
    }
    // Set only once run() has succeeded, so lifecycle events before that reach the observer but
    // not the application. The pointer is not owned.
    app_ = &app;
    return true;
}

bool HostLoop::animating() const {
    return Director::getInstance()->isAnimating();
}

bool HostLoop::ending() const {
    return Director::getInstance()->shouldEnd();
}

bool HostLoop::frame() {
    platform_.pollInput(*this);
    // Checked after polling, because input may be what ends the game.
    if (ending() || platform_.closing()) return false;
    if (!animating()) {
        // Restarting on each idle frame keeps the length of a pause out of the first step after
        // it.
        clock_.restart();
        return true;
    }
    // A fixed clock ignores the time passed in, so the platform is not asked for it.
    const double now = clock_.isFixed() ? 0.0 : platform_.now();
    return runFrame(clock_.step(now, Director::getInstance()->getAnimationInterval()));
}

bool HostLoop::frameWithStep(float dt) {
    platform_.pollInput(*this);
    if (ending() || platform_.closing()) return false;
    // The caller supplies the step, so clock_ is neither read nor restarted here.
    if (!animating()) return true;
    return runFrame(dt);
}

bool HostLoop::runFrame(float dt) {
    Director* director = Director::getInstance();
    lastStep_ = dt;
    if (observer_) {
        const GLView* view = director->getOpenGLView();
        observer_->frameStarts(dt, view ? view->getFrameSize() : Size());
    }
    director->mainLoop(dt);
    ++frames_;
    // Asked again because the main loop itself may have requested the end.
    return !ending();
}

void HostLoop::touches(TouchPhase phase, int count, const int* ids, const float* xs,
                       const float* ys) {
    Director::getInstance()->getTouchDispatcher()->handleTouches(phase, count, ids, xs, ys);
}

void HostLoop::key(KeyCode key) {
    Director::getInstance()->getKeypadDispatcher()->dispatchKey(key);
}

void HostLoop::enterBackground() {
    // Hosts may report the same change twice; the flag lets only the first report through.
    if (background_) return;
    background_ = true;
    if (observer_) observer_->lifecycle(true);
    if (app_) app_->applicationDidEnterBackground();
}

void HostLoop::enterForeground() {
    if (!background_) return;
    background_ = false;
    if (observer_) observer_->lifecycle(false);
    if (app_) app_->applicationWillEnterForeground();
    // Comes after the application's handler, so neither the time away nor the handler's own work
    // is counted as a step.
    clock_.restart();
}

void HostLoop::resize(float width, float height) {
    if (GLView* view = Director::getInstance()->getOpenGLView()) view->setFrameSize(width, height);
}

}  // namespace engine
