// The director runs one scene at a time and the frame: input is delivered by the host, then the
// scheduler and the actions step, the scene is drawn, and the autorelease pool is drained.
// It also owns the design resolution and converts view pixels to design units.
#pragma once

#include <memory>

#include "engine/geometry.h"
#include "engine/retained.h"

namespace engine {

class ActionManager;
class GLView;
class KeypadDispatcher;
class NotificationCenter;
class Renderer;
class Scene;
class Scheduler;
class TouchDispatcher;

class Director {
public:
    static Director* getInstance();

    // The first scene; later scenes come through replaceScene.
    void runWithScene(Scene* scene);
    // Takes effect in the current frame, after the scheduler has stepped. A transition scene
    // (TransitionFade, TransitionPageTurn) swaps the scenes over its duration.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return runningScene_.get(); }
    // The scene the player is heading to: during a transition its incoming scene.
    Scene* getCurrentScene() const;

    // While paused, timers and actions stop; touches still reach menus and drawing goes on.
    void pause();
    void resume();
    bool isPaused() const { return paused_; }
    // The frame loop: stopped, the host calls no frames.
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    void setAnimationInterval(double seconds) { animationInterval_ = seconds; }
    double getAnimationInterval() const { return animationInterval_; }
    void setDisplayStats(bool on) { displayStats_ = on; }
    // After every frame, checks the node tree and what the scheduler and action manager hold,
    // logging each fault as an error (engine/frame_check.h). Debug and sanitizer builds only; the
    // test suites switch it on.
    void setFrameChecks(bool on) { frameChecks_ = on; }
    bool isDisplayStats() const { return displayStats_; }

    void setOpenGLView(GLView* view);
    GLView* getOpenGLView() const { return glView_.get(); }
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    Size getWinSize() const;
    // View pixels (origin top left) to design units (origin bottom left).
    Vec2 convertToGL(const Vec2& viewPoint) const;

    // Asks the application to end; the host reads shouldEnd() after the frame.
    void end() { ending_ = true; }
    bool shouldEnd() const { return ending_; }

    // One frame with the given time step in seconds.
    void mainLoop(float dt);
    void setRenderer(Renderer* renderer);
    Renderer& renderer();
    uint64_t getTotalFrames() const { return frames_; }

    Scheduler* getScheduler() const { return scheduler_.get(); }
    ActionManager* getActionManager() const { return actionManager_.get(); }
    TouchDispatcher* getTouchDispatcher() const { return touchDispatcher_.get(); }
    KeypadDispatcher* getKeypadDispatcher() const { return keypadDispatcher_.get(); }

    // Ends the running scene and every timer, action and handler, and forgets the view: the state
    // of a process that has not started. Tests and the sim call it between runs.
    void reset();

private:
    Director();
    void switchScene();

    Retained<Scene> runningScene_;
    Retained<Scene> nextScene_;
    Retained<GLView> glView_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actionManager_;
    std::unique_ptr<TouchDispatcher> touchDispatcher_;
    std::unique_ptr<KeypadDispatcher> keypadDispatcher_;
    std::unique_ptr<Renderer> nullRenderer_;
    Renderer* renderer_ = nullptr;
    bool paused_ = false;
    bool animating_ = true;
    bool ending_ = false;
    bool displayStats_ = false;
    bool frameChecks_ = false;
    double animationInterval_ = 1.0 / 60.0;
    uint64_t frames_ = 0;
};

}  // namespace engine
