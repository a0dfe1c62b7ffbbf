// juicestorm: the game in a desktop window. Options are listed by --help.
//
// The desktop host wires its backends here: SDL's window and input, GLES 2 as the renderer made
// in the window's context, EGL's shared context for the renderer's upload thread and its early
// driver start, SDL_mixer for sound and a file for the settings; frames run through the engine's
// host loop.
#include <SDL.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "asset_lookup.h"
#include "desktop_app.h"
#include "desktop_renderer.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/glview.h"
#include "engine/host/platform.h"
#include "engine/key_value_store.h"
#include "engine/log.h"
#include "engine/texture_cache.h"
#include "engine_egl/shared_context.h"
#include "engine_gles2/gles2_renderer.h"
#include "engine_sdl/sdl_window.h"
#include "options.h"
#include "read_ahead.h"
#include "recording.h"
#include "replay.h"
#include "smoke_test.h"

namespace {

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Where the simulator is built: beside this program (the target juicestorm-sim when it is not
// built yet).
std::string simulatorPath() {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "juicestorm-sim";
    std::string path(self, static_cast<std::size_t>(n));
    path = path.substr(0, path.rfind('/') + 1) + "juicestorm-sim";
    return access(path.c_str(), X_OK) == 0 ? path : path + " (build the target juicestorm-sim)";
}

void sayNoDisplay(const std::string& why) {
    std::fprintf(stderr,
                 "juicestorm: no display to open a window on (%s); the simulator %s plays the "
                 "game without one\n",
                 why.c_str(), simulatorPath().c_str());
}

// How the program ends when it stops before the game runs: the exit status, if it does.
using EarlyExit = std::optional<int>;

// --help and --version answer and end the program; a bad option ends it with one line.
EarlyExit readCommandLine(int argc, char** argv, desktop::DesktopOptions& options) {
    std::string message;
    switch (desktop::parseOptions(argc, argv, options, message)) {
        case desktop::ParseResult::Help:
            std::fputs(desktop::usageText(), stdout);
            return 0;
        case desktop::ParseResult::Version:
            std::printf("%s\n", desktop::versionText().c_str());
            return 0;
        case desktop::ParseResult::Error:
            std::fprintf(stderr, "juicestorm: %s\n", message.c_str());
            return 2;
        case desktop::ParseResult::Run:
            break;
    }
    return std::nullopt;
}

// --assets, else beside the program, else games/juicestorm in $XDG_DATA_DIRS.
bool findGameAssets(const desktop::DesktopOptions& options) {
    const desktop::AssetLookup assets = desktop::findAssets(
        options.assetDir, desktop::programFolder(), std::getenv("XDG_DATA_DIRS"));
    if (assets.folder.empty()) {
        std::fprintf(stderr, "juicestorm: %s\n", desktop::assetsNotFoundMessage(assets).c_str());
        return false;
    }
    engine::setAssetRoot(assets.folder);
    return true;
}

// A recording to watch is read whole before anything opens; it brings its own level and seed.
bool loadReplay(desktop::DesktopOptions& options, desktop::ReplayDriver& replay) {
    if (options.replayFile.empty()) return true;
    std::string error;
    if (!replay.load(options.replayFile, options, error)) {
        std::fprintf(stderr, "juicestorm: --replay: %s\n",
                     engine::printableText(error, true).c_str());
        return false;
    }
    return true;
}

// The seed is always known, so that a recording can say which one the session used.
void chooseSeed(desktop::DesktopOptions& options) {
    if (!options.seedGiven) options.seed = static_cast<long>(std::time(nullptr));
}

// What one session in the window holds, in the order it is made (and so ends in reverse): the
// window, the driver's early start, the renderer, the host loop, the recorder, the smoke test and
// the game.
struct WindowSession {
    const desktop::DesktopOptions& options;
    std::chrono::steady_clock::time_point started;
    engine::sdl::Window window;
    std::unique_ptr<engine::egl::DriverWarmUp> warmUp;
    std::unique_ptr<engine::gles2::GlesRenderer> renderer;
    std::unique_ptr<engine::HostLoop> loop;
    double servicesMs = 0;
    double readAheadWait = 0;
    recording::SessionRecorder recorder;
    std::unique_ptr<desktop::SmokeTest> smoke;
    std::unique_ptr<engine::Application> app;
};

// Before any thread starts: SDL's start is arranged, then the GL driver starts and the pictures
// are read on other threads while the window opens. Ctrl-C or a kill ends the session as closing
// the window does, so a recording keeps its last whole frame and the settings are written.
void prepareProcess() {
    engine::sdl::Window::prepareProcess();
    engine::sdl::Window::closeOnSignals();
}

// Without a display there is nothing to wait for the settings for (another copy of the game may
// hold them).
bool checkDisplayNamed() {
    if (engine::sdl::Window::displayNamed()) return true;
    sayNoDisplay("neither DISPLAY nor WAYLAND_DISPLAY is set");
    return false;
}

// The settings load before the window opens: a second copy of the game waits here, with one line
// saying so, until the first closes, rather than behind a frozen window. A signal while waiting
// ends this copy before any window opens.
EarlyExit openStore(const desktop::DesktopOptions& options, desktop::ReplayDriver& replay) {
    engine::UserDefault::getInstance().setBackend(engine::sdl::makeFileStore(
        options.dataDir.empty() ? engine::sdl::userDataFolder() : options.dataDir, nullptr));
    if (const int signal = engine::sdl::Window::signalReceived()) {
        std::fprintf(stderr, "juicestorm: stopped while waiting for the other copy\n");
        return 128 + signal;
    }
    if (!options.replayFile.empty()) replay.installStore();
    return std::nullopt;
}

// A display is named (checked before): the GL driver starts while the window opens, and the
// pictures of the first screens are read on other threads. Pictures the read-ahead does not
// bring are read when first drawn, not when loaded: a sheet no screen has drawn yet holds no
// memory.
void startDriverAndReadAhead(WindowSession& session, desktop::ReadAhead& readAhead) {
    session.warmUp = std::make_unique<engine::egl::DriverWarmUp>();
    session.warmUp->start();
    engine::TextureCache::getInstance().setDecodeOnLoad(false);
    desktop::chooseTextureFormats();
    const desktop::ReadAheadList list = desktop::readAheadList(session.options);
    readAhead.start(list.sheets, list.pictures, desktop::ReadAhead::threadsForThisMachine());
}

// The window, with the GLES 2 renderer made in its context.
bool openWindow(WindowSession& session) {
    const desktop::DesktopOptions& options = session.options;
    engine::sdl::WindowOptions windowOptions;
    windowOptions.width = options.width;
    windowOptions.height = options.height;
    windowOptions.fullscreen = options.fullscreen;
    windowOptions.letterbox = options.letterbox;
    windowOptions.vsync = options.vsync && !options.smokeTest;
    const auto makeRenderer = [&session](std::string& error) -> engine::Renderer* {
        session.renderer = desktop::makeWindowRenderer(error);
        return session.renderer.get();
    };
    std::string error;
    if (!session.window.open(windowOptions, makeRenderer, error)) {
        if (session.window.noDisplay()) {
            sayNoDisplay(error);
        } else {
            std::fprintf(stderr, "juicestorm: %s\n", error.c_str());
        }
        return false;
    }
    session.warmUp.reset();  // done by now: the window's display waited for the driver
    return true;
}

// The host loop with its sound (none with --mute), then what was read ahead goes up to the GPU
// on the upload thread while the game starts.
void startLoop(WindowSession& session, desktop::ReadAhead& readAhead) {
    const auto servicesStarted = std::chrono::steady_clock::now();
    session.loop = std::make_unique<engine::HostLoop>(session.window);
    engine::PlatformServices services;
    if (!session.options.mute) services.audio = engine::sdl::makeAudio();
    session.loop->install(std::move(services));
    if (session.options.mute) engine::AudioEngine::getInstance().setBackend(nullptr);

    const auto waitStarted = std::chrono::steady_clock::now();
    session.servicesMs =
        std::chrono::duration<double, std::milli>(waitStarted - servicesStarted).count();
    for (engine::Texture2D* texture : readAhead.finish())
        session.renderer->uploadAhead(texture);
    session.readAheadWait = millisecondsSince(waitStarted);
}

// Recording: every input set, key, lifecycle change and frame step goes to the file.
bool startRecording(WindowSession& session) {
    const desktop::DesktopOptions& options = session.options;
    if (options.recordFile.empty()) return true;
    recording::Recording header;
    header.seed = options.seed;
    header.level = options.level;
    const engine::Size frame = session.window.viewSize();
    header.frameWidth = frame.width;
    header.frameHeight = frame.height;
    header.store = engine::UserDefault::getInstance().values();
    std::string error;
    if (!session.recorder.start(options.recordFile, header, *session.loop, error)) {
        std::fprintf(stderr, "juicestorm: --record: %s\n", error.c_str());
        return false;
    }
    return true;
}

// A replay hands the loop its recorded input and frame steps, frame by frame.
void attachReplay(WindowSession& session, desktop::ReplayDriver& replay) {
    if (session.options.replayFile.empty()) return;
    replay.attach(*session.loop);
    session.window.setPresentObserver([&replay] { replay.framePresented(); });
    session.window.setStepSource([&replay] { return replay.nextStep(); });
}

// The first frame shown is logged with the times of the start's parts, and ends the smoke test's
// wait.
void watchFirstFrame(WindowSession& session) {
    if (session.options.smokeTest)
        session.smoke = std::make_unique<desktop::SmokeTest>(session.window, session.options);
    session.window.setFirstFrameCallback([&session] {
        const double ms = millisecondsSince(session.started);
        const engine::sdl::StartTimes& t = session.window.startTimes();
        engine::logInfo(
            "first frame shown %.0f ms after start (SDL video %.1f, window %.1f, context %.1f, "
            "renderer %.1f, settings and sound %.1f, read-ahead wait %.1f, launch %.1f, first "
            "frame %.1f)",
            ms, t.video, t.window, t.context, t.renderer, session.servicesMs, session.readAheadWait,
            t.launch, t.firstFrame);
        if (session.smoke) session.smoke->firstFrameShown(ms);
    });
}

// Launches the game and runs the window until it closes; 1 when the game does not start.
int play(WindowSession& session) {
    session.app = desktop::makeDesktopApplication(session.options);
    session.window.markLaunch();
    if (!session.loop->launch(*session.app)) return 1;
    session.window.run(*session.loop);
    return 0;
}

// The recording and the replay end, the settings are written and the smoke test reports; the
// scenes and textures end while the GL context is still there, then the renderer (the window
// ends with the session).
int endSession(WindowSession& session, desktop::ReplayDriver& replay, int status) {
    session.recorder.finish();
    replay.detach();
    engine::UserDefault::getInstance().flush();
    if (session.smoke) status = session.smoke->finish(status);
    session.smoke.reset();
    session.window.releaseGame();
    session.renderer.reset();
    return status;
}

// One session in the window, from the settings to the window's close. An early exit when it
// stops before the game runs; otherwise the session's status in `status`.
EarlyExit playInWindow(const desktop::DesktopOptions& options, desktop::ReplayDriver& replay,
                       desktop::ReadAhead& readAhead, std::chrono::steady_clock::time_point started,
                       int& status) {
    WindowSession session{options, started, {}, {}, {}, {}, 0, 0, {}, {}, {}};
    prepareProcess();
    if (!checkDisplayNamed()) return 1;
    if (const EarlyExit exit = openStore(options, replay)) return exit;
    startDriverAndReadAhead(session, readAhead);
    if (!openWindow(session)) return 1;
    startLoop(session, readAhead);
    if (!startRecording(session)) return 1;
    attachReplay(session, replay);
    watchFirstFrame(session);
    status = endSession(session, replay, play(session));
    return std::nullopt;
}

// The sound and SDL end after the window.
void closeSoundAndVideo() {
    engine::AudioEngine::getInstance().setBackend(nullptr);
    SDL_Quit();
}

}  // namespace

int main(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    desktop::DesktopOptions options;
    if (const EarlyExit exit = readCommandLine(argc, argv, options)) return *exit;
    if (!findGameAssets(options)) return 1;
    desktop::ReplayDriver replay;
    if (!loadReplay(options, replay)) return 1;
    chooseSeed(options);
    desktop::ReadAhead readAhead;
    int status = 0;
    if (const EarlyExit exit = playInWindow(options, replay, readAhead, started, status))
        return *exit;
    closeSoundAndVideo();
    return status;
}
