// The window benchmark's own program: the desktop host's SDL window and renderer (the same window,
// context, renderer and upload thread the game gets), driven through the engine's HostLoop with
// vsync off and every frame presented, on the scene of scene.h. Each sprite is an engine Sprite
// in one Scene, moved, turned and scaled every frame, alpha-blended with bilinear filtering.
//
// usage: bench_window SPRITES [--tiny] [--frames N] [--warmup N]
// Prints one line: "cpu_ms X wall_ms Y rss_mib Z", where cpu_ms is the main thread's CPU time
// per frame (the scene's update, the visit, the quads, the GL calls and the present), wall_ms the
// time per frame and rss_mib the peak resident memory of the process.
#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "desktop_renderer.h"
#include "engine/autorelease_pool.h"
#include "engine/director.h"
#include "engine/glview.h"
#include "engine/host/platform.h"
#include "engine/layer.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "engine_sdl/sdl_window.h"
#include "scene.h"

using namespace engine;

int main(int argc, char** argv) {
    windowbench::RunOptions run;
    if (!windowbench::parseRun(argc, argv, run)) {
        std::fprintf(stderr, "usage: bench_window SPRITES [--tiny] [--frames N] [--warmup N]\n");
        return 2;
    }
    const int count = run.count, frames = run.frames, warmup = run.warmup;
    const bool tiny = run.tiny;

    sdl::Window::prepareProcess();
    sdl::Window window;
    sdl::WindowOptions options;
    options.width = windowbench::kWidth;
    options.height = windowbench::kHeight;
    options.vsync = false;
    options.title = "bench_window";
    std::unique_ptr<gles2::GlesRenderer> renderer;
    std::string error;
    const bool open = window.open(
        options,
        [&renderer](std::string& why) -> Renderer* {
            renderer = desktop::makeWindowRenderer(why);
            return renderer.get();
        },
        error);
    if (!open) {
        std::fprintf(stderr, "bench_window: %s\n", error.c_str());
        return 1;
    }
    {
        HostLoop loop(window);
        loop.install();
        Director* director = Director::getInstance();
        director->getOpenGLView()->setDesignResolutionSize(
            windowbench::kWidth, windowbench::kHeight, ResolutionPolicy::ExactFit);

        Image atlasImage;
        atlasImage.width = atlasImage.height = windowbench::kCell * windowbench::kCells;
        atlasImage.rgba = windowbench::atlasPixels();
        Retained<Texture2D> atlas(Texture2D::createWithImage(std::move(atlasImage), ""));

        windowbench::Thrower thrower(count);
        Retained<Scene> scene(Scene::create());
        std::vector<Sprite*> sprites;
        for (const windowbench::Body& b : thrower.bodies()) {
            const float cx = static_cast<float>(b.cell % windowbench::kCells * windowbench::kCell);
            const float cy = static_cast<float>(b.cell / windowbench::kCells * windowbench::kCell);
            Sprite* s = Sprite::createWithTexture(
                atlas.get(), Rect(cx, cy, windowbench::kCell, windowbench::kCell));
            scene->addChild(s);
            sprites.push_back(s);
        }
        director->runWithScene(scene.get());
        AutoreleasePool::shared().drain();

        auto update = [&] {
            thrower.step();
            std::vector<windowbench::Body>& bodies = thrower.bodies();
            for (std::size_t i = 0; i < bodies.size(); ++i) {
                const windowbench::Body& b = bodies[i];
                Sprite* s = sprites[i];
                s->setPosition(b.x, b.y);
                s->setRotation(b.angle);
                s->setScale(thrower.scale(b, tiny));
            }
        };
        for (int i = 0; i < warmup; ++i) {
            update();
            if (!loop.frameWithStep(windowbench::kStep)) return 1;
        }
        const auto wall0 = std::chrono::steady_clock::now();
        const double cpu0 = windowbench::threadSeconds();
        for (int i = 0; i < frames; ++i) {
            update();
            if (!loop.frameWithStep(windowbench::kStep)) return 1;
        }
        const double cpu = windowbench::threadSeconds() - cpu0;
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("cpu_ms %.3f wall_ms %.3f rss_mib %.1f\n", cpu * 1e3 / frames,
                    wall * 1e3 / frames, static_cast<double>(usage.ru_maxrss) / 1024.0);
        window.releaseGame();
        renderer.reset();
    }
    SDL_Quit();
    return 0;
}
