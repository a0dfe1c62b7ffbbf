// The desktop platform: an SDL2 window with a GLES 2 context (GLX on X11, EGL on Wayland), vsync,
// SDL input turned into touches and keys, and the frame loop with measured time steps through the
// engine's HostLoop.
//
// What it supports:
//  - a resizable window (or the desktop in fullscreen); a resize reaches the loop and the renderer;
//  - the mouse as one touch and touch screens as touch sets (see InputTranslator);
//  - minimising or losing focus sends the loop to the background, restoring it brings it back;
//  - the design area stretched over the window, or letterboxed (kept 16:9 with bars) from the
//    start or by the letterbox key;
//  - closing the window ends the loop; so does Director::end();
//  - a hook before every frame, so tests can push synthetic SDL events, and frame capture.
// The window owns neither the renderer nor anything GL beyond its context: the host program makes
// them in the context through the factory it hands to open().
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>

#include "engine/formats/image.h"
#include "engine/host/platform.h"
#include "engine_sdl/sdl_input.h"

namespace engine {

class Renderer;

namespace sdl {

// How long the steps of the start took, in milliseconds.
struct StartTimes {
    double video = 0;       // SDL's video and events (the display connection)
    double window = 0;      // the window, with its EGL display (and the driver, if not started yet)
    double context = 0;     // the GL context
    double renderer = 0;    // the renderer the factory made, with its upload companion
    double launch = 0;      // the application's launch, up to its first scene
    double firstFrame = 0;  // drawing and showing the first frame
};

struct WindowOptions {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool letterbox = false;
    bool vsync = true;
    std::string title = "Juice Storm";
};

// Makes the renderer in the window's GL context, which is current when it is called. Null with
// the reason in `error` when it cannot start.
using RendererFactory = std::function<Renderer*(std::string& error)>;

// Switches between the stretched and the letterboxed design area.
constexpr SDL_Keycode kLetterboxKey = SDLK_F2;

class Window : public Platform {
public:
    Window() = default;
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Call first, before the program starts threads of its own: it sets environment variables so
    // that SDL's start is quick and forks no helper (the X input method skips the compose table,
    // which the game does not need; no private D-Bus session bus is launched when the desktop has
    // none). It also tells the allocator to keep the free heap that every frame needs again, and
    // Mesa's software driver to draw with twice as many threads as there are cores when they are
    // few.
    static void prepareProcess();
    // The raster threads Mesa's software driver is asked for on a machine of few cores (0: its
    // own choice, one per core, is kept).
    static constexpr int kFewCores = 4;
    static int softwareRasterThreads(int usableCores);
    // True when there is a display to connect to, or a video driver asked for by name.
    static bool displayNamed();

    // Connects to the display (SDL's video and events), opens the window and its GL context, and
    // asks the factory for the renderer. False with a one-line reason otherwise; noDisplay() then
    // tells whether the machine simply has no display to open a window on.
    bool open(const WindowOptions& options, const RendererFactory& makeRenderer,
              std::string& error);
    bool noDisplay() const { return noDisplay_; }

    // Runs the loop's frames until the window closes or the game ends, pacing them to the
    // animation interval when vsync does not. The loop must have been started on this window.
    void run(HostLoop& loop);
    // From now on SIGINT and SIGTERM close the window as its close button does: the frame under
    // way ends, then the loop. A second signal ends the process at once.
    static void closeOnSignals();
    // The signal that arrived since closeOnSignals(), or 0.
    static int signalReceived();
    // Letterboxes the design area (or stretches it again) from the next frame on; the game's
    // launch sets the stretched fit, so run() applies the choice once the game has started.
    void setLetterbox(bool on);
    bool letterboxed() const { return letterbox_; }
    // Ends the scenes, sprite frames and textures while the GL context still exists; the host then
    // destroys its renderer, then the window. Harmless to call twice.
    void releaseGame();

    // Called at the start of every loop turn with the number of frames drawn so far.
    void setFrameHook(std::function<void(uint64_t frames)> hook) { frameHook_ = std::move(hook); }
    // Reads the next frame drawn into `into` just before it is shown.
    void captureNextFrame(Image* into) { capture_ = into; }
    // Called once, right after the first frame is shown.
    void setFirstFrameCallback(std::function<void()> callback) {
        firstFrame_ = std::move(callback);
    }
    // Called right after every frame is shown (a replay measures each frame's work with it).
    void setPresentObserver(std::function<void()> observer) { presented_ = std::move(observer); }
    // Where each frame's time step comes from instead of the clock (a replay runs the recorded
    // steps, so the watched game is the recorded one); the loop then paces itself by those steps.
    void setStepSource(std::function<float()> source) { stepSource_ = std::move(source); }
    // When the loop is started, from the end of open(); run() counts the launch from it.
    void markLaunch();

    uint64_t framesDrawn() const { return frames_; }
    std::size_t lastDrawCalls() const;
    SDL_Window* window() const { return window_; }
    const StartTimes& startTimes() const { return startTimes_; }

    // --- Platform ---
    Size viewSize() const override;
    Renderer* renderer() override { return renderer_; }
    double now() override;
    void pollInput(HostLoop& loop) override;
    void present() override;
    // True once the window is closed, a signal came, or another program destroyed the window.
    bool closing() const override;

private:
    bool startVideo(std::string& error);
    void close();
    void windowEvent(const SDL_WindowEvent& event, HostLoop& loop);
    void updateLifecycle(HostLoop& loop);
    void refit(HostLoop* loop);

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    Renderer* renderer_ = nullptr;
    InputTranslator input_;
    std::function<void(uint64_t)> frameHook_;
    std::function<float()> stepSource_;
    std::function<void()> firstFrame_;
    std::function<void()> presented_;
    Image* capture_ = nullptr;
    StartTimes startTimes_;
    bool videoStarted_ = false;
    Uint64 launchStarted_ = 0;
    Uint64 firstFrameStarted_ = 0;
    bool noDisplay_ = false;
    mutable bool saidWindowGone_ = false;
    bool quit_ = false;
    bool letterbox_ = false;
    bool minimized_ = false, focused_ = true;
    uint64_t frames_ = 0;
};

// The folder the game keeps its settings in: $XDG_DATA_HOME/juicestorm, else
// ~/.local/share/juicestorm; "" when neither can be worked out.
std::string userDataFolder();
// The settings store as a file in `folder` (created on the first flush), or in memory with a
// warning when there is no folder. `path` receives the file's path ("" in memory).
std::unique_ptr<KeyValueBackend> makeFileStore(const std::string& folder, std::string* path);
// SDL_mixer as the engine's audio (the dummy driver when there is no sound card), opened on a
// thread of its own while the game starts, which then decodes the effects the game preloads (see
// LateAudio). When no audio opens at all, one log line says so and the game plays silent.
std::unique_ptr<AudioBackend> makeAudio();

}  // namespace sdl
}  // namespace engine
