// The window benchmark's scene (bench/window/scene.h) drawn with SFML 2.5's public API: one
// sf::VertexArray of quads rebuilt every frame and drawn with the atlas in one call, alpha-blended,
// the texture smoothed (bilinear), vsync off, every frame displayed. Prints the same line as
// bench_window.
//
// usage: sfml_scene SPRITES [--tiny] [--frames N] [--warmup N]
#include <sys/resource.h>
#include <time.h>

#include <SFML/Graphics.hpp>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "scene.h"

int main(int argc, char** argv) {
    using namespace windowbench;
    RunOptions run;
    if (!parseRun(argc, argv, run)) return 2;
    const int count = run.count, frames = run.frames, warmup = run.warmup;
    const bool tiny = run.tiny;
    sf::RenderWindow window(sf::VideoMode(kWidth, kHeight), "sfml_scene", sf::Style::Close);
    window.setVerticalSyncEnabled(false);
    sf::Image image;
    const std::vector<uint8_t> pixels = atlasPixels();
    image.create(kCell * kCells, kCell * kCells, pixels.data());
    sf::Texture atlas;
    atlas.loadFromImage(image);
    atlas.setSmooth(true);

    Thrower thrower(count);
    sf::VertexArray quads(sf::Quads, static_cast<std::size_t>(count) * 4);
    sf::RenderStates states(sf::BlendAlpha);
    states.texture = &atlas;
    const float half = kCell / 2.0f;

    auto frame = [&] {
        sf::Event event;
        while (window.pollEvent(event)) {
        }
        thrower.step();
        std::size_t k = 0;
        for (const Body& b : thrower.bodies()) {
            const float s = thrower.scale(b, tiny);
            const float a = b.angle * 3.14159265f / 180.0f;
            const float c = std::cos(a) * s * half, sn = std::sin(a) * s * half;
            // SFML counts y down from the top.
            const float x = b.x, y = static_cast<float>(kHeight) - b.y;
            const float u = static_cast<float>(b.cell % kCells * kCell);
            const float v = static_cast<float>(b.cell / kCells * kCell);
            const float cx[4] = {-1, 1, 1, -1}, cy[4] = {-1, -1, 1, 1};
            for (int i = 0; i < 4; ++i) {
                sf::Vertex& vert = quads[k++];
                vert.position =
                    sf::Vector2f(x + cx[i] * c - cy[i] * sn, y + cx[i] * sn + cy[i] * c);
                vert.texCoords = sf::Vector2f(u + (cx[i] + 1) * half, v + (cy[i] + 1) * half);
                vert.color = sf::Color::White;
            }
        }
        window.clear(sf::Color::Black);
        window.draw(quads, states);
        window.display();
    };
    for (int i = 0; i < warmup; ++i)
        frame();
    const auto wall0 = std::chrono::steady_clock::now();
    const double cpu0 = threadSeconds();
    for (int i = 0; i < frames; ++i)
        frame();
    const double cpu = threadSeconds() - cpu0;
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("cpu_ms %.3f wall_ms %.3f rss_mib %.1f\n", cpu * 1e3 / frames, wall * 1e3 / frames,
                static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}
