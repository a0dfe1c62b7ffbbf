// The renderer's textures on the GPU: uploads on first use (straight from the file in bands where
// the format allows), the map of what is uploaded and the coverage maps the trimmed bands read,
// releases, the hook a dying texture calls, and the adoption of uploads made ahead of use on the
// upload thread.
#include <string>
#include <utility>

#include "engine/formats/image.h"
#include "engine/log.h"
#include "engine/texture.h"
#include "engine_gles2/gles2_renderer.h"

namespace engine {
namespace gles2 {

GLuint GlesRenderer::lookUpTexture(Texture2D* texture) {
    if (!texture) return 0;
    if (!pendingAhead_.empty() && pendingAhead_.count(texture)) {
        pendingAhead_.erase(texture);
        adoptUpload(background_->take(texture));
    }
    auto it = uploads_.find(texture);
    Upload* known = it == uploads_.end() ? nullptr : &it->second;
    GLuint name = 0;
    if (known && known->name == texture->getName() && known->generation == texture->generation()) {
        name = known->name;
    } else {
        name = upload(texture, known);
    }
    if (name != 0) {
        lastTexture_ = texture;
        lastUpload_ = uploads_[texture];
    }
    return name;
}

GLuint GlesRenderer::uploadFromFile(Texture2D* texture, Upload* known, PixelLayout layout) {
    GLuint name = known ? known->name : 0;
    if (name == 0) glGenTextures(1, &name);
    state_.bindTexture(name);
    setSampling();
    int width = 0, height = 0;
    std::string error;
    std::shared_ptr<Coverage> coverage;
    if (!uploadFileInBands(texture->getSource(), layout, width, height, nullptr, error,
                           &coverage)) {
        if (firstTime("gles2-reload-" + texture->getSource()))
            logError("a picture cannot be drawn: %s", error.c_str());
        if (!known) {
            state_.forgetTexture(name);
            glDeleteTextures(1, &name);
        }
        return 0;
    }
    texture->setName(name);
    uploads_[texture] = Upload{name, texture->generation(), layout,
                               texelBytes(width, height, layout), std::move(coverage)};
    return name;
}

GLuint GlesRenderer::upload(Texture2D* texture, Upload* known) {
    PixelLayout banded = PixelLayout::RGBA8888;
    if (texture->pixels().rgba.empty() && !texture->getSource().empty() &&
        explicitLayout(texture->getPixelFormat(), banded)) {
        // Read straight into the texture: no copy of the whole picture on the way.
        return uploadFromFile(texture, known, banded);
    }
    if (texture->pixels().rgba.empty()) {
        // Pixels go once uploaded; after a lost context (or a reload) they come from the file.
        if (texture->getSource().empty()) {
            if (firstTime("gles2-no-pixels-" +
                          std::to_string(reinterpret_cast<uintptr_t>(texture)))) {
                logError("a texture made in memory has no pixels left to upload; it is not drawn");
            }
            return 0;
        }
        Image image;
        std::string error;
        if (!loadImageFile(texture->getSource(), image, error)) {
            if (firstTime("gles2-reload-" + texture->getSource())) {
                logError("a picture cannot be drawn: %s", error.c_str());
            }
            return 0;
        }
        texture->replacePixels(std::move(image));
    }
    Image scratch;
    const Image& pixels = packForUpload(texture->pixelsForUpload(), texture->getPixelFormat(),
                                        texture->getSource().empty(), scratch);
    const PixelLayout format = pixels.layout;
    GLuint name = known ? known->name : 0;
    if (name == 0) glGenTextures(1, &name);
    state_.bindTexture(name);
    setSampling();
    // The frame's state keeps rows tightly packed (alignment 1), which suits every format.
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(glFormatOf(format)), pixels.width,
                 pixels.height, 0, glFormatOf(format), glTypeOf(format), pixels.rgba.data());
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        if (firstTime("gles2-upload-" + texture->getSource())) {
            logError("texture %s (%dx%d, %s) could not be uploaded (GL error 0x%04x)",
                     texture->getSource().empty() ? "from memory" : texture->getSource().c_str(),
                     pixels.width, pixels.height, layoutName(format), error);
        }
        if (!known) {
            state_.forgetTexture(name);
            glDeleteTextures(1, &name);
        }
        return 0;
    }
    texture->setName(name);
    uploads_[texture] =
        Upload{name, texture->generation(), format, texelBytes(pixels.width, pixels.height, format),
               Coverage::of(pixels)};
    // File-backed pictures can be read again; the GPU copy is the one that counts now.
    if (!texture->getSource().empty()) texture->dropPixels();
    return name;
}

std::size_t GlesRenderer::texelBytes(int width, int height, PixelLayout format) {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
           bytesPerPixel(format);
}

bool GlesRenderer::uploadedAs(const Texture2D* texture, PixelLayout& format,
                              std::size_t& bytes) const {
    auto it = uploads_.find(texture);
    if (it == uploads_.end() || it->second.name == 0) return false;
    format = it->second.format;
    bytes = it->second.bytes;
    return true;
}

std::size_t GlesRenderer::uploadedTexelBytes() const {
    std::size_t total = 0;
    for (const auto& entry : uploads_)
        total += entry.second.bytes;
    return total;
}

std::size_t GlesRenderer::liveTextureNames() const {
    std::size_t names = 0;
    for (const auto& entry : uploads_)
        names += entry.second.name != 0 ? 1 : 0;
    return names;
}

void GlesRenderer::startBackgroundUploads(std::unique_ptr<SharedContext> context) {
    stopBackgroundUploads(true);
    background_ = std::make_unique<BackgroundUploads>(std::move(context));
}

bool GlesRenderer::uploadAhead(Texture2D* texture) {
    if (!background_ || !ready_ || !texture || uploads_.count(texture)) return false;
    if (!background_->add(texture)) return false;
    pendingAhead_.insert(texture);
    return true;
}

void GlesRenderer::releaseTexture(Texture2D* texture) {
    if (!texture || !ready_) return;
    if (!pendingAhead_.empty() && pendingAhead_.count(texture)) {
        pendingAhead_.erase(texture);
        adoptUpload(background_->take(texture));
    }
    auto it = uploads_.find(texture);
    if (it == uploads_.end()) return;
    if (texture->getSource().empty() && texture->pixels().rgba.empty()) return;
    flush();  // queued quads may still sample it
    if (lastTexture_ == texture) lastTexture_ = nullptr;
    GLuint name = it->second.name;
    uploads_.erase(it);
    if (name == 0) return;
    state_.forgetTexture(name);
    glDeleteTextures(1, &name);
    if (texture->getName() == name) texture->setName(0);
    retireAfterFrame_ = true;
}

void GlesRenderer::adoptUpload(BackgroundUploads::Outcome&& outcome) {
    Texture2D* texture = outcome.texture.get();
    if (!texture) return;
    pendingAhead_.erase(texture);
    if (outcome.name != 0) {
        texture->setName(outcome.name);
        // A texture whose pixels changed meanwhile has a newer generation and is uploaded again
        // into the same name when drawn.
        uploads_[texture] =
            Upload{outcome.name, outcome.generation, outcome.format,
                   texelBytes(texture->getPixelsWide(), texture->getPixelsHigh(), outcome.format),
                   std::move(outcome.coverage)};
        if (texture->getSource().empty() && texture->pixels().rgba.empty())
            texture->putPixelsBack(std::move(outcome.pixels));
    } else if (!outcome.pixels.rgba.empty() && texture->pixels().rgba.empty()) {
        texture->putPixelsBack(std::move(outcome.pixels));
    }
}

void GlesRenderer::adoptFinishedUploads() {
    if (!background_) return;
    for (BackgroundUploads::Outcome& outcome : background_->takeFinished())
        adoptUpload(std::move(outcome));
}

void GlesRenderer::stopBackgroundUploads(bool contextAlive) {
    if (!background_) return;
    for (BackgroundUploads::Outcome& outcome : background_->stop()) {
        // With the context lost, the names are void; the pixels come back from the textures'
        // files with the rest.
        if (!contextAlive) outcome.name = 0;
        adoptUpload(std::move(outcome));
    }
    background_.reset();
    pendingAhead_.clear();
}

void GlesRenderer::textureDied(const Texture2D* texture, uint32_t name, void* self) {
    auto* renderer = static_cast<GlesRenderer*>(self);
    if (renderer->lastTexture_ == texture) renderer->lastTexture_ = nullptr;
    auto it = renderer->uploads_.find(texture);
    // A handle left over from a lost context is not ours to delete.
    if (it == renderer->uploads_.end() || it->second.name != name) return;
    renderer->flush();  // pending quads may still sample it
    renderer->state_.forgetTexture(name);
    GLuint dead = name;
    glDeleteTextures(1, &dead);
    renderer->uploads_.erase(it);
}

}  // namespace gles2
}  // namespace engine
