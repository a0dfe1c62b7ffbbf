#include "engine/director.h"

#include <string>

#include "engine/action_manager.h"
#include "engine/audio.h"
#include "engine/autorelease_pool.h"
#include "engine/frame_check.h"
#include "engine/glview.h"
#include "engine/keypad.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/scheduler.h"
#include "engine/touch.h"
#include "engine/transition.h"

namespace engine {

Director* Director::getInstance() {
    static Director* instance = new Director();  // lives for the process, like the GL context
    return instance;
}

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()),
      actionManager_(std::make_unique<ActionManager>()),
      touchDispatcher_(std::make_unique<TouchDispatcher>()),
      keypadDispatcher_(std::make_unique<KeypadDispatcher>()),
      nullRenderer_(std::make_unique<NullRenderer>()) {}

void Director::runWithScene(Scene* scene) {
    if (!scene) {
        logError("runWithScene: no scene to run");
        return;
    }
    if (runningScene_) {
        if (firstTime("run-twice")) logWarning("runWithScene: a scene already runs; replacing it");
    }
    replaceScene(scene);
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        if (firstTime("replace-null"))
            logWarning("replaceScene: the scene is null; nothing changes");
        return;
    }
    // Only a request: a second call before the next switch overwrites the first.
    nextScene_ = scene;
}

Scene* Director::getCurrentScene() const {
    // While a transition runs, callers see the incoming scene, not the transition that wraps it.
    if (auto* t = dynamic_cast<TransitionScene*>(runningScene_.get())) return t->getInScene();
    return runningScene_.get();
}

void Director::switchScene() {
    Retained<Scene> next = nextScene_;
    // Cleared before any callback runs, so a replaceScene() made from onEnter or onExit stays
    // queued for the next frame.
    nextScene_.reset();
    Retained<Scene> old = runningScene_;

    // A transition still under way ends at once: its incoming scene becomes the outgoing one.
    if (auto* running = dynamic_cast<TransitionScene*>(old.get())) {
        if (next.get() == running->getInScene()) {
            // The transition hands over: the incoming scene is running already.
            running->finish();
            running->onExit();
            running->cleanup();
            runningScene_ = next;
            touchDispatcher_->setDispatchEvents(true);
            next->onEnterTransitionDidFinish();
            return;
        }
        running->finish();
        // Picked up before the transition is torn down, because this scene becomes the outgoing
        // one below.
        Retained<Scene> in(running->getInScene());
        running->onExit();
        running->cleanup();
        old = in;
    }

    if (auto* transition = dynamic_cast<TransitionScene*>(next.get())) {
        runningScene_ = next;
        // Touches stay off until a later switch turns them on again, either at the hand-over above
        // or when a plain scene takes over below.
        touchDispatcher_->setDispatchEvents(false);
        transition->start(old.get());
        return;
    }

    // The old scene has exited and been cleaned up before the new one enters. With no transition
    // to wait for, both enter callbacks follow at once.
    if (old) {
        old->onExit();
        old->cleanup();
    }
    runningScene_ = next;
    next->onEnter();
    next->onEnterTransitionDidFinish();
    touchDispatcher_->setDispatchEvents(true);
}

// Holds back actions and timers only; mainLoop() still switches scenes, draws and counts frames.
void Director::pause() {
    paused_ = true;
}
void Director::resume() {
    paused_ = false;
}

void Director::setOpenGLView(GLView* view) {
    glView_ = view;
}

Size Director::getVisibleSize() const {
    return glView_ ? glView_->getVisibleSize() : Size();
}
Vec2 Director::getVisibleOrigin() const {
    return glView_ ? glView_->getVisibleOrigin() : Vec2();
}
Size Director::getWinSize() const {
    return glView_ ? glView_->getDesignResolutionSize() : Size();
}

Vec2 Director::convertToGL(const Vec2& viewPoint) const {
    return glView_ ? glView_->convertToDesign(viewPoint) : viewPoint;
}

void Director::setRenderer(Renderer* renderer) {
    renderer_ = renderer;
}

Renderer& Director::renderer() {
    return renderer_ ? *renderer_ : *nullRenderer_;
}

void Director::mainLoop(float dt) {
    if (!paused_) {
        actionManager_->update(dt);
        scheduler_->update(dt);
    }
    if (nextScene_) switchScene();
    Renderer& r = renderer();
    r.beginFrame();
    if (runningScene_) runningScene_->visit(r, AffineTransform::identity());
    r.endFrame();
    if (glView_) glView_->swapBuffers();
    AutoreleasePool::shared().drain();
    ++frames_;
    AudioEngine::getInstance().endFrame(dt);
#ifndef NDEBUG
    if (frameChecks_) {
        for (const std::string& fault : FrameCheck::run(*this))
            logError("frame %llu: %s", static_cast<unsigned long long>(frames_), fault.c_str());
    }
#endif
}

// Takes the scene down first, while dispatchers, actions and timers still exist for its exit
// callbacks, then empties those, then the pool. A queued scene is dropped without being entered.
void Director::reset() {
    nextScene_.reset();
    if (runningScene_) {
        Retained<Scene> old = runningScene_;
        // Cleared ahead of the callbacks, so getCurrentScene() returns null while the old scene
        // exits.
        runningScene_.reset();
        if (auto* t = dynamic_cast<TransitionScene*>(old.get())) t->finish();
        old->onExit();
        old->cleanup();
    }
    touchDispatcher_->removeAllDelegates();
    keypadDispatcher_->removeAllDelegates();
    actionManager_->removeAllActions();
    scheduler_->unscheduleAll();
    AutoreleasePool::shared().drain();
    glView_.reset();
    renderer_ = nullptr;
    paused_ = false;
    animating_ = true;
    ending_ = false;
    displayStats_ = false;
    animationInterval_ = 1.0 / 60.0;
    frames_ = 0;
    touchDispatcher_->setDispatchEvents(true);
}

}  // namespace engine
