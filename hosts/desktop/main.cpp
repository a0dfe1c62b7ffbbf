// juicestorm: the game in a desktop window. Options are listed by --help.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "desktop_app.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/texture_cache.h"
#include "engine_sdl/sdl_host.h"
#include "options.h"
#include "sheet_preload.h"
#include "smoke_test.h"

int main(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    desktop::DesktopOptions options;
    std::string message;
    switch (desktop::parseOptions(argc, argv, options, message)) {
        case desktop::ParseResult::Help:
            std::fputs(desktop::usageText(), stdout);
            return 0;
        case desktop::ParseResult::Error:
            std::fprintf(stderr, "juicestorm: %s\n", message.c_str());
            return 2;
        case desktop::ParseResult::Run:
            break;
    }
    engine::setAssetRoot(options.assetDir.empty() ? JS_DEFAULT_ASSET_DIR : options.assetDir);
    desktop::SheetPreloader readAhead;
    readAhead.start(desktop::sheetsToReadAhead(options));

    int status = 0;
    {
        engine::sdl::Host host;
        engine::sdl::WindowOptions window;
        window.width = options.width;
        window.height = options.height;
        window.fullscreen = options.fullscreen;
        window.vsync = options.vsync && !options.smokeTest;
        std::string error;
        if (!host.open(window, error)) {
            if (host.noDisplay()) {
                std::fprintf(stderr,
                             "juicestorm: no display to open a window on (%s); the simulator "
                             "juicestorm-sim plays the game without one\n",
                             error.c_str());
            } else {
                std::fprintf(stderr, "juicestorm: %s\n", error.c_str());
            }
            SDL_Quit();
            return 1;
        }
        engine::sdl::installFileStore(options.dataDir.empty() ? engine::sdl::userDataFolder()
                                                              : options.dataDir);
        if (options.mute) {
            engine::AudioEngine::getInstance().setBackend(nullptr);
        } else {
            engine::sdl::installAudio();
        }

        readAhead.finish();

        std::unique_ptr<desktop::SmokeTest> smoke;
        if (options.smokeTest) smoke = std::make_unique<desktop::SmokeTest>(host, options);
        host.setFirstFrameCallback([&] {
            const double ms = std::chrono::duration<double, std::milli>(
                                  std::chrono::steady_clock::now() - started)
                                  .count();
            engine::logInfo("first frame shown %.0f ms after start", ms);
            if (smoke) smoke->firstFrameShown(ms);
        });
        std::unique_ptr<engine::Application> app = desktop::makeDesktopApplication(options);
        status = host.run(*app);
        if (smoke) status = smoke->finish(status);
        smoke.reset();
        // The host ends the scenes while the GL context is still there, then the application goes.
    }
    engine::AudioEngine::getInstance().setBackend(nullptr);
    SDL_Quit();
    return status;
}
