// An offscreen picture to draw into: a framebuffer object with an RGBA texture. Transitions draw a
// scene into one and then use it as a texture; the offscreen backend renders whole frames into
// one and reads them back.
#pragma once

#include <GLES2/gl2.h>

#include <string>

#include "engine/formats/image.h"

namespace engine {
namespace gles2 {

class GlStateCache;

class RenderTarget {
public:
    RenderTarget() = default;
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // Makes (or remakes, when the size differs) the texture and the framebuffer. False, with the
    // reason in `error`, when the framebuffer is incomplete.
    bool resize(int width, int height, GlStateCache& state, std::string& error);
    // Deletes the GL objects (the context is still current).
    void destroy(GlStateCache& state);
    // The context died with the objects in it: forget them without deleting.
    void forget();

    bool valid() const { return framebuffer_ != 0; }
    GLuint framebuffer() const { return framebuffer_; }
    GLuint texture() const { return texture_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    GLuint framebuffer_ = 0;
    GLuint texture_ = 0;
    int width_ = 0, height_ = 0;
};

// Reads the bound framebuffer's pixels into an image, top row first, premultiplied as drawn.
bool readFramebuffer(int width, int height, Image& out);

}  // namespace gles2
}  // namespace engine
