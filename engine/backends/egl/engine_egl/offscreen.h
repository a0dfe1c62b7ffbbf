// Offscreen GL: a GLES 2 context through EGL on Mesa's surfaceless platform, so frames can be
// drawn and read back with no display at all. The render tests and the simulator's screenshots
// draw the running scene into its framebuffer and write it out as a PNG.
//
// What it supports: one context at a time per process, a framebuffer of a chosen size, reading
// it back as an engine::Image, and destroying and recreating the context (a lost context).
#pragma once

#include <GLES2/gl2.h>

#include <memory>
#include <string>

#include "engine/image.h"
#include "engine_gles2/gles2_renderer.h"
#include "engine_gles2/render_target.h"

namespace engine {
namespace egl {

class OffscreenContext {
public:
    OffscreenContext();
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    // Makes the context current with a framebuffer of width x height pixels bound. False with
    // the reason in `error` (no EGL, no surfaceless platform, no GLES 2 driver).
    bool create(int width, int height, std::string& error);
    // Releases the context and everything in it, as a lost context would: GL objects are not
    // deleted one by one, they go with the context.
    void destroy();
    bool isValid() const;
    bool makeCurrent();

    GLuint framebuffer() const { return target_.framebuffer(); }
    int width() const { return width_; }
    int height() const { return height_; }
    // The framebuffer's pixels, top row first, premultiplied as drawn.
    bool readPixels(Image& out);

private:
    void* context_ = nullptr;  // EGLContext
    gles2::GlStateCache state_;
    gles2::RenderTarget target_;
    int width_ = 0, height_ = 0;
};

// The engine drawn offscreen: a context, its framebuffer and a GLES 2 renderer that the director
// draws every frame with.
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

    gles2::GlesRenderer& renderer() { return *renderer_; }
    OffscreenContext& context() { return context_; }

    // The last frame drawn.
    bool capture(Image& out);
    bool writePng(const std::string& path, std::string& error);

    // Destroys the context and makes a new one of the same size, as when a host's surface is lost
    // and recreated. The renderer is left stale: the caller runs the lost-context steps
    // (invalidateStateCache, reloadDefaultPrograms, initPrimitives, texture reload, default state).
    bool recreateContext(std::string& error);

private:
    OffscreenContext context_;
    std::unique_ptr<gles2::GlesRenderer> renderer_;
};

}  // namespace egl
}  // namespace engine
