#include "engine_egl/offscreen.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>

#include "engine/director.h"
#include "engine/log.h"

namespace engine {
namespace egl {

namespace {

std::string eglFailure(const char* what) {
    char text[160];
    std::snprintf(text, sizeof text, "%s failed (EGL error 0x%04x)", what,
                  static_cast<unsigned>(eglGetError()));
    return text;
}

struct Display {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
    std::string error;
};

// One display for the process: initialising a display again after terminating it is slow in
// Mesa, and contexts come and go far more often than the display.
Display& sharedDisplay() {
    static Display d = [] {
        Display out;
        auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
            eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getPlatformDisplay) {
            out.error = "EGL has no eglGetPlatformDisplayEXT (is Mesa's libEGL installed?)";
            return out;
        }
        EGLDisplay display =
            getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display == EGL_NO_DISPLAY) {
            out.error = eglFailure("opening Mesa's surfaceless EGL display");
            return out;
        }
        EGLint major = 0, minor = 0;
        if (!eglInitialize(display, &major, &minor)) {
            out.error = eglFailure("eglInitialize on the surfaceless display") +
                        "; is libgl1-mesa-dri installed? EGL_LOG_LEVEL=warning tells more";
            return out;
        }
        const EGLint attributes[] = {EGL_SURFACE_TYPE,
                                     EGL_PBUFFER_BIT,
                                     EGL_RENDERABLE_TYPE,
                                     EGL_OPENGL_ES2_BIT,
                                     EGL_RED_SIZE,
                                     8,
                                     EGL_GREEN_SIZE,
                                     8,
                                     EGL_BLUE_SIZE,
                                     8,
                                     EGL_ALPHA_SIZE,
                                     8,
                                     EGL_NONE};
        EGLint count = 0;
        if (!eglChooseConfig(display, attributes, &out.config, 1, &count) || count < 1) {
            out.error = "no EGL configuration offers GLES 2 with 8-bit RGBA";
            return out;
        }
        out.display = display;
        return out;
    }();
    return d;
}

}  // namespace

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
    if (!eglMakeCurrent(d.display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        error = eglFailure("eglMakeCurrent without a surface");
        eglDestroyContext(d.display, context);
        return false;
    }
    context_ = context;
    state_.invalidate();
    if (!target_.resize(width, height, state_, error)) {
        destroy();
        return false;
    }
    state_.bindFramebuffer(target_.framebuffer());
    width_ = width;
    height_ = height;
    return true;
}

void OffscreenContext::destroy() {
    if (!context_) return;
    Display& d = sharedDisplay();
    eglMakeCurrent(d.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(d.display, static_cast<EGLContext>(context_));
    context_ = nullptr;
    target_.forget();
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

bool OffscreenContext::readPixels(Image& out) {
    if (!context_) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, target_.framebuffer());
    return gles2::readFramebuffer(width_, height_, out);
}

OffscreenRenderer::OffscreenRenderer() = default;

OffscreenRenderer::~OffscreenRenderer() {
    close();
}

bool OffscreenRenderer::open(int width, int height, std::string& error) {
    close();
    if (!context_.create(width, height, error)) return false;
    auto renderer = std::make_unique<gles2::GlesRenderer>();
    if (!renderer->init()) {
        error = "the GLES 2 renderer could not start in the offscreen context";
        context_.destroy();
        return false;
    }
    renderer->setFramebuffer(context_.framebuffer(), width, height);
    renderer_ = std::move(renderer);
    Director::getInstance()->setRenderer(renderer_.get());
    return true;
}

void OffscreenRenderer::close() {
    if (renderer_) {
        Director* director = Director::getInstance();
        if (&director->renderer() == renderer_.get()) director->setRenderer(nullptr);
        context_.makeCurrent();
        renderer_.reset();
    }
    context_.destroy();
}

bool OffscreenRenderer::capture(Image& out) {
    if (!renderer_) return false;
    return renderer_->readPixels(out);
}

bool OffscreenRenderer::writePng(const std::string& path, std::string& error) {
    Image image;
    if (!capture(image)) {
        error = path + ": no frame to write (the offscreen context is not open)";
        return false;
    }
    return engine::writePng(path, image, error);
}

bool OffscreenRenderer::recreateContext(std::string& error) {
    if (!renderer_) {
        error = "the offscreen renderer is not open";
        return false;
    }
    const int w = context_.width(), h = context_.height();
    context_.destroy();
    if (!context_.create(w, h, error)) return false;
    renderer_->setFramebuffer(context_.framebuffer(), w, h);
    return true;
}

}  // namespace egl
}  // namespace engine
