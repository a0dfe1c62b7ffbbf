// juicestorm: the game in a desktop window. Options are listed by --help.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include "GameApplication.h"
#include "desktop_app.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/glview.h"
#include "engine/key_value_store.h"
#include "engine/keypad.h"
#include "engine/log.h"
#include "engine/texture_cache.h"
#include "engine/touch.h"
#include "engine_headless/headless.h"
#include "engine_sdl/sdl_host.h"
#include "options.h"
#include "read_ahead.h"
#include "recording.h"
#include "smoke_test.h"
#include "state_dump.h"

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
    // The seed is always known, so that a recording can say which one the session used.
    if (!options.seedGiven) options.seed = static_cast<long>(std::time(nullptr));
    desktop::ReadAhead readAhead;
    int status = 0;
    {
        engine::sdl::Host host;
        engine::sdl::WindowOptions window;
        window.width = options.width;
        window.height = options.height;
        window.fullscreen = options.fullscreen;
        window.vsync = options.vsync && !options.smokeTest;
        std::string error;
        // The GL driver starts and the pictures are read on other threads while the window opens.
        host.prepare();
        const desktop::ReadAheadList list = desktop::readAheadList(options);
        readAhead.start(list.sheets, list.pictures, desktop::ReadAhead::threadsForThisMachine());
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
        const auto servicesStarted = std::chrono::steady_clock::now();
        engine::sdl::installFileStore(options.dataDir.empty() ? engine::sdl::userDataFolder()
                                                              : options.dataDir);
        if (options.mute) {
            engine::AudioEngine::getInstance().setBackend(nullptr);
        } else {
            engine::sdl::installAudio(desktop::soundEffects(options));
        }

        // What was read ahead goes up to the GPU on the upload thread while the game starts.
        const auto waitStarted = std::chrono::steady_clock::now();
        const double services =
            std::chrono::duration<double, std::milli>(waitStarted - servicesStarted).count();
        for (engine::Texture2D* texture : readAhead.finish())
            host.renderer()->uploadAhead(texture);
        const double readAheadWait = std::chrono::duration<double, std::milli>(
                                         std::chrono::steady_clock::now() - waitStarted)
                                         .count();

        // Recording: every input set, key, lifecycle change and frame step goes to the file, and
        // the sounds pass through a recorder so the final dump lists them as a replay will.
        sim::Recorder recorder;
        engine::RecordingAudio* recordedAudio = nullptr;
        double recordedTime = 0;
        long recordedFrames = 0;
        engine::Size frameSize = engine::Director::getInstance()->getOpenGLView()->getFrameSize();
        if (!options.recordFile.empty()) {
            sim::Recording header;
            header.seed = options.seed;
            header.level = options.level > 0 ? options.level : 1;
            header.frameWidth = frameSize.width;
            header.frameHeight = frameSize.height;
            header.store = engine::UserDefault::getInstance().values();
            if (!recorder.open(options.recordFile, header, error)) {
                std::fprintf(stderr, "juicestorm: --record: %s\n", error.c_str());
                SDL_Quit();
                return 1;
            }
            auto audio = std::make_unique<engine::RecordingAudio>(
                engine::AudioEngine::getInstance().releaseBackend());
            recordedAudio = audio.get();
            engine::AudioEngine::getInstance().setBackend(std::move(audio));
            engine::Director* director = engine::Director::getInstance();
            director->getTouchDispatcher()->setObserver([&](engine::TouchPhase phase, int count,
                                                            const int* ids, const float* xs,
                                                            const float* ys) {
                static const char* const kPhases[] = {"down", "move", "up", "cancel"};
                sim::RecordedInput in;
                in.kind = sim::RecordedInput::Kind::Touch;
                in.name = kPhases[static_cast<int>(phase)];
                in.ids.assign(ids, ids + count);
                in.xs.assign(xs, xs + count);
                in.ys.assign(ys, ys + count);
                recorder.input(in);
            });
            director->getKeypadDispatcher()->setObserver([&](engine::KeyCode key) {
                sim::RecordedInput in;
                in.kind = sim::RecordedInput::Kind::Key;
                in.name = key == engine::KeyCode::Back ? "back" : "menu";
                recorder.input(in);
            });
            host.setLifecycleObserver([&](bool background) {
                sim::RecordedInput in;
                in.kind = sim::RecordedInput::Kind::App;
                in.name = background ? "background" : "foreground";
                recorder.input(in);
            });
            host.setFrameObserver([&](float dt, float width, float height) {
                if (width != frameSize.width || height != frameSize.height) {
                    frameSize = engine::Size(width, height);
                    sim::RecordedInput in;
                    in.kind = sim::RecordedInput::Kind::Resize;
                    in.width = width;
                    in.height = height;
                    recorder.input(in);
                }
                recorder.frame(dt);
                recordedTime += static_cast<double>(dt);
                ++recordedFrames;
            });
        }

        std::unique_ptr<desktop::SmokeTest> smoke;
        if (options.smokeTest) smoke = std::make_unique<desktop::SmokeTest>(host, options);
        host.setFirstFrameCallback([&] {
            const double ms = std::chrono::duration<double, std::milli>(
                                  std::chrono::steady_clock::now() - started)
                                  .count();
            const engine::sdl::StartTimes& t = host.startTimes();
            engine::logInfo(
                "first frame shown %.0f ms after start (SDL video %.1f, window %.1f, context %.1f, "
                "renderer %.1f, settings and sound %.1f, read-ahead wait %.1f, launch %.1f, first "
                "frame "
                "%.1f)",
                ms, t.video, t.window, t.context, t.renderer, services, readAheadWait, t.launch,
                t.firstFrame);
            if (smoke) smoke->firstFrameShown(ms);
        });
        std::unique_ptr<engine::Application> app = desktop::makeDesktopApplication(options);
        status = host.run(*app);
        if (recorder.isOpen()) {
            recorder.finish(sim::makeDump(
                recordedTime, static_cast<uint64_t>(recordedFrames > 0 ? recordedFrames - 1 : 0),
                *recordedAudio));
            engine::Director::getInstance()->getTouchDispatcher()->setObserver(nullptr);
            engine::Director::getInstance()->getKeypadDispatcher()->setObserver(nullptr);
        }
        if (smoke) status = smoke->finish(status);
        smoke.reset();
        // The host ends the scenes while the GL context is still there, then the application goes.
    }
    engine::AudioEngine::getInstance().setBackend(nullptr);
    SDL_Quit();
    return status;
}
