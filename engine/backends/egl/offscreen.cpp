#include "engine_egl/offscreen.h"

#include "display.h"

#include "engine/director.h"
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
