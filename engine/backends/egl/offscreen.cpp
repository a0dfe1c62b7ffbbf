/*
 * Makes a GLES 2 context on the shared display and draws into a texture-backed framebuffer instead
 * of a window surface. A context must be created before it can be made current or read, and a
 * non-null context_ is what marks it as existing. The display outlives each context, so destroying
 * and creating again repeats only the context and its framebuffer.
 */
#include "engine_egl/offscreen.h"

#include "display.h"

#include <cstdio>

#include "engine/log.h"

namespace engine {
namespace egl {

OffscreenContext::OffscreenContext() = default;

OffscreenContext::~OffscreenContext() {
    destroy();
}

bool OffscreenContext::create(int width, int height, std::string& error) {
    destroy();
    Display& d = sharedDisplay();
    if (d.display == EGL_NO_DISPLAY) {
        error = d.error;
        return false;
    }
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        error = eglFailure("eglBindAPI(GLES)");
        return false;
    }
    const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(d.display, d.config, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) {
        error = eglFailure("eglCreateContext(GLES 2)");
        return false;
    }
    // No surface is bound, so drawing has nowhere to go until makeFramebuffer() binds a
    // framebuffer object.
    if (!eglMakeCurrent(d.display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        error = eglFailure("eglMakeCurrent without a surface");
        eglDestroyContext(d.display, context);
        return false;
    }
    // Stored before makeFramebuffer() runs, because it reads the size from these fields and
    // destroy() needs context_ to clean up if it fails.
    context_ = context;
    width_ = width;
    height_ = height;
    if (!makeFramebuffer(error)) {
        destroy();
        return false;
    }
    return true;
}

bool OffscreenContext::makeFramebuffer(std::string& error) {
    glGenTextures(1, &colour_);
    glBindTexture(GL_TEXTURE_2D, colour_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // The null pointer allocates storage without filling it, so the pixels are undefined until
    // something is drawn or cleared.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        char text[128];
        std::snprintf(text, sizeof text,
                      "the offscreen framebuffer of %dx%d pixels is incomplete (status 0x%04x)",
                      width_, height_, static_cast<unsigned>(status));
        error = text;
        return false;
    }
    return true;
}

void OffscreenContext::destroy() {
    if (!context_) return;
    Display& d = sharedDisplay();
    // A context that is still current is only marked for deletion, so it is detached first. This
    // also leaves the calling thread with no current context.
    eglMakeCurrent(d.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(d.display, static_cast<EGLContext>(context_));
    context_ = nullptr;
    framebuffer_ = colour_ = 0;
    width_ = height_ = 0;
}

bool OffscreenContext::isValid() const {
    return context_ != nullptr;
}

bool OffscreenContext::makeCurrent() {
    if (!context_) return false;
    Display& d = sharedDisplay();
    return eglMakeCurrent(d.display, EGL_NO_SURFACE, EGL_NO_SURFACE,
                          static_cast<EGLContext>(context_)) == EGL_TRUE;
}

// Reads through whichever context is current on this thread, so this one must be current already.
// The framebuffer stays bound afterwards.
bool OffscreenContext::readPixels(Image& out) {
    if (!context_) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    out.width = width_;
    out.height = height_;
    out.premultiplied = true;
    out.rgba.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
    if (glGetError() != GL_NO_ERROR) return false;
    // GL returns the bottom row first, while the image is handed out top row first.
    flipRows(out);
    return true;
}

}  // namespace egl
}  // namespace engine
