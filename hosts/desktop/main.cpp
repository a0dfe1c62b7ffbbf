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

}  // namespace

int main(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    desktop::DesktopOptions options;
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
    const desktop::AssetLookup assets = desktop::findAssets(
        options.assetDir, desktop::programFolder(), std::getenv("XDG_DATA_DIRS"));
    if (assets.folder.empty()) {
        std::fprintf(stderr, "juicestorm: %s\n", desktop::assetsNotFoundMessage(assets).c_str());
        return 1;
    }
    engine::setAssetRoot(assets.folder);
    desktop::ReplayDriver replay;
    if (!options.replayFile.empty()) {
        std::string error;
        if (!replay.load(options.replayFile, options, error)) {
            std::fprintf(stderr, "juicestorm: --replay: %s\n",
                         engine::printableText(error, true).c_str());
            return 1;
        }
    }
    // The seed is always known, so that a recording can say which one the session used.
    if (!options.seedGiven) options.seed = static_cast<long>(std::time(nullptr));
    desktop::ReadAhead readAhead;
    int status = 0;
    {
        engine::sdl::Window window;
        engine::sdl::WindowOptions windowOptions;
        windowOptions.width = options.width;
        windowOptions.height = options.height;
        windowOptions.fullscreen = options.fullscreen;
        windowOptions.letterbox = options.letterbox;
        windowOptions.vsync = options.vsync && !options.smokeTest;

        // Before any thread starts: SDL's start is arranged, then the GL driver starts and the
        // pictures are read on other threads while the window opens.
        engine::sdl::Window::prepareProcess();
        // Ctrl-C or a kill ends the session as closing the window does, so a recording keeps
        // its last whole frame and the settings are written.
        engine::sdl::Window::closeOnSignals();
        // Without a display there is nothing to wait for the settings for (another copy of the
        // game may hold them).
        if (!engine::sdl::Window::displayNamed()) {
            sayNoDisplay("neither DISPLAY nor WAYLAND_DISPLAY is set");
            return 1;
        }
        // The settings load before the window opens: a second copy of the game waits here, with
        // one line saying so, until the first closes, rather than behind a frozen window.
        engine::UserDefault::getInstance().setBackend(engine::sdl::makeFileStore(
            options.dataDir.empty() ? engine::sdl::userDataFolder() : options.dataDir, nullptr));
        // A signal while waiting for another copy ends this one before any window opens.
        if (const int signal = engine::sdl::Window::signalReceived()) {
            std::fprintf(stderr, "juicestorm: stopped while waiting for the other copy\n");
            return 128 + signal;
        }
        if (!options.replayFile.empty()) replay.installStore();
        // A display is named (checked above): the GL driver starts while the window opens.
        auto warmUp = std::make_unique<engine::egl::DriverWarmUp>();
        warmUp->start();
        // Pictures the read-ahead does not bring are read when first drawn, not when loaded: a
        // sheet no screen has drawn yet holds no memory.
        engine::TextureCache::getInstance().setDecodeOnLoad(false);
        desktop::chooseTextureFormats();
        const desktop::ReadAheadList list = desktop::readAheadList(options);
        readAhead.start(list.sheets, list.pictures, desktop::ReadAhead::threadsForThisMachine());

        std::unique_ptr<engine::gles2::GlesRenderer> renderer;
        const auto makeRenderer = [&renderer](std::string& error) -> engine::Renderer* {
            renderer = desktop::makeWindowRenderer(error);
            return renderer.get();
        };
        std::string error;
        if (!window.open(windowOptions, makeRenderer, error)) {
            if (window.noDisplay()) {
                sayNoDisplay(error);
            } else {
                std::fprintf(stderr, "juicestorm: %s\n", error.c_str());
            }
            return 1;
        }
        warmUp.reset();  // done by now: the window's display waited for the driver

        const auto servicesStarted = std::chrono::steady_clock::now();
        engine::HostLoop loop(window);
        engine::PlatformServices services;
        if (!options.mute) services.audio = engine::sdl::makeAudio();
        loop.install(std::move(services));
        if (options.mute) engine::AudioEngine::getInstance().setBackend(nullptr);

        // What was read ahead goes up to the GPU on the upload thread while the game starts.
        const auto waitStarted = std::chrono::steady_clock::now();
        const double servicesMs =
            std::chrono::duration<double, std::milli>(waitStarted - servicesStarted).count();
        for (engine::Texture2D* texture : readAhead.finish())
            renderer->uploadAhead(texture);
        const double readAheadWait = millisecondsSince(waitStarted);

        // Recording: every input set, key, lifecycle change and frame step goes to the file.
        recording::SessionRecorder recorder;
        if (!options.recordFile.empty()) {
            recording::Recording header;
            header.seed = options.seed;
            header.level = options.level;
            const engine::Size frame = window.viewSize();
            header.frameWidth = frame.width;
            header.frameHeight = frame.height;
            header.store = engine::UserDefault::getInstance().values();
            if (!recorder.start(options.recordFile, header, loop, error)) {
                std::fprintf(stderr, "juicestorm: --record: %s\n", error.c_str());
                return 1;
            }
        }

        if (!options.replayFile.empty()) {
            replay.attach(loop);
            window.setPresentObserver([&replay] { replay.framePresented(); });
            window.setStepSource([&replay] { return replay.nextStep(); });
        }

        std::unique_ptr<desktop::SmokeTest> smoke;
        if (options.smokeTest) smoke = std::make_unique<desktop::SmokeTest>(window, options);
        window.setFirstFrameCallback([&] {
            const double ms = millisecondsSince(started);
            const engine::sdl::StartTimes& t = window.startTimes();
            engine::logInfo(
                "first frame shown %.0f ms after start (SDL video %.1f, window %.1f, context %.1f, "
                "renderer %.1f, settings and sound %.1f, read-ahead wait %.1f, launch %.1f, first "
                "frame %.1f)",
                ms, t.video, t.window, t.context, t.renderer, servicesMs, readAheadWait, t.launch,
                t.firstFrame);
            if (smoke) smoke->firstFrameShown(ms);
        });
        std::unique_ptr<engine::Application> app = desktop::makeDesktopApplication(options);
        window.markLaunch();
        if (loop.launch(*app)) {
            window.run(loop);
        } else {
            status = 1;
        }
        recorder.finish();
        replay.detach();
        engine::UserDefault::getInstance().flush();
        if (smoke) status = smoke->finish(status);
        smoke.reset();
        // The scenes and textures end while the GL context is still there, then the renderer,
        // then the window.
        window.releaseGame();
        renderer.reset();
    }
    engine::AudioEngine::getInstance().setBackend(nullptr);
    SDL_Quit();
    return status;
}
