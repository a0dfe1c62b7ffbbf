#include "offscreen_renderer.h"

#include "engine/director.h"

namespace offscreen {

using engine::Director;

OffscreenRenderer::OffscreenRenderer() = default;

OffscreenRenderer::~OffscreenRenderer() {
    close();
}

bool OffscreenRenderer::open(int width, int height, std::string& error) {
    close();
    if (!context_.create(width, height, error)) return false;
    auto renderer = std::make_unique<engine::gles2::GlesRenderer>();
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

bool OffscreenRenderer::capture(engine::Image& out) {
    if (!renderer_) return false;
    return renderer_->readPixels(out);
}

bool OffscreenRenderer::writePng(const std::string& path, std::string& error) {
    engine::Image image;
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

}  // namespace offscreen
