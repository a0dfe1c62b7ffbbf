#include "engine/sprite.h"

#include "engine/log.h"
#include "engine/node_description.h"
#include "engine/renderer.h"
#include "engine/sprite_frame_cache.h"
#include "engine/texture.h"
#include "engine/texture_cache.h"

namespace engine {

Sprite::Sprite() { anchorPoint_ = Vec2(0.5f, 0.5f); }

Sprite* Sprite::create() { return createObject<Sprite>(); }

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

bool Sprite::init() { return initWithTexture(nullptr, Rect(), false); }

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!Node::init()) return false;
    texture_ = texture;
    frame_.reset();
    setTextureRect(rect, rotated, rect.size);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame || !initWithTexture(frame->getTexture(), frame->getRect(), frame->isRotated())) return false;
    setDisplayFrame(frame);
    return true;
}

void Sprite::describe(NodeDescription& out) const {
    Node::describe(out);
    if (frame_ && !frame_->getName().empty()) out.fieldString("frame", frame_->getName());
}

void Sprite::setTexture(Texture2D* texture) { texture_ = texture; }

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, rectRotated_, rect.size); }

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
        if (firstTime("display-null-frame")) logWarning("setDisplayFrame: no frame; the sprite keeps its picture");
        return;
    }
    Retained<SpriteFrame> keep(frame);
    frame_ = frame;
    unflippedOffset_ = frame->getOffset();
    texture_ = frame->getTexture();
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
}

std::string Sprite::getFrameName() const { return frame_ ? frame_->getName() : std::string(); }

void Sprite::draw(Renderer& renderer, const AffineTransform& transform) {
    if (!texture_ || rect_.size.width <= 0 || rect_.size.height <= 0) return;
    renderer.drawSprite(*this, transform);
}

}  // namespace engine
