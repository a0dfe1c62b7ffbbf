// The engine drawn offscreen: an EGL surfaceless context with its framebuffer, and a GLES 2
// renderer made in it that the director draws every frame with. The simulator's screenshots, the
// render tests, the benchmarks and the JVM test natives draw through it; it is the one place where
// the two backends are wired together without a window.
#pragma once

#include <memory>
#include <string>

#include "engine/formats/image.h"
#include "engine_egl/offscreen.h"
#include "engine_gles2/gles2_renderer.h"

namespace offscreen {

class OffscreenRenderer {
public:
    OffscreenRenderer();
    ~OffscreenRenderer();
    OffscreenRenderer(const OffscreenRenderer&) = delete;
    OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

    // Creates the context and the renderer and makes it the director's renderer.
    bool open(int width, int height, std::string& error);
    // Takes the renderer off the director and ends the context.
    void close();
    bool isOpen() const { return renderer_ != nullptr; }

    engine::gles2::GlesRenderer& renderer() { return *renderer_; }
    engine::egl::OffscreenContext& context() { return context_; }

    // The last frame drawn.
    bool capture(engine::Image& out);
    bool writePng(const std::string& path, std::string& error);

    // Destroys the context and makes a new one of the same size, as when a host's surface is lost
    // and recreated. The renderer is left stale: the caller runs the lost-context steps
    // (invalidateStateCache, reloadDefaultPrograms, initPrimitives, texture reload, default state).
    bool recreateContext(std::string& error);

private:
    engine::egl::OffscreenContext context_;
    std::unique_ptr<engine::gles2::GlesRenderer> renderer_;
};

}  // namespace offscreen
