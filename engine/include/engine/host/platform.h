// The contract between the engine and a host: what a host provides, and when the engine calls it.
// A host (the desktop window, the Android renderer natives, the headless platform, a browser page)
// fills in a Platform and drives a HostLoop; the loop owns the frame order and the frame clock, so
// every host runs frames the same way.
//
// Writing a host:
//   1. Make the GL context current (if there is one) and create the renderer in it.
//   2. Implement Platform: the view size, the renderer, a monotonic clock, input polling, present.
//   3. HostLoop loop(platform);  loop.start(application, services)  once.
//   4. Call loop.frame() whenever the host wants a frame (a loop, a vsync callback, the JVM's
//      onDrawFrame); stop when it returns false.
//   5. Hand the platform's events to the loop: touches and keys (any time between frames, or from
//      pollInput), enterBackground / enterForeground, resize, restartClock after a surface is made
//      again.
//
// One frame (HostLoop::frame):
//   1. Platform::pollInput: the input that arrived since the last frame reaches the dispatchers;
//      the loop ends here when the platform is closing or the game asked to end;
//   2. while the frame loop runs (Director::isAnimating): the clock gives the step, observers see
//      it, and the director runs the frame: actions, timers, scene changes, drawing, presenting
//      (Platform::present through the view), the autorelease pool;
//   3. a stopped frame loop runs nothing and restarts the clock.
// Everything happens on the thread that calls frame(); nothing locks.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/audio.h"
#include "engine/geometry.h"
#include "engine/host/frame_clock.h"
#include "engine/key_value_store.h"

namespace engine {

class Application;
class HostLoop;
class Renderer;
enum class KeyCode;
enum class TouchPhase;

// What a host provides. Every call comes on the frame thread.
class Platform {
public:
    virtual ~Platform() = default;
    // The view in pixels; touches arrive in these units, origin top left. The game fits its design
    // area over it (exact fit). Asked at start; later changes come through HostLoop::resize.
    virtual Size viewSize() const = 0;
    // The renderer frames are drawn with, created by the host in its GL context. Null draws
    // nothing (the headless platform). Asked once, at start.
    virtual Renderer* renderer() = 0;
    // Seconds on a monotonic clock. Not asked when the loop's clock is fixed.
    virtual double now() { return 0; }
    // At the start of every frame: hand the input that arrived since the last one to the loop.
    // Hosts that receive input through callbacks hand it over there and leave this empty.
    virtual void pollInput(HostLoop& loop) {}
    // A frame has been drawn into the renderer's target: show it.
    virtual void present() {}
    // True once the host wants the loop to end (its window was closed); asked after pollInput.
    virtual bool closing() const { return false; }
};

// The services a host installs once, at start; each null one keeps the engine's default (silent
// audio, settings in memory).
struct PlatformServices {
    std::unique_ptr<AudioBackend> audio;
    std::unique_ptr<KeyValueBackend> store;
};

// Sees what the loop does, for recorders: every frame's step and view size before the frame runs,
// and every lifecycle change.
class LoopObserver {
public:
    virtual ~LoopObserver() = default;
    virtual void frameStarts(float dt, const Size& view) {}
    virtual void lifecycle(bool background) {}
};

class HostLoop {
public:
    explicit HostLoop(Platform& platform, FrameClock clock = FrameClock());
    ~HostLoop();
    HostLoop(const HostLoop&) = delete;
    HostLoop& operator=(const HostLoop&) = delete;

    // Gives the director a view of the platform's size presenting through the platform, the
    // platform's renderer, and the services; then launches the application. False when it fails
    // to launch (it has logged why).
    bool start(Application& app, PlatformServices services = {});
    // The two halves of start: tests install the platform and run scenes of their own, with no
    // application; the simulator launches the game after its options are applied.
    void install(PlatformServices services = {});
    bool launch(Application& app);
    bool launched() const { return app_ != nullptr; }

    // One turn: input, then one frame with the clock's step while the frame loop runs. False once
    // the game has asked to end.
    bool frame();
    // One frame of exactly `dt` seconds after the input (replays run their recorded steps).
    bool frameWithStep(float dt);
    // True while the director's frame loop runs; a stopped loop waits for enterForeground.
    bool animating() const;
    bool ending() const;

    // Input, in view pixels (origin top left).
    void touches(TouchPhase phase, int count, const int* ids, const float* xs, const float* ys);
    void key(KeyCode key);

    // The app left the screen (minimised, another app in front, focus lost on the desktop): the
    // application's background hook runs, which stops the frame loop and pauses the music.
    void enterBackground();
    // It came back: the foreground hook runs and the clock restarts, so the time away is not
    // played.
    void enterForeground();
    bool inBackground() const { return background_; }
    // The view has a new size in pixels.
    void resize(float width, float height);
    // The next step is one interval (after a GL surface was made again, a long load).
    void restartClock() { clock_.restart(); }

    void setObserver(LoopObserver* observer) { observer_ = observer; }
    uint64_t framesRun() const { return frames_; }
    float lastStep() const { return lastStep_; }

private:
    bool runFrame(float dt);

    Platform& platform_;
    FrameClock clock_;
    Application* app_ = nullptr;
    LoopObserver* observer_ = nullptr;
    bool background_ = false;
    uint64_t frames_ = 0;
    float lastStep_ = 0;
};

}  // namespace engine
