// The renderer's memory of the GL state it has set: program, bound texture and buffers, blend
// function, enabled attribute arrays, framebuffer, viewport and scissor. A call that would set
// what is already set issues no GL call. After a lost context (or foreign GL code) the cache is
// invalidated and the next call of each kind goes to GL again.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>

namespace engine {
namespace gles2 {

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelRect& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
    bool operator!=(const PixelRect& o) const { return !(*this == o); }
};

class GlStateCache {
public:
    // What the cache answers for state it does not know.
    static constexpr GLuint kUnknown = 0xFFFFFFFFu;

    // Forgets everything: the next call of each kind is issued.
    void invalidate();
    // The state every frame starts from: blending on (premultiplied alpha), no depth test, no face
    // culling, no scissor, texture unit 0, tightly packed pixel rows. Also updates the cache.
    void applyDefaults();

    void useProgram(GLuint program);
    void bindTexture(GLuint texture);
    // Turns blending on (if it was off) with these colour factors.
    void blendFunc(GLenum src, GLenum dst);
    // Turns blending off: what is drawn replaces what is there. The factors are kept for the next
    // blendFunc().
    void noBlending();
    // Bit i set = attribute array i enabled; arrays outside the mask are disabled.
    void enableAttributes(uint32_t mask);
    void bindArrayBuffer(GLuint buffer);
    void bindElementBuffer(GLuint buffer);
    void bindFramebuffer(GLuint framebuffer);
    void viewport(const PixelRect& rect);
    // Scissoring off when `rect` is null.
    void scissor(const PixelRect* rect);

    // Objects about to be deleted: the cache must not believe they are still bound.
    void forgetTexture(GLuint texture);
    void forgetBuffer(GLuint buffer);
    void forgetProgram(GLuint program);
    void forgetFramebuffer(GLuint framebuffer);

    // kUnknown after invalidate() until a framebuffer is bound.
    GLuint boundFramebuffer() const { return framebuffer_; }
    // GL calls the cache let through since it was made (benchmarks and tests read it).
    uint64_t callsIssued() const { return calls_; }

private:
    GLuint program_ = kUnknown;
    GLuint texture_ = kUnknown;
    GLenum blendSrc_ = kUnknown, blendDst_ = kUnknown;
    int blendOn_ = -1;  // -1 unknown
    uint32_t attributes_ = 0;
    bool attributesKnown_ = false;
    GLuint arrayBuffer_ = kUnknown, elementBuffer_ = kUnknown;
    GLuint framebuffer_ = kUnknown;
    PixelRect viewport_;
    bool viewportKnown_ = false;
    PixelRect scissor_;
    int scissorOn_ = -1;  // -1 unknown
    bool scissorRectKnown_ = false;
    uint64_t calls_ = 0;
};

}  // namespace gles2
}  // namespace engine
