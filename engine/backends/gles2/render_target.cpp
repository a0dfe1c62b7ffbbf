/*
 * Makes an offscreen colour texture with a framebuffer around it, and copies the framebuffer GL
 * reads from into an image. A resize tears the old pair down before building a new one, and binds
 * and deletes go through GlStateCache so that its record stays in step with GL. Both of these need
 * the context current; forget() only zeroes the members, which suits a context that is already
 * lost.
 */
#include "engine_gles2/render_target.h"

#include <cstdio>
#include <cstring>

#include "engine_gles2/gl_state.h"

namespace engine {
namespace gles2 {

RenderTarget::~RenderTarget() {
    // Deleting needs the context; owners destroy() or forget() first. Names left here belong to a
    // context that is gone or about to go.
}

bool RenderTarget::resize(int width, int height, GlStateCache& state, std::string& error) {
    if (width <= 0 || height <= 0) {
        error = "a render target needs a positive size";
        return false;
    }
    // An unchanged size keeps the texture and what is drawn in it; a new size loses the contents.
    if (valid() && width == width_ && height == height_) return true;
    destroy(state);
    glGenTextures(1, &texture_);
    state.bindTexture(texture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &framebuffer_);
    const GLuint previous = state.boundFramebuffer();
    state.bindFramebuffer(framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // With no known earlier binding there is nothing to restore, and the new framebuffer stays
    // bound.
    if (previous != GlStateCache::kUnknown) state.bindFramebuffer(previous);
    width_ = width;
    height_ = height;
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        char text[128];
        std::snprintf(text, sizeof text,
                      "the framebuffer of a %dx%d render target is incomplete (status 0x%04x)",
                      width, height, static_cast<unsigned>(status));
        error = text;
        destroy(state);
        return false;
    }
    return true;
}

void RenderTarget::destroy(GlStateCache& state) {
    if (framebuffer_) {
        // The cache drops the name before GL deletes it: GL may hand the same number out again,
        // and a stale entry could make a needed bind look redundant.
        state.forgetFramebuffer(framebuffer_);
        glDeleteFramebuffers(1, &framebuffer_);
    }
    if (texture_) {
        state.forgetTexture(texture_);
        glDeleteTextures(1, &texture_);
    }
    forget();
}

void RenderTarget::forget() {
    framebuffer_ = texture_ = 0;
    width_ = height_ = 0;
}

bool readFramebuffer(int width, int height, Image& out) {
    if (width <= 0 || height <= 0) return false;
    out.width = width;
    out.height = height;
    out.premultiplied = true;
    out.rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    // Rows must be packed without padding to fit the buffer: at width 3 a row is 12 bytes, and an
    // alignment of 8 would stretch it to 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
    if (glGetError() != GL_NO_ERROR) return false;
    // GL returns the bottom row first.
    flipRows(out);
    return true;
}

}  // namespace gles2
}  // namespace engine
