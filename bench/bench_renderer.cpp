// The renderer's frame cost: N sprites from one atlas (128-unit cells), each with its own position,
// rotation and scale changing every frame, alpha-blended, at 1280 x 720, drawn offscreen by our
// GLES 2 renderer and, side by side in the same run, by SDL2's own renderer (SDL_RenderGeometry
// on its offscreen driver) from the very same scene graph and quads. The shrunk scene (sprites of
// 4 to 9 units) leaves almost nothing to fill, so the CPU's submission cost shows.
//
// Columns: Time is wall time per frame including the GPU (glFinish), CPU is the main thread's
// time; counters wall_ms, cpu_ms and draw_calls per frame (SDL's draw calls are its own business
// and are not counted).
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/autorelease_pool.h"
#include "engine/director.h"
#include "engine/glview.h"
#include "engine/layer.h"
#include "engine/renderer.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "engine_headless/headless.h"
#include "offscreen_renderer.h"
#include "window/scene.h"

using namespace engine;

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kCell = 128, kCells = 8;  // a 1024 x 1024 atlas of 64 pictures

double threadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The window benchmark's atlas: the offscreen figures and the window's are of the same pictures.
Image atlasImage() {
    Image image;
    image.width = image.height = kCell * kCells;
    image.rgba = windowbench::atlasPixels();
    return image;
}

// The scene both renderers draw: sprites that move, turn and breathe every frame. Each sprite's
// motion is a sum of sines of its own phase and the time; the sines of the phases are worked out
// once, so a frame costs the scene a few multiplications per sprite and the figures show the
// renderers rather than the maths library.
class SpriteField {
public:
    SpriteField(Texture2D* atlas, int count, bool shrunk) : count_(count), shrunk_(shrunk) {
        scene_ = Scene::create();
        for (int i = 0; i < count; ++i) {
            const int c = i % (kCells * kCells);
            Sprite* s = Sprite::createWithTexture(
                atlas, Rect(static_cast<float>(c % kCells * kCell),
                            static_cast<float>(c / kCells * kCell), kCell, kCell));
            scene_->addChild(s);
            const float k = static_cast<float>(i);
            const float phase = k * 0.618f;
            Motion m;
            m.sprite = s;
            m.sinX = std::sin(phase * 1.7f), m.cosX = std::cos(phase * 1.7f);
            m.sinY = std::sin(phase * 2.3f), m.cosY = std::cos(phase * 2.3f);
            m.sinW = std::sin(phase), m.cosW = std::cos(phase);
            m.turn = std::fmod(k * 37.0f, 360.0f);
            m.turnRate = 60.0f + static_cast<float>(i % 90);
            motions_.push_back(m);
        }
        step();
    }
    // Back to a fixed moment, so both renderers can be compared on the same picture.
    void rewind() { frame_ = 99; }
    void step() {
        ++frame_;
        const float t = static_cast<float>(frame_) / 60.0f;
        // sin(a + b) = sin a cos b + cos a sin b, with b the same for every sprite.
        const float sx = std::sin(t * 0.5f), cx = std::cos(t * 0.5f);
        const float sy = std::sin(t * 0.7f), cy = std::cos(t * 0.7f);
        const float sw = std::sin(t * 2.0f), cw = std::cos(t * 2.0f);
        const float smallest = shrunk_ ? 4.0f : 96.0f, range = shrunk_ ? 5.0f : 64.0f;
        for (const Motion& m : motions_) {
            m.sprite->setPosition(640.0f + 600.0f * (m.sinX * cx + m.cosX * sx),
                                  360.0f + 330.0f * (m.sinY * cy + m.cosY * sy));
            m.sprite->setRotation(m.turn + t * m.turnRate);
            const float wave = 0.5f + 0.5f * (m.sinW * cw + m.cosW * sw);
            m.sprite->setScale((smallest + range * wave) / kCell);
        }
    }
    Scene* scene() const { return scene_.get(); }

private:
    struct Motion {
        Sprite* sprite;
        float sinX, cosX, sinY, cosY, sinW, cosW;
        float turn, turnRate;  // degrees, degrees a second
    };
    Retained<Scene> scene_;
    std::vector<Motion> motions_;
    int count_;
    bool shrunk_;
    int frame_ = 0;
};

// Our renderer in an offscreen EGL context.
struct Ours {
    headless::Platform platform{kWidth, kHeight};
    offscreen::OffscreenRenderer offscreen;
    Retained<Texture2D> atlas;
    bool ok = false;
    Ours() {
        Director::getInstance()->getOpenGLView()->setDesignResolutionSize(
            kWidth, kHeight, ResolutionPolicy::ExactFit);
        std::string error;
        ok = offscreen.open(kWidth, kHeight, error);
        if (!ok) std::fprintf(stderr, "bench_renderer: %s\n", error.c_str());
        atlas = Texture2D::createWithImage(atlasImage(), "");
        AutoreleasePool::shared().drain();
    }
};

Ours& ours() {
    static Ours* instance = new Ours();  // lives to the end of the run with its context
    return *instance;
}

// SDL2's renderer on its offscreen video driver, fed the same quads one sprite a call.
class SdlGeometryRenderer : public Renderer {
public:
    SdlGeometryRenderer() {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "bench_renderer: SDL video: %s\n", SDL_GetError());
            return;
        }
        window_ =
            SDL_CreateWindow("bench", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
        if (!renderer_) {
            std::fprintf(stderr, "bench_renderer: SDL renderer: %s\n", SDL_GetError());
            return;
        }
        SDL_RendererInfo info;
        SDL_GetRendererInfo(renderer_, &info);
        name_ = info.name;
        Image image = atlasImage();
        premultiplyAlpha(image);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC,
                                     image.width, image.height);
        SDL_UpdateTexture(texture_, nullptr, image.rgba.data(), image.width * 4);
        SDL_SetTextureBlendMode(
            texture_,
            SDL_ComposeCustomBlendMode(
                SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD));
        SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
        finish_ = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
    }
    bool ok() const { return texture_ != nullptr && finish_ != nullptr; }
    const char* name() const { return name_; }

    void beginFrame() override {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    void endFrame() override {
        SDL_RenderFlush(renderer_);
        finish_();
    }
    void drawSprite(const Sprite& sprite, const AffineTransform& transform) override {
        Quad q;
        sprite.buildQuad(transform, q);
        const QuadVertex* in[4] = {&q.bl, &q.br, &q.tl, &q.tr};
        SDL_Vertex v[4];
        for (int i = 0; i < 4; ++i) {
            v[i].position.x = in[i]->x;
            v[i].position.y = static_cast<float>(kHeight) - in[i]->y;  // SDL counts y down
            v[i].color = SDL_Color{in[i]->r, in[i]->g, in[i]->b, in[i]->a};
            v[i].tex_coord.x = in[i]->u;
            v[i].tex_coord.y = in[i]->v;
        }
        static const int indices[6] = {0, 1, 2, 2, 1, 3};
        SDL_RenderGeometry(renderer_, texture_, v, 4, indices, 6);
    }
    void drawColorRect(const Size&, const Color4B&, uint8_t, const AffineTransform&) override {}
    void drawParticles(const ParticleSystem&, const AffineTransform&) override {}
    void drawTriangleStrip(const TriangleStrip&, const AffineTransform&) override {}

    // SDL keeps its own idea of the current GL context; make it pick its own again.
    void takeContext() { SDL_GL_MakeCurrent(window_, nullptr); }
    std::vector<uint8_t> readPixels() {
        std::vector<uint8_t> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
        SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ABGR8888, rgba.data(), kWidth * 4);
        return rgba;
    }

private:
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    const char* name_ = "none";
    void (*finish_)() = nullptr;
};

SdlGeometryRenderer& sdlRenderer() {
    static SdlGeometryRenderer* instance = [] {
        // The offscreen driver has GLES through EGL and needs no display.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        return new SdlGeometryRenderer();
    }();
    return *instance;
}

// Share of the frame's pixels something was drawn on: both renderers must show the same scene.
double coverage(const std::vector<uint8_t>& rgba) {
    size_t lit = 0;
    for (size_t i = 0; i < rgba.size(); i += 4)
        lit += (rgba[i] | rgba[i + 1] | rgba[i + 2]) != 0;
    return rgba.empty() ? 0.0
                        : 100.0 * static_cast<double>(lit) / static_cast<double>(rgba.size() / 4);
}

void report(benchmark::State& state, double wall, double cpu, double drawCalls, double lit) {
    const double frames = static_cast<double>(state.iterations());
    state.counters["wall_ms"] = wall * 1e3 / frames;
    state.counters["cpu_ms"] = cpu * 1e3 / frames;
    state.counters["draw_calls"] = drawCalls / frames;
    state.counters["lit_pct"] = lit;
}

void BM_Gles2Renderer(benchmark::State& state, bool shrunk) {
    Ours& o = ours();
    if (!o.ok) {
        state.SkipWithError("no offscreen GLES 2 context");
        return;
    }
    o.offscreen.context().makeCurrent();
    o.offscreen.renderer().invalidateStateCache();  // SDL may have used GL in between
    SpriteField field(o.atlas.get(), static_cast<int>(state.range(0)), shrunk);
    gles2::GlesRenderer& r = o.offscreen.renderer();
    double wall = 0, cpu = 0, calls = 0;
    for (auto _ : state) {
        const auto w0 = std::chrono::steady_clock::now();
        const double c0 = threadSeconds();
        field.step();
        r.beginFrame();
        field.scene()->visit(r, AffineTransform::identity());
        r.endFrame();
        glFinish();
        cpu += threadSeconds() - c0;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
        calls += static_cast<double>(r.drawCalls());
    }
    field.rewind();
    field.step();
    r.beginFrame();
    field.scene()->visit(r, AffineTransform::identity());
    r.endFrame();
    Image frame;
    o.offscreen.capture(frame);
    if (const char* dump = std::getenv("JS_BENCH_SHOTS")) {
        std::string error;
        writePng(std::string(dump) + "/ours-" + std::to_string(state.range(0)) +
                     (shrunk ? "s" : "") + ".png",
                 frame, error);
    }
    report(state, wall, cpu, calls, coverage(frame.rgba));
}

void BM_SdlRenderGeometry(benchmark::State& state, bool shrunk) {
    Ours& o = ours();  // the scene graph needs the director's design size
    SdlGeometryRenderer& r = sdlRenderer();
    if (!r.ok()) {
        state.SkipWithError("no SDL renderer on the offscreen driver");
        return;
    }
    r.takeContext();
    SpriteField field(o.atlas.get(), static_cast<int>(state.range(0)), shrunk);
    double wall = 0, cpu = 0;
    for (auto _ : state) {
        const auto w0 = std::chrono::steady_clock::now();
        const double c0 = threadSeconds();
        field.step();
        r.beginFrame();
        field.scene()->visit(r, AffineTransform::identity());
        r.endFrame();
        cpu += threadSeconds() - c0;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
    }
    field.rewind();
    field.step();
    r.beginFrame();
    field.scene()->visit(r, AffineTransform::identity());
    r.endFrame();
    const std::vector<uint8_t> pixels = r.readPixels();
    if (const char* dump = std::getenv("JS_BENCH_SHOTS")) {
        Image frame;
        frame.width = kWidth;
        frame.height = kHeight;
        frame.rgba = pixels;
        frame.premultiplied = true;
        std::string error;
        writePng(std::string(dump) + "/sdl-" + std::to_string(state.range(0)) +
                     (shrunk ? "s" : "") + ".png",
                 frame, error);
    }
    report(state, wall, cpu, 0, coverage(pixels));
    state.SetLabel(r.name());
}

// The visit alone: the tree walked, each sprite's transform and quad built into the renderer's
// batch, nothing sent to GL (the flush and the frame's GL calls are outside the timing). Against
// it, the same quads from a flat array of positions, turns and scales: what a sprite costs when
// there is no tree to walk. Both work out each transform again, as every sprite moves.
void BM_VisitIntoQuads(benchmark::State& state) {
    Ours& o = ours();
    if (!o.ok) {
        state.SkipWithError("no offscreen context");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    SpriteField field(o.atlas.get(), count, true);
    gles2::GlesRenderer& renderer = o.offscreen.renderer();
    double timed = 0;
    for (auto _ : state) {
        field.step();
        renderer.beginFrame();
        const auto t0 = std::chrono::steady_clock::now();
        field.scene()->visit(renderer, AffineTransform());
        const auto t1 = std::chrono::steady_clock::now();
        renderer.endFrame();
        const double seconds = std::chrono::duration<double>(t1 - t0).count();
        timed += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["ns_per_sprite"] =
        timed * 1e9 / (static_cast<double>(state.iterations()) * count);
}

void BM_FlatQuadLoop(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    struct Body {
        float x, y, degrees, scale;
        float u0, v0, u1, v1;
    };
    std::vector<Body> bodies(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const float k = static_cast<float>(i);
        const int c = i % (kCells * kCells);
        bodies[static_cast<size_t>(i)] =
            Body{640 + 600 * std::sin(k),      360 + 330 * std::cos(k),
                 std::fmod(k * 37.0f, 360.0f), 0.05f,
                 (c % kCells) / 8.0f,          (c / kCells) / 8.0f,
                 (c % kCells + 1) / 8.0f,      (c / kCells + 1) / 8.0f};
    }
    std::vector<Quad> quads(static_cast<size_t>(count));
    float t = 0;
    double timed = 0;
    for (auto _ : state) {
        t += 1.0f / 60.0f;
        const auto t0 = std::chrono::steady_clock::now();
        for (size_t i = 0; i < bodies.size(); ++i) {
            const Body& b = bodies[i];
            const float rad = (b.degrees + t * 60.0f) * 0.01745329252f;
            const float cs = std::cos(rad) * b.scale, sn = std::sin(rad) * b.scale;
            const float half = kCell / 2.0f;
            const float ax = -(cs * half + sn * half), ay = -(-sn * half + cs * half);
            const float x0 = b.x + ax, y0 = b.y + ay;
            const float wx = cs * kCell, wy = -sn * kCell, hx = sn * kCell, hy = cs * kCell;
            Quad& q = quads[i];
            q.bl = QuadVertex{x0, y0, b.u0, b.v1, 255, 255, 255, 255};
            q.br = QuadVertex{x0 + wx, y0 + wy, b.u1, b.v1, 255, 255, 255, 255};
            q.tl = QuadVertex{x0 + hx, y0 + hy, b.u0, b.v0, 255, 255, 255, 255};
            q.tr = QuadVertex{x0 + wx + hx, y0 + wy + hy, b.u1, b.v0, 255, 255, 255, 255};
        }
        benchmark::DoNotOptimize(quads.data());
        benchmark::ClobberMemory();
        const auto t1 = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(t1 - t0).count();
        timed += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["ns_per_sprite"] =
        timed * 1e9 / (static_cast<double>(state.iterations()) * count);
}

// A frenzy's fill at 1280 x 720: an opaque full-screen background and the soft-edged ellipse of
// glow stretched over it, as a frenzy frame draws them. range(0) picks what the renderer may save:
// 0 nothing (everything blended, whole quads), 1 the background unblended, 2 that and the glow
// cut to its ellipse; 3 is 2 with the background in RGBA8888 instead of RGB565, what a 16-bit
// picture costs the software rasteriser to sample; 4 and 5 lay a result screen's background over
// that frame (a full-screen RGBA8888 picture, opaque but for a soft rim), drawn blended and whole
// under everything blended (4) or with every saving: its opaque middles unblended and the frame
// under them not drawn (5). Counter filled_px: the pixels the quads cover, unblended_px: the
// part drawn with blending off (both before scissors).
void BM_FrenzyFill(benchmark::State& state) {
    Ours& o = ours();
    if (!o.ok) {
        state.SkipWithError("no offscreen GLES 2 context");
        return;
    }
    o.offscreen.context().makeCurrent();
    gles2::GlesRenderer& r = o.offscreen.renderer();
    r.invalidateStateCache();
    const int mode = static_cast<int>(state.range(0));
    Image background;
    background.width = kWidth;
    background.height = kHeight;
    background.rgba.resize(static_cast<size_t>(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            uint8_t* p = &background.rgba[(static_cast<size_t>(y) * kWidth + x) * 4];
            p[0] = static_cast<uint8_t>(x / 5);
            p[1] = static_cast<uint8_t>(y / 3);
            p[2] = static_cast<uint8_t>(120 + (x + y) % 60);
            p[3] = 255;
        }
    }
    constexpr int kGlowW = 958, kGlowH = 476;
    Image glow;
    glow.width = kGlowW;
    glow.height = kGlowH;
    glow.rgba.assign(static_cast<size_t>(kGlowW) * kGlowH * 4, 0);
    for (int y = 0; y < kGlowH; ++y) {
        for (int x = 0; x < kGlowW; ++x) {
            const double dx = (x + 0.5 - kGlowW / 2.0) / (kGlowW / 2.0);
            const double dy = (y + 0.5 - kGlowH / 2.0) / (kGlowH / 2.0);
            const double d = std::sqrt(dx * dx + dy * dy);
            if (d >= 1.0) continue;
            uint8_t* p = &glow.rgba[(static_cast<size_t>(y) * kGlowW + x) * 4];
            p[0] = 250;
            p[1] = static_cast<uint8_t>(120 + y / 4);
            p[2] = static_cast<uint8_t>(x / 4);
            p[3] = static_cast<uint8_t>(200 * (1.0 - d));
        }
    }
    Retained<Texture2D> backgroundTexture = Texture2D::createWithImage(background, "");
    if (mode == 3) backgroundTexture->setPixelFormat(TexturePixelFormat::RGBA8888);
    Retained<Texture2D> glowTexture = Texture2D::createWithImage(glow, "");
    Image cover;
    cover.width = kWidth;
    cover.height = kHeight;
    cover.rgba.resize(static_cast<size_t>(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            uint8_t* p = &cover.rgba[(static_cast<size_t>(y) * kWidth + x) * 4];
            const int rim = std::min(std::min(x, kWidth - 1 - x), std::min(y, kHeight - 1 - y));
            const int a = std::min(255, 60 + rim * 40);
            p[0] = static_cast<uint8_t>((40 + x % 90) * a / 255);
            p[1] = static_cast<uint8_t>((150 + y % 60) * a / 255);
            p[2] = static_cast<uint8_t>(190 * a / 255);
            p[3] = static_cast<uint8_t>(a);
        }
    }
    Retained<Texture2D> coverTexture = Texture2D::createWithImage(cover, "");
    Retained<Node> scene = Node::create();
    Sprite* back = Sprite::createWithTexture(backgroundTexture.get());
    back->setPosition(kWidth / 2.0f, kHeight / 2.0f);
    scene->addChild(back);
    Sprite* ellipse = Sprite::createWithTexture(glowTexture.get());
    ellipse->setPosition(kWidth / 2.0f, kHeight / 2.0f - 60);
    ellipse->setScale(1.35f, 1.5f);
    scene->addChild(ellipse);
    if (mode >= 4) {
        Sprite* result = Sprite::createWithTexture(coverTexture.get());
        result->setPosition(kWidth / 2.0f, kHeight / 2.0f);
        scene->addChild(result);
    }
    AutoreleasePool::shared().drain();
    r.setOpaqueWithoutBlending(mode >= 1 && mode != 4);
    r.setTrimTransparentEdges(mode >= 2 && mode != 4);
    for (auto _ : state) {
        r.beginFrame();
        scene->visit(r, AffineTransform::identity());
        r.endFrame();
        glFinish();
    }
    state.counters["filled_px"] = r.filledArea();
    state.counters["unblended_px"] = r.unblendedArea();
    r.setOpaqueWithoutBlending(true);
    r.setTrimTransparentEdges(true);
}

}  // namespace

BENCHMARK(BM_FrenzyFill)
    ->DenseRange(0, 5)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();
BENCHMARK(BM_VisitIntoQuads)->Arg(10000)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_FlatQuadLoop)->Arg(10000)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK_CAPTURE(BM_Gles2Renderer, full, false)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_SdlRenderGeometry, full, false)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Gles2Renderer, shrunk, true)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_SdlRenderGeometry, shrunk, true)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();

BENCHMARK_MAIN();
