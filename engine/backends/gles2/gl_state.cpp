#include "engine_gles2/gl_state.h"

namespace engine {
namespace gles2 {

namespace {
// GLES 2 guarantees at least eight vertex attributes, so indices 0 to 7 exist on any device.
constexpr int kMaxAttributes = 8;
}

void GlStateCache::invalidate() {
    program_ = texture_ = kUnknown;
    blendSrc_ = blendDst_ = kUnknown;
    blendOn_ = -1;
    attributesKnown_ = false;
    arrayBuffer_ = elementBuffer_ = kUnknown;
    framebuffer_ = kUnknown;
    viewportKnown_ = false;
    scissorOn_ = -1;
    scissorRectKnown_ = false;
}

void GlStateCache::applyDefaults() {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_DITHER);
    glEnable(GL_BLEND);
    blendOn_ = 1;
    glActiveTexture(GL_TEXTURE0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glClearColor(0, 0, 0, 1);
    calls_ += 9;
    blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    scissor(nullptr);
}

void GlStateCache::useProgram(GLuint program) {
    if (program == program_) return;
    program_ = program;
    glUseProgram(program);
    ++calls_;
}

void GlStateCache::bindTexture(GLuint texture) {
    if (texture == texture_) return;
    texture_ = texture;
    glBindTexture(GL_TEXTURE_2D, texture);
    ++calls_;
}

void GlStateCache::blendFunc(GLenum src, GLenum dst) {
    if (blendOn_ != 1) {
        glEnable(GL_BLEND);
        blendOn_ = 1;
        ++calls_;
    }
    if (src == blendSrc_ && dst == blendDst_) return;
    blendSrc_ = src;
    blendDst_ = dst;
    // Alpha always adds coverage, whatever the colour factors: pictures drawn into a render
    // target keep the alpha that composes them correctly later.
    glBlendFuncSeparate(src, dst, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    ++calls_;
}

void GlStateCache::noBlending() {
    if (blendOn_ == 0) return;
    glDisable(GL_BLEND);
    blendOn_ = 0;
    ++calls_;
}

void GlStateCache::enableAttributes(uint32_t mask) {
    for (int i = 0; i < kMaxAttributes; ++i) {
        const uint32_t bit = 1u << i;
        const bool want = (mask & bit) != 0;
        // With 0b111 known and 0b101 wanted, only array 1 changes, which is one call. While the
        // state is unknown, all eight arrays are set.
        if (attributesKnown_ && want == ((attributes_ & bit) != 0)) continue;
        if (want) {
            glEnableVertexAttribArray(static_cast<GLuint>(i));
        } else {
            glDisableVertexAttribArray(static_cast<GLuint>(i));
        }
        ++calls_;
    }
    attributes_ = mask;
    attributesKnown_ = true;
}

void GlStateCache::bindArrayBuffer(GLuint buffer) {
    if (buffer == arrayBuffer_) return;
    arrayBuffer_ = buffer;
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    ++calls_;
}

void GlStateCache::bindElementBuffer(GLuint buffer) {
    if (buffer == elementBuffer_) return;
    elementBuffer_ = buffer;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    ++calls_;
}

void GlStateCache::bindFramebuffer(GLuint framebuffer) {
    if (framebuffer == framebuffer_) return;
    framebuffer_ = framebuffer;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    ++calls_;
}

void GlStateCache::viewport(const PixelRect& rect) {
    if (viewportKnown_ && rect == viewport_) return;
    viewport_ = rect;
    viewportKnown_ = true;
    glViewport(rect.x, rect.y, rect.width, rect.height);
    ++calls_;
}

void GlStateCache::scissor(const PixelRect* rect) {
    const int on = rect ? 1 : 0;
    if (on != scissorOn_) {
        if (on) {
            glEnable(GL_SCISSOR_TEST);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        scissorOn_ = on;
        ++calls_;
    }
    // GL keeps the rectangle while the test is off, so clipping again to the same rectangle costs
    // just the enable.
    if (rect && (!scissorRectKnown_ || *rect != scissor_)) {
        scissor_ = *rect;
        scissorRectKnown_ = true;
        glScissor(rect->x, rect->y, rect->width, rect->height);
        ++calls_;
    }
}

void GlStateCache::forgetTexture(GLuint texture) {
    // GL may hand a deleted name out again; if it were still remembered here, binding the new
    // texture would be skipped.
    if (texture == texture_) texture_ = kUnknown;
}

void GlStateCache::forgetBuffer(GLuint buffer) {
    if (buffer == arrayBuffer_) arrayBuffer_ = kUnknown;
    if (buffer == elementBuffer_) elementBuffer_ = kUnknown;
}

void GlStateCache::forgetProgram(GLuint program) {
    if (program == program_) program_ = kUnknown;
}

void GlStateCache::forgetFramebuffer(GLuint framebuffer) {
    if (framebuffer == framebuffer_) framebuffer_ = kUnknown;
}

}  // namespace gles2
}  // namespace engine
