/*
 * Holds an image in memory as a texture with premultiplied alpha, and chooses the pixel layout for
 * an image. A texture starts with pixels or, through createUnloaded, with its size alone. The
 * pixel bytes can be dropped or taken away while the width and height stay, and each replacePixels
 * call raises generation_, by which a change of pixels can be noticed.
 */
#include "engine/texture.h"

#include <utility>

namespace engine {

// Returns false for Automatic and leaves layout untouched, so that chooseLayout decides by
// content.
bool explicitLayout(TexturePixelFormat wanted, PixelLayout& layout) {
    switch (wanted) {
        case TexturePixelFormat::RGBA8888:
            layout = PixelLayout::RGBA8888;
            return true;
        case TexturePixelFormat::RGB565:
            layout = PixelLayout::RGB565;
            return true;
        case TexturePixelFormat::RGBA4444:
            layout = PixelLayout::RGBA4444;
            return true;
        case TexturePixelFormat::Automatic:
            break;
    }
    return false;
}

PixelLayout chooseLayout(const Image& image, TexturePixelFormat wanted) {
    // An image already in another layout keeps it, whatever was wanted.
    if (image.layout != PixelLayout::RGBA8888) return image.layout;
    PixelLayout layout = PixelLayout::RGBA8888;
    if (explicitLayout(wanted, layout)) return layout;
    // RGB565 has no alpha and takes 2 bytes a pixel instead of 4, so only opaque images get it.
    return isOpaque(image) ? PixelLayout::RGB565 : PixelLayout::RGBA8888;
}

Texture2D* Texture2D::createWithImage(const Image& image, const std::string& source) {
    return createObject<Texture2D>(image, source);
}

Texture2D* Texture2D::createWithImage(Image&& image, const std::string& source) {
    // Tested before the move, so a refused image is still whole for the caller.
    if (image.width <= 0 || image.height <= 0) return nullptr;
    auto* texture = new Texture2D();
    texture->source_ = source;
    texture->pixels_ = std::move(image);
    // Multiplying twice would darken translucent pixels: half opacity would count as a quarter.
    if (!texture->pixels_.premultiplied) premultiplyAlpha(texture->pixels_);
    texture->width_ = texture->pixels_.width;
    texture->height_ = texture->pixels_.height;
    texture->premultiplied_ = true;
    texture->autorelease();
    return texture;
}

bool Texture2D::init(const Image& image, const std::string& source) {
    if (image.width <= 0 || image.height <= 0) return false;
    source_ = source;
    replacePixels(image);
    return true;
}

Texture2D* Texture2D::createUnloaded(const std::string& source, int width, int height) {
    if (source.empty() || width <= 0 || height <= 0) return nullptr;
    auto* texture = new Texture2D();
    texture->source_ = source;
    texture->width_ = width;
    texture->height_ = height;
    texture->premultiplied_ = true;
    texture->autorelease();
    return texture;
}

Texture2D::~Texture2D() = default;

void Texture2D::dropPixels() {
    pixels_.rgba.clear();
    // clear alone would keep the allocated memory.
    pixels_.rgba.shrink_to_fit();
}

Image Texture2D::takePixels() {
    Image taken = std::move(pixels_);
    pixels_.rgba.clear();  // sizes and the alpha flag stay, as after dropPixels()
    return taken;
}

void Texture2D::replacePixels(const Image& image) {
    pixels_ = image;
    if (!pixels_.premultiplied) premultiplyAlpha(pixels_);
    width_ = image.width;
    height_ = image.height;
    premultiplied_ = true;
    ++generation_;
}

void Texture2D::replacePixels(Image&& image) {
    pixels_ = std::move(image);
    if (!pixels_.premultiplied) premultiplyAlpha(pixels_);
    // Read from pixels_, because image has been moved from.
    width_ = pixels_.width;
    height_ = pixels_.height;
    premultiplied_ = true;
    ++generation_;
}

}  // namespace engine
