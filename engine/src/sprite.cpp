/*
 * Makes a node that shows one rectangle of a texture, taken from a bare texture or from a sprite
 * frame. The factories allocate a sprite, run an init method and return it autoreleased, or delete
 * it and return null if the init fails. Both texture and frame setup go through setTextureRect,
 * which fixes the content size and where the trimmed picture sits in it. draw hands the sprite to
 * the renderer, and buildQuad turns the stored state into four vertices.
 */
#include "engine/sprite.h"

#include <utility>

#include "engine/log.h"
#include "engine/node_description.h"
#include "engine/renderer.h"
#include "engine/sprite_frame_cache.h"
#include "engine/texture.h"
#include "engine/texture_cache.h"

namespace engine {

Sprite::Sprite() {
    anchorPoint_ = Vec2(0.5f, 0.5f);
}

Sprite* Sprite::create() {
    return createObject<Sprite>();
}

Sprite* Sprite::create(const std::string& file) {
    Texture2D* texture = TextureCache::getInstance().addImage(file);
    if (!texture) return nullptr;
    return createWithTexture(texture);
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    if (!texture) return nullptr;
    const Size s = texture->getContentSize();
    return createWithTexture(texture, Rect(0, 0, s.width, s.height));
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect) {
    auto* sprite = new Sprite();
    if (sprite->initWithTexture(texture, rect, false)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return nullptr;
    auto* sprite = new Sprite();
    if (sprite->initWithSpriteFrame(frame)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    return createWithSpriteFrame(SpriteFrameCache::getInstance().getSpriteFrameByName(name));
}

bool Sprite::init() {
    return initWithTexture(nullptr, Rect(), false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!Node::init()) return false;
    texture_ = texture;
    frame_.reset();
    setTextureRect(rect, rotated, rect.size);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    // initWithTexture clears frame_, so setDisplayFrame has to come second; it also brings in the
    // frame's offset and untrimmed size, which initWithTexture does not know.
    if (!frame || !initWithTexture(frame->getTexture(), frame->getRect(), frame->isRotated()))
        return false;
    setDisplayFrame(frame);
    return true;
}

void Sprite::describe(NodeDescription& out) const {
    Node::describe(out);
    if (frame_ && !frame_->getName().empty()) out.fieldString("frame", frame_->getName());
}

// Swaps the texture alone. The rectangle, content size and frame stay as they were, so a texture
// laid out differently also needs a setTextureRect call.
void Sprite::setTexture(Texture2D* texture) {
    texture_ = texture;
}

void Sprite::setTextureRect(const Rect& rect) {
    setTextureRect(rect, rectRotated_, rect.size);
}

// rect.size is the upright size of the picture even when the region is stored rotated. With an
// untrimmed size of 100x80, a 60x40 rectangle and an offset of (5, -3), the picture starts at (20
// + 5, 20 - 3) = (25, 17).
void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    rect_ = rect;
    rectRotated_ = rotated;
    setContentSize(untrimmedSize);
    // The trimmed picture sits centred in the untrimmed box, moved by the frame's offset (y up).
    offsetPosition_ = Vec2((untrimmedSize.width - rect.size.width) / 2.0f + unflippedOffset_.x,
                           (untrimmedSize.height - rect.size.height) / 2.0f + unflippedOffset_.y);
}

void Sprite::setDisplayFrame(SpriteFrame* frame) {
    if (!frame) {
        if (firstTime("display-null-frame"))
            logWarning("setDisplayFrame: no frame; the sprite keeps its picture");
        return;
    }
    // Holds a reference until the method returns, so that replacing the old frame_ cannot free the
    // object the lines below still read.
    Retained<SpriteFrame> keep(frame);
    frame_ = frame;
    // Must be set before setTextureRect, which adds it into offsetPosition_.
    unflippedOffset_ = frame->getOffset();
    texture_ = frame->getTexture();
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
}

std::string Sprite::getFrameName() const {
    return frame_ ? frame_->getName() : std::string();
}

void Sprite::draw(Renderer& renderer, const AffineTransform& transform) {
    if (!texture_ || rect_.size.width <= 0 || rect_.size.height <= 0) return;
    renderer.drawSprite(*this, transform);
}

void Sprite::buildQuad(const AffineTransform& t, Quad& q) const {
    // One corner through the whole transform, the other three by the edges' images: 8 products
    // where transforming each corner takes 16.
    const float w = rect_.size.width, h = rect_.size.height;
    // With an identity transform, an offset of (25, 17) and a 60x40 rectangle, the corners run
    // from (25, 17) to (85, 57).
    const float x0 = offsetPosition_.x, y0 = offsetPosition_.y;
    const float blx = t.a * x0 + t.c * y0 + t.tx, bly = t.b * x0 + t.d * y0 + t.ty;
    const float wx = t.a * w, wy = t.b * w, hx = t.c * h, hy = t.d * h;

    // Texture coordinates: the rectangle is in pixels from the top-left corner. A rotated frame is
    // stored turned 90 degrees clockwise, occupying h x w pixels.
    const float iw = texture_ ? 1.0f / static_cast<float>(texture_->getPixelsWide()) : 1.0f;
    // Without a texture the scale is 1, so no null pointer is read.
    const float ih = texture_ ? 1.0f / static_cast<float>(texture_->getPixelsHigh()) : 1.0f;
    const float ox = rect_.origin.x, oy = rect_.origin.y;
    float ubl, vbl, ubr, vbr, utl, vtl, utr, vtr;
    if (!rectRotated_) {
        // v grows downwards: a 60x40 rectangle at (10, 20) in a 200x100 texture gives l 0.05, r
        // 0.35, top 0.2 and bottom 0.6.
        float l = ox * iw, r = (ox + w) * iw, top = oy * ih, bottom = (oy + h) * ih;
        if (flipX_) std::swap(l, r);
        if (flipY_) std::swap(top, bottom);
        ubl = l, vbl = bottom;
        ubr = r, vbr = bottom;
        utl = l, vtl = top;
        utr = r, vtr = top;
    } else {
        // Turned clockwise: the picture's top-left sits at the region's top-right.
        float l = ox * iw, r = (ox + h) * iw, top = oy * ih, bottom = (oy + w) * ih;
        // The picture's horizontal axis runs down the texture here, so flipX swaps top and bottom,
        // and flipY swaps left and right.
        if (flipX_) std::swap(top, bottom);
        if (flipY_) std::swap(l, r);
        ubl = l, vbl = top;
        ubr = l, vbr = bottom;
        utl = r, vtl = top;
        utr = r, vtr = bottom;
    }
    const uint8_t a = displayedOpacity_;
    // Colours are multiplied by opacity to match textures with premultiplied alpha: 200 at opacity
    // 128 becomes 25600 / 255, cut to 100.
    const auto r8 = static_cast<uint8_t>(displayedColor_.r * a / 255);
    const auto g8 = static_cast<uint8_t>(displayedColor_.g * a / 255);
    const auto b8 = static_cast<uint8_t>(displayedColor_.b * a / 255);
    q.bl = QuadVertex{blx, bly, ubl, vbl, r8, g8, b8, a};
    q.br = QuadVertex{blx + wx, bly + wy, ubr, vbr, r8, g8, b8, a};
    q.tl = QuadVertex{blx + hx, bly + hy, utl, vtl, r8, g8, b8, a};
    q.tr = QuadVertex{blx + wx + hx, bly + wy + hy, utr, vtr, r8, g8, b8, a};
}

}  // namespace engine
