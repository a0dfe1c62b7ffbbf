#include "engine_sdl/sdl_host.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>

#include "engine/application.h"
#include "engine/audio.h"
#include "engine/autorelease_pool.h"
#include "engine/director.h"
#include "engine/file_store.h"
#include "engine/glview.h"
#include "engine/key_value_store.h"
#include "engine/log.h"
#include "engine/sprite_frame_cache.h"
#include "engine/texture_cache.h"
#include "engine_egl/shared_context.h"
#include "engine_sdl/sdl_audio.h"

namespace engine {
namespace sdl {

namespace {

// The longest step one frame may take: a stall (a slow disk, a debugger) does not fling the game
// forward.
constexpr double kLongestStep = 0.1;

// The director's view of the window: presenting a frame is the host's job.
class SdlGLView : public GLView {
public:
    static SdlGLView* create(Host* host, float width, float height) {
        auto* view = new SdlGLView();
        view->init(width, height);
        view->host_ = host;
        view->autorelease();
        return view;
    }
    void swapBuffers() override {
        if (host_) host_->present();
    }

private:
    Host* host_ = nullptr;
};

// Milliseconds since the last lap.
class Stopwatch {
public:
    double lap() {
        const Uint64 now = SDL_GetPerformanceCounter();
        const double ms = static_cast<double>(now - last_) * 1000.0 /
                          static_cast<double>(SDL_GetPerformanceFrequency());
        last_ = now;
        return ms;
    }

private:
    Uint64 last_ = SDL_GetPerformanceCounter();
};

bool isSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

// A display to connect to, or a video driver asked for by name.
bool displayNamed() {
    return isSet("SDL_VIDEODRIVER") || isSet("DISPLAY") || isSet("WAYLAND_DISPLAY");
}

bool videoDriverIsHeadless(const char* driver) {
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
                      std::strcmp(driver, "evdev") == 0);
}

}  // namespace

void Host::prepare() {
    // The game reads no typed text, so on X11 the input method skips the locale's table of
    // compose sequences, which takes longer to read than the rest of SDL's start together. A table
    // the user chose is kept.
    setenv("XCOMPOSEFILE", "/dev/null", 0);
    // Without a session bus, D-Bus would fork a helper to launch a private one, which would offer
    // none of the services SDL looks for there (screen saver, input methods) and could hang in a
    // process with threads. An address that does not exist makes that a plain failure.
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        struct stat bus {};
        const bool hasBus = runtime && *runtime &&
                            stat((std::string(runtime) + "/bus").c_str(), &bus) == 0 &&
                            S_ISSOCK(bus.st_mode);
        if (!hasBus) setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/session-bus", 1);
    }
    // The driver's start does not need the window; it runs while SDL connects to the display and
    // the program reads its pictures. With no display to connect to, there is no window to start
    // it for.
    if (!displayNamed()) return;
    warmUp_ = std::make_unique<egl::DriverWarmUp>();
    warmUp_->start();
}

Host::Host() = default;

Host::~Host() {
    close();
    warmUp_.reset();
}

bool Host::startVideo(std::string& error) {
    if (videoStarted_) return true;
    noDisplay_ = false;
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!displayNamed()) {
        error = "neither DISPLAY nor WAYLAND_DISPLAY is set";
        noDisplay_ = true;
        return false;
    }
    // With one kind of display about, go straight to it: probing the other only prints noise.
    if (!(asked && *asked)) {
        if (x11 && *x11 && !(wayland && *wayland)) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        if (wayland && *wayland && !(x11 && *x11)) SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
    }
    // GLES through EGL on X11 too, so the same GL library serves every platform.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    Stopwatch watch;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("SDL cannot start its video: ") + SDL_GetError();
        noDisplay_ = true;
        return false;
    }
    // SDL falls back to its offscreen driver when no display answers; only take that when asked.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (videoDriverIsHeadless(driver) && !(asked && std::strcmp(asked, driver) == 0)) {
        error = std::string("SDL found no display, only its ") + driver + " driver";
        noDisplay_ = true;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    videoStarted_ = true;
    startTimes_.video = watch.lap();
    return true;
}

bool Host::open(const WindowOptions& options, std::string& error) {
    if (!startVideo(error)) return false;
    Stopwatch watch;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
    if (!window_) {
        error = std::string("the window does not open: ") + SDL_GetError();
        close();
        return false;
    }
    startTimes_.window = watch.lap();
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error = std::string("no GLES 2 context for the window: ") + SDL_GetError();
        close();
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    // Late swap tearing where the driver has it, plain vsync otherwise.
    if (options.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    if (!options.vsync) SDL_GL_SetSwapInterval(0);

    // The upload context shares the window context's objects; made here, used on its own thread.
    std::string uploadError;
    std::unique_ptr<gles2::SharedContext> uploads = egl::makeSharedContextForCurrent(uploadError);
    if (!uploads) logInfo("textures are uploaded when first drawn: %s", uploadError.c_str());
    startTimes_.context = watch.lap();
    warmUp_.reset();  // done by now: the window's display waited for the driver

    renderer_ = std::make_unique<gles2::GlesRenderer>();
    if (!renderer_->init()) {
        error = "the GLES 2 renderer could not start (see the lines above)";
        close();
        return false;
    }
    if (uploads) renderer_->startBackgroundUploads(std::move(uploads));
    startTimes_.renderer = watch.lap();
    Director* director = Director::getInstance();
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    director->setOpenGLView(SdlGLView::create(this, static_cast<float>(w), static_cast<float>(h)));
    director->setRenderer(renderer_.get());
    refit();
    return true;
}

void Host::close() {
    Director* director = Director::getInstance();
    if (renderer_) {
        // Scenes and textures go while their GL context still exists.
        director->reset();
        SpriteFrameCache::getInstance().removeAll();
        TextureCache::getInstance().removeAllTextures();
        AutoreleasePool::shared().drain();
        renderer_.reset();
    }
    if (context_) {
        SDL_GL_DeleteContext(context_);
        context_ = nullptr;
    }
    if (window_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    videoStarted_ = false;
}

void Host::refit() {
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window_, &w, &h);
    SDL_GL_GetDrawableSize(window_, &pw, &ph);
    // Touches arrive in window units; pixels may be more of them on a dense screen.
    if (GLView* view = Director::getInstance()->getOpenGLView()) {
        view->setFrameSize(static_cast<float>(w), static_cast<float>(h));
    }
    renderer_->setFramebuffer(0, pw, ph);
}

void Host::present() {
    if (capture_) {
        renderer_->readPixels(*capture_);
        capture_ = nullptr;
    }
    SDL_GL_SwapWindow(window_);
    ++frames_;
    if (frames_ == 1) {
        startTimes_.firstFrame =
            static_cast<double>(SDL_GetPerformanceCounter() - firstFrameStarted_) * 1000.0 /
            static_cast<double>(SDL_GetPerformanceFrequency());
        if (firstFrame_) firstFrame_();
    }
}

void Host::updateLifecycle(Application& app) {
    const bool away = minimized_ || !focused_;
    if (away == background_) return;
    background_ = away;
    if (away) {
        input_.cancelAll();
        if (lifecycleObserver_) lifecycleObserver_(true);
        app.applicationDidEnterBackground();
    } else {
        if (lifecycleObserver_) lifecycleObserver_(false);
        app.applicationWillEnterForeground();
        resetClock_ = true;  // the time away is not played
    }
}

void Host::windowEvent(const SDL_WindowEvent& event, Application& app) {
    switch (event.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            refit();
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            minimized_ = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            minimized_ = false;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            focused_ = false;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            focused_ = true;
            break;
        case SDL_WINDOWEVENT_CLOSE:
            quit_ = true;
            break;
        default:
            break;
    }
    updateLifecycle(app);
}

void Host::pumpEvents(Application& app) {
    GLView* view = Director::getInstance()->getOpenGLView();
    const Size window = view ? view->getFrameSize() : Size();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            quit_ = true;
        } else if (event.type == SDL_WINDOWEVENT) {
            input_.flush();
            windowEvent(event.window, app);
        } else {
            input_.handle(event, window);
        }
    }
    input_.flush();
}

int Host::run(Application& app) {
    if (!renderer_) return 1;
    Stopwatch watch;
    if (app.run() != 0) {
        logError("the game did not start");
        return 1;
    }
    Director* director = Director::getInstance();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    startTimes_.launch = watch.lap();
    resetClock_ = true;
    while (!quit_ && !director->shouldEnd()) {
        if (frameHook_) frameHook_(frames_);
        pumpEvents(app);
        if (quit_ || director->shouldEnd()) break;
        if (!director->isAnimating()) {
            // Stopped (in the background): wait for the window to come back, without spinning.
            SDL_WaitEventTimeout(nullptr, 100);
            resetClock_ = true;
            continue;
        }
        const Uint64 now = SDL_GetPerformanceCounter();
        const double interval = director->getAnimationInterval();
        double dt = static_cast<double>(now - last) / frequency;
        if (resetClock_) dt = interval;
        resetClock_ = false;
        last = now;
        const float step = static_cast<float>(std::min(dt, kLongestStep));
        if (frameObserver_) {
            const Size frame = director->getOpenGLView()->getFrameSize();
            frameObserver_(step, frame.width, frame.height);
        }
        if (frames_ == 0) firstFrameStarted_ = now;
        director->mainLoop(step);
        // Vsync paces the loop where it works; otherwise sleep out the rest of the interval.
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / frequency;
        if (spent + 0.001 < interval) SDL_Delay(static_cast<Uint32>((interval - spent) * 1000.0));
    }
    return 0;
}

std::string userDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/juicestorm";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/share/juicestorm";
    return "";
}

std::string installFileStore(const std::string& folder) {
    if (folder.empty()) {
        logWarning("no folder for the settings (HOME is not set); they last until the game ends");
        UserDefault::getInstance().setBackend(std::make_unique<MemoryKeyValueBackend>());
        return "";
    }
    const std::string path = folder + "/settings.store";
    UserDefault::getInstance().setBackend(std::make_unique<FileKeyValueBackend>(path));
    return path;
}

void installAudio(std::vector<std::string> effects) {
    AudioEngine::getInstance().setBackend(
        std::make_unique<LateAudio>(&SdlMixerAudio::open, std::move(effects)));
}

}  // namespace sdl
}  // namespace engine
