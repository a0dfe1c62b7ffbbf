// Offscreen GL: a GLES 2 context through EGL on Mesa's surfaceless platform, so frames can be
// drawn and read back with no display at all. The render tests and the simulator's screenshots
// draw the running scene into its framebuffer (with a renderer the host makes in it) and write it
// out as a PNG.
//
// What it supports: one context at a time per process, a framebuffer of a chosen size, reading
// it back as an engine::Image, and destroying and recreating the context (a lost context).
#pragma once

#include <GLES2/gl2.h>

#include <memory>
#include <string>

#include "engine/formats/image.h"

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

    GLuint framebuffer() const { return framebuffer_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // The framebuffer's pixels, top row first, premultiplied as drawn.
    bool readPixels(Image& out);

private:
    bool makeFramebuffer(std::string& error);

    void* context_ = nullptr;              // EGLContext
    GLuint framebuffer_ = 0, colour_ = 0;  // go with the context
    int width_ = 0, height_ = 0;
};

}  // namespace egl
}  // namespace engine
