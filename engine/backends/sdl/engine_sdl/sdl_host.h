// The desktop platform: an SDL2 window with a GLES 2 context and vsync, the design area stretched
// over it (exact fit), SDL input turned into touches and keys, and the frame loop with measured
// time steps.
//
// What it supports:
//  - a resizable window (or the desktop in fullscreen); resizing re-fits the design area;
//  - the mouse as one touch and touch screens as touch sets (see InputTranslator);
//  - minimising or losing focus calls the application's background hook, restoring it the
//    foreground hook; the first frame after coming back steps 1/60 s, not the time away;
//  - closing the window ends the loop; so does Director::end();
//  - a hook before every frame, so tests can push synthetic SDL events, and frame capture;
//  - a quick start: Mesa's driver starts on another thread while SDL connects to the display, and
//    textures handed to the renderer's uploadAhead() go up through a second, shared context.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/image.h"
#include "engine_gles2/gles2_renderer.h"
#include "engine_sdl/sdl_audio.h"
#include "engine_sdl/sdl_input.h"

namespace engine {

class Application;

namespace egl {
class DriverWarmUp;
}

namespace sdl {

// How long the steps of the start took, in milliseconds.
struct StartTimes {
    double video = 0;       // SDL's video and events (the display connection)
    double window = 0;      // the window, with its EGL display (and the driver, if not started yet)
    double context = 0;     // the GL context and its upload companion
    double renderer = 0;    // the renderer: its programs and buffers
    double launch = 0;      // the application's launch, up to its first scene
    double firstFrame = 0;  // drawing and showing the first frame
};

struct WindowOptions {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    std::string title = "Juice Storm";
};

class Host {
public:
    Host();
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Call first, before the program starts threads of its own: it sets environment variables.
    // Sets the process up so that SDL's start is quick and forks no helper (the X input method
    // skips the compose table, which the game does not need; no private D-Bus session bus is
    // launched when the desktop has none), then starts the GL driver on a thread of its own, so
    // the window finds it loaded. Optional: without it the window loads the driver itself.
    void prepare();
    // Connects to the display (SDL's video and events), opens the window, the GL context and the
    // renderer, and gives the director a GL view (frame = window size) and the renderer. False
    // with a one-line reason otherwise; noDisplay() then tells whether the machine simply has no
    // display to open a window on.
    bool open(const WindowOptions& options, std::string& error);
    bool noDisplay() const { return noDisplay_; }

    // Launches the application, then runs frames until the window closes or the game ends.
    // Returns 0, or 1 when the application failed to launch.
    int run(Application& app);

    // Called at the start of every loop turn with the number of frames drawn so far.
    void setFrameHook(std::function<void(uint64_t frames)> hook) { frameHook_ = std::move(hook); }
    // Reads the next frame drawn into `into` just before it is shown.
    void captureNextFrame(Image* into) { capture_ = into; }
    // Called before every frame with the time step it runs with and the view's frame size
    // (a recorder writes them down).
    void setFrameObserver(std::function<void(float dt, float width, float height)> observer) {
        frameObserver_ = std::move(observer);
    }
    // Called when the game goes to the background (true) and comes back (false).
    void setLifecycleObserver(std::function<void(bool background)> observer) {
        lifecycleObserver_ = std::move(observer);
    }
    // Called once, right after the first frame is shown.
    void setFirstFrameCallback(std::function<void()> callback) {
        firstFrame_ = std::move(callback);
    }

    uint64_t framesDrawn() const { return frames_; }
    std::size_t lastDrawCalls() const { return renderer_ ? renderer_->drawCalls() : 0; }
    SDL_Window* window() const { return window_; }
    gles2::GlesRenderer* renderer() const { return renderer_.get(); }
    bool inBackground() const { return background_; }
    const StartTimes& startTimes() const { return startTimes_; }

    // Called by the GL view when a frame is done.
    void present();

private:
    bool startVideo(std::string& error);
    void close();
    void pumpEvents(Application& app);
    void windowEvent(const SDL_WindowEvent& event, Application& app);
    void updateLifecycle(Application& app);
    void refit();

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::unique_ptr<gles2::GlesRenderer> renderer_;
    InputTranslator input_;
    std::function<void(uint64_t)> frameHook_;
    std::function<void()> firstFrame_;
    std::function<void(float, float, float)> frameObserver_;
    std::function<void(bool)> lifecycleObserver_;
    Image* capture_ = nullptr;
    StartTimes startTimes_;
    std::unique_ptr<egl::DriverWarmUp> warmUp_;
    bool videoStarted_ = false;
    Uint64 firstFrameStarted_ = 0;
    bool noDisplay_ = false;
    bool quit_ = false;
    bool minimized_ = false, focused_ = true, background_ = false;
    bool resetClock_ = true;
    uint64_t frames_ = 0;
};

// The folder the game keeps its settings in: $XDG_DATA_HOME/juicestorm, else
// ~/.local/share/juicestorm; "" when neither can be worked out.
std::string userDataFolder();
// Makes the settings store a file in `folder` (created on the first flush). Returns its path.
std::string installFileStore(const std::string& folder);
// Makes SDL_mixer the engine's audio (the dummy driver when there is no sound card), opened on a
// thread of its own while the game starts, which then decodes `effects` (see LateAudio). When no
// audio opens at all, one log line says so and the game plays silent.
void installAudio(std::vector<std::string> effects = {});

}  // namespace sdl
}  // namespace engine
