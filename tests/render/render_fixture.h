// A headless engine that draws through the GLES 2 renderer into an offscreen EGL framebuffer, and
// helpers to make small pictures and read pixels back. Pixel coordinates here are framebuffer
// pixels with y up, like design units.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/autorelease_pool.h"
#include "engine/director.h"
#include "engine/formats/image.h"
#include "engine/glview.h"
#include "engine/layer.h"
#include "engine/texture.h"
#include "engine/texture_cache.h"
#include "engine_headless/headless.h"
#include "offscreen_renderer.h"

namespace jsrender {

struct Rgba {
    int r = 0, g = 0, b = 0, a = 255;
};

inline bool near(const Rgba& x, const Rgba& y, int tolerance = 2) {
    return std::abs(x.r - y.r) <= tolerance && std::abs(x.g - y.g) <= tolerance &&
           std::abs(x.b - y.b) <= tolerance && std::abs(x.a - y.a) <= tolerance;
}

inline std::string describe(const Rgba& c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
           ", " + std::to_string(c.a) + ")";
}

// The pixel at (x, y), y counted from the bottom row.
inline Rgba pixel(const engine::Image& image, int x, int y) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return Rgba{-1, -1, -1, -1};
    const size_t i = (static_cast<size_t>(image.height - 1 - y) * static_cast<size_t>(image.width) +
                      static_cast<size_t>(x)) *
                     4;
    return Rgba{image.rgba[i], image.rgba[i + 1], image.rgba[i + 2], image.rgba[i + 3]};
}

// A straight-alpha picture of one colour.
inline engine::Image solidImage(int w, int h, const Rgba& c) {
    engine::Image image;
    image.width = w;
    image.height = h;
    image.rgba.resize(static_cast<size_t>(w * h * 4));
    for (int i = 0; i < w * h; ++i) {
        image.rgba[static_cast<size_t>(i * 4)] = static_cast<uint8_t>(c.r);
        image.rgba[static_cast<size_t>(i * 4 + 1)] = static_cast<uint8_t>(c.g);
        image.rgba[static_cast<size_t>(i * 4 + 2)] = static_cast<uint8_t>(c.b);
        image.rgba[static_cast<size_t>(i * 4 + 3)] = static_cast<uint8_t>(c.a);
    }
    return image;
}

// Sets one pixel of a picture, (x, y) with y counted from the top row as images store them.
inline void setImagePixel(engine::Image& image, int x, int y, const Rgba& c) {
    const size_t i =
        (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4;
    image.rgba[i] = static_cast<uint8_t>(c.r);
    image.rgba[i + 1] = static_cast<uint8_t>(c.g);
    image.rgba[i + 2] = static_cast<uint8_t>(c.b);
    image.rgba[i + 3] = static_cast<uint8_t>(c.a);
}

// Four quadrants of different colours, so every turn and flip of the picture shows.
inline engine::Image quadrantImage(int w, int h, const Rgba& topLeft, const Rgba& topRight,
                                   const Rgba& bottomLeft, const Rgba& bottomRight) {
    engine::Image image = solidImage(w, h, topLeft);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool right = x >= w / 2, bottom = y >= h / 2;
            setImagePixel(
                image, x, y,
                bottom ? (right ? bottomRight : bottomLeft) : (right ? topRight : topLeft));
        }
    }
    return image;
}

// Writes the picture as a PNG in a folder of its own; the path, or empty when that fails.
inline std::string writeFixturePicture(const engine::Image& image) {
    char dir[] = "/tmp/juicestorm-render-XXXXXX";
    if (!mkdtemp(dir)) return "";
    const std::string path = std::string(dir) + "/quadrants.png";
    std::string error;
    if (!engine::writePng(path, image, error)) return "";
    return path;
}

inline void removeFixturePicture(const std::string& path) {
    std::remove(path.c_str());
    rmdir(path.substr(0, path.rfind('/')).c_str());
}

inline engine::Texture2D* memoryTexture(const engine::Image& image) {
    return engine::Texture2D::createWithImage(image, "");
}

constexpr Rgba kBlack{0, 0, 0, 255};
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kYellow{255, 255, 0, 255};

class RenderTest : public ::testing::Test {
protected:
    // A 320 x 180 design area over a framebuffer of the same size: one unit, one pixel.
    void SetUp() override { open(320, 180, 320, 180); }

    void open(int framebufferWidth, int framebufferHeight, float designWidth, float designHeight) {
        platform_ = std::make_unique<engine::headless::Platform>(
            static_cast<float>(framebufferWidth), static_cast<float>(framebufferHeight));
        engine::Director* director = engine::Director::getInstance();
        director->getOpenGLView()->setDesignResolutionSize(designWidth, designHeight,
                                                           engine::ResolutionPolicy::ExactFit);
        std::string error;
        ASSERT_TRUE(offscreen_.open(framebufferWidth, framebufferHeight, error)) << error;
        scene_ = engine::Scene::create();
        director->runWithScene(scene_);
    }

    void TearDown() override {
        // Textures die while the renderer and its context still live, so their GL copies go too.
        platform_.reset();
        engine::TextureCache::getInstance().removeAllTextures();
        engine::AutoreleasePool::shared().drain();
        offscreen_.close();
    }

    // Runs one frame and reads back what it drew.
    engine::Image frame() {
        platform_->step();
        engine::Image image;
        EXPECT_TRUE(offscreen_.capture(image));
        return image;
    }

    engine::gles2::GlesRenderer& renderer() { return offscreen_.renderer(); }

    std::unique_ptr<engine::headless::Platform> platform_;
    offscreen::OffscreenRenderer offscreen_;
    engine::Scene* scene_ = nullptr;
};

}  // namespace jsrender
