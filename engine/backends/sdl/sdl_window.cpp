#include "engine_sdl/sdl_window.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include <malloc.h>
#include <sched.h>
#include <sys/stat.h>

#include "engine/audio.h"
#include "engine/autorelease_pool.h"
#include "engine/director.h"
#include "engine/glview.h"
#include "engine/host/file_store.h"
#include "engine/key_value_store.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/sprite_frame_cache.h"
#include "engine/texture_cache.h"
#include "engine_sdl/sdl_audio.h"

// Last: Xlib defines short names (None, Bool, Status) as macros.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace engine {
namespace sdl {

namespace {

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

bool videoDriverIsHeadless(const char* driver) {
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
                      std::strcmp(driver, "evdev") == 0);
}

// Another program can destroy the window outright (without a window manager nobody asks the game
// first, as `xdotool windowclose` does). Every request on the window then fails, and Xlib's way
// with a failed request is to print it and end the process, cutting a recording short. Failures
// on the game's own window instead mark it gone, and the loop ends on its last whole frame; any
// other failure goes to the handler that was there before (SDL's).
unsigned long gWindowId = 0;
Display* gDisplay = nullptr;
volatile std::sig_atomic_t gWindowGone = 0;
XErrorHandler gPreviousErrorHandler = nullptr;

int onXError(Display* display, XErrorEvent* event) {
    if (gWindowId != 0 && event->resourceid == gWindowId) {
        gWindowGone = 1;
        return 0;
    }
    return gPreviousErrorHandler ? gPreviousErrorHandler(display, event) : 0;
}

void watchForDestruction(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    gWindowId = static_cast<unsigned long>(info.info.x11.window);
    gDisplay = info.info.x11.display;
    gWindowGone = 0;
    const XErrorHandler previous = XSetErrorHandler(onXError);
    if (previous != onXError) gPreviousErrorHandler = previous;
}

}  // namespace

int Window::softwareRasterThreads(int usableCores) {
    if (usableCores <= 0 || usableCores > kFewCores) return 0;
    return 2 * usableCores;
}

void Window::prepareProcess() {
    // Mesa frees large blocks every frame (the software driver's copy of the frame on its way to
    // the display among them); glibc then trims the top of the heap and the next frame faults the
    // same pages in again, a few milliseconds a frame in the kernel. Keep up to 256 MiB of free
    // heap top instead: the peak is what the next frame needs anyway. A threshold set through
    // glibc's MALLOC_TRIM_THRESHOLD_ is kept (bench/memory.sh compares them).
    if (!std::getenv("MALLOC_TRIM_THRESHOLD_")) mallopt(M_TRIM_THRESHOLD, 256 << 20);
    // The game reads no typed text, so on X11 the input method skips the locale's table of
    // compose sequences, which takes longer to read than the rest of SDL's start together. A table
    // the user chose is kept.
    setenv("XCOMPOSEFILE", "/dev/null", 0);
    // Without a graphics card, Mesa draws with as many raster threads as the process may use
    // cores. On two cores that is two threads for two cores, and whenever the system wakes one of
    // them late (the X server, the sound, the game's own threads want a core too), the other
    // draws the whole frame alone: every third or fourth frame took twice as long. With more
    // threads than cores a thread that starts late finds the frame's tiles shared by the others.
    // A count the user chose is kept; drivers of real graphics cards do not read it.
    if (!std::getenv("LP_NUM_THREADS")) {
        cpu_set_t usable;
        CPU_ZERO(&usable);
        const int cores =
            sched_getaffinity(0, sizeof usable, &usable) == 0 ? CPU_COUNT(&usable) : 0;
        if (const int threads = softwareRasterThreads(cores); threads > 0)
            setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 0);
    }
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
}

bool Window::displayNamed() {
    return isSet("SDL_VIDEODRIVER") || isSet("DISPLAY") || isSet("WAYLAND_DISPLAY");
}

Window::~Window() {
    releaseGame();
    close();
}

bool Window::startVideo(std::string& error) {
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
    // GLES through GLX on X11 (its GLX_EXT_create_context_es2_profile; SDL takes EGL where that
    // is missing): Mesa's EGL on X11 sends a software driver's every frame through the X socket,
    // where its GLX puts it in shared memory. The upload context follows (glx_context.h).
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "0");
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

bool Window::open(const WindowOptions& options, const RendererFactory& makeRenderer,
                  std::string& error) {
    if (!startVideo(error)) return false;
    Stopwatch watch;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    int w = options.width, h = options.height;
    SDL_Rect display{};
    if (options.fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
        // Without a window manager (a bare X server, a kiosk) nobody grows a window to the
        // screen, so it is made the display's size and place from the start.
        if (SDL_GetDisplayBounds(0, &display) == 0 && display.w > 0 && display.h > 0) {
            x = display.x;
            y = display.y;
            w = display.w;
            h = display.h;
        }
    }
    window_ = SDL_CreateWindow(options.title.c_str(), x, y, w, h, flags);
    if (!window_) {
        error = std::string("the window does not open: ") + SDL_GetError();
        close();
        return false;
    }
    startTimes_.window = watch.lap();
    watchForDestruction(window_);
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
    startTimes_.context = watch.lap();

    renderer_ = makeRenderer ? makeRenderer(error) : nullptr;
    if (!renderer_) {
        if (error.empty()) error = "no renderer for the window";
        close();
        return false;
    }
    startTimes_.renderer = watch.lap();
    letterbox_ = options.letterbox;
    refit(nullptr);
    markLaunch();
    return true;
}

void Window::releaseGame() {
    if (!renderer_) return;
    // A window another program destroyed took its drawable with it, and the software driver has
    // been seen to corrupt its heap deleting textures after that: the renderer lets go of its GL
    // objects without the driver, and the process ends.
    if (gWindowGone != 0) renderer_->abandonContext();
    // Scenes and textures go while their GL context still exists.
    Director::getInstance()->reset();
    SpriteFrameCache::getInstance().removeAll();
    TextureCache::getInstance().removeAllTextures();
    AutoreleasePool::shared().drain();
    renderer_ = nullptr;
}

void Window::close() {
    if (context_) {
        SDL_GL_DeleteContext(context_);
        context_ = nullptr;
    }
    // A program that quit SDL first has closed the display and destroyed the window with it.
    if (window_ && !SDL_WasInit(SDL_INIT_VIDEO)) {
        window_ = nullptr;
        gWindowId = 0;
        gDisplay = nullptr;
    }
    if (window_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        // The answers to those requests (failures, if the window was destroyed already) come
        // while the handler above still takes them.
        if (gDisplay) XSync(gDisplay, False);
        gWindowId = 0;
        gDisplay = nullptr;
    }
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    videoStarted_ = false;
}

Size Window::viewSize() const {
    int w = 0, h = 0;
    if (window_) SDL_GetWindowSize(window_, &w, &h);
    return Size(static_cast<float>(w), static_cast<float>(h));
}

double Window::now() {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

std::size_t Window::lastDrawCalls() const {
    return renderer_ ? renderer_->drawCalls() : 0;
}

void Window::markLaunch() {
    launchStarted_ = SDL_GetPerformanceCounter();
}

void Window::refit(HostLoop* loop) {
    int pw = 0, ph = 0;
    SDL_GL_GetDrawableSize(window_, &pw, &ph);
    // Touches arrive in window units; pixels may be more of them on a dense screen.
    const Size size = viewSize();
    if (loop) loop->resize(size.width, size.height);
    if (renderer_) renderer_->setTargetSize(pw, ph);
}

void Window::present() {
    if (capture_ && renderer_) {
        renderer_->readPixels(*capture_);
        capture_ = nullptr;
    }
    SDL_GL_SwapWindow(window_);
    ++frames_;
    if (presented_) presented_();
    if (frames_ == 1) {
        startTimes_.firstFrame =
            static_cast<double>(SDL_GetPerformanceCounter() - firstFrameStarted_) * 1000.0 /
            static_cast<double>(SDL_GetPerformanceFrequency());
        if (firstFrame_) firstFrame_();
    }
}

void Window::updateLifecycle(HostLoop& loop) {
    const bool away = minimized_ || !focused_;
    if (away == loop.inBackground()) return;
    if (away) {
        input_.cancelAll(loop);
        loop.enterBackground();
    } else {
        loop.enterForeground();
    }
}

void Window::windowEvent(const SDL_WindowEvent& event, HostLoop& loop) {
    switch (event.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            refit(&loop);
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
    updateLifecycle(loop);
}

void Window::pollInput(HostLoop& loop) {
    const Size window = viewSize();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            quit_ = true;
        } else if (event.type == SDL_WINDOWEVENT) {
            input_.flush(loop);
            windowEvent(event.window, loop);
        } else if (event.type == SDL_KEYDOWN && !event.key.repeat &&
                   event.key.keysym.sym == kLetterboxKey) {
            input_.flush(loop);
            setLetterbox(!letterbox_);
        } else {
            input_.handle(event, window, loop);
        }
    }
    input_.finishRound(loop);
}

namespace {
volatile std::sig_atomic_t gSignalled = 0;

void noteSignal(int signal) {
    gSignalled = signal;
}
}  // namespace

void Window::closeOnSignals() {
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int Window::signalReceived() {
    return gSignalled;
}

bool Window::closing() const {
    if (gWindowGone != 0 && !saidWindowGone_) {
        saidWindowGone_ = true;
        logInfo("the window was destroyed by another program; the game ends");
    }
    return quit_ || gSignalled != 0 || gWindowGone != 0;
}

void Window::setLetterbox(bool on) {
    letterbox_ = on;
    if (GLView* view = Director::getInstance()->getOpenGLView())
        view->setResolutionPolicy(on ? ResolutionPolicy::Letterbox : ResolutionPolicy::ExactFit);
}

void Window::run(HostLoop& loop) {
    if (!renderer_ || !loop.launched()) return;
    setLetterbox(letterbox_);
    startTimes_.launch = static_cast<double>(SDL_GetPerformanceCounter() - launchStarted_) *
                         1000.0 / static_cast<double>(SDL_GetPerformanceFrequency());
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    Director* director = Director::getInstance();
    while (!closing()) {
        if (frameHook_) frameHook_(frames_);
        const Uint64 started = SDL_GetPerformanceCounter();
        if (frames_ == 0) firstFrameStarted_ = started;
        const uint64_t before = loop.framesRun();
        const float step = stepSource_ ? stepSource_() : 0.0f;
        if (!(stepSource_ ? loop.frameWithStep(step) : loop.frame())) break;
        if (loop.framesRun() == before) {
            // Stopped (in the background): wait for the window to come back, without spinning.
            SDL_WaitEventTimeout(nullptr, 100);
            continue;
        }
        // Vsync paces the loop where it works; otherwise sleep out the rest of the interval.
        const double interval = stepSource_ ? step : director->getAnimationInterval();
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - started) / frequency;
        if (spent + 0.001 < interval) SDL_Delay(static_cast<Uint32>((interval - spent) * 1000.0));
    }
    // Gone from the screen at once; the game and the sound shut down behind it.
    if (window_) SDL_HideWindow(window_);
}

std::string userDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/juicestorm";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/share/juicestorm";
    return "";
}

std::unique_ptr<KeyValueBackend> makeFileStore(const std::string& folder, std::string* path) {
    if (path) path->clear();
    if (folder.empty()) {
        logWarning("no folder for the settings (HOME is not set); they last until the game ends");
        return std::make_unique<MemoryKeyValueBackend>();
    }
    const std::string file = folder + "/settings.store";
    if (path) *path = file;
    // A copy waiting at load for another running copy gives up on Ctrl-C or a kill.
    FileKeyValueBackend::setLockWaitCancel([] { return gSignalled != 0; });
    return std::make_unique<FileKeyValueBackend>(file);
}

std::unique_ptr<AudioBackend> makeAudio() {
    return std::make_unique<LateAudio>(&SdlMixerAudio::open);
}

}  // namespace sdl
}  // namespace engine
