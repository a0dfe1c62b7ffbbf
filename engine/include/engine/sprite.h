// A sprite: a node that shows a rectangle of a texture, usually a sprite frame from a sheet, at
// its untrimmed size. The picture can be switched to another frame, and the shown rectangle
// narrowed (a progress bar shows the left part of its picture).
#pragma once

#include <string>

#include "engine/blend.h"
#include "engine/node.h"
#include "engine/quad.h"
#include "engine/retained.h"
#include "engine/sprite_frame.h"

namespace engine {

class Texture2D;

class Sprite : public Node {
public:
    // An empty sprite: no texture, no size.
    static Sprite* create();
    // The whole of an image file, through the texture cache; null when it cannot be loaded.
    static Sprite* create(const std::string& file);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // A frame of the sprite-frame cache; null (and one log line) when it is missing.
    static Sprite* createWithSpriteFrameName(const std::string& name);

    bool init() override;
    bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    bool initWithSpriteFrame(SpriteFrame* frame);

    const char* typeName() const override { return "Sprite"; }
    void describe(NodeDescription& out) const override;

    Texture2D* getTexture() const { return texture_.get(); }
    void setTexture(Texture2D* texture);
    // The rectangle of the texture shown (pixels, origin top-left); the content size follows it.
    void setTextureRect(const Rect& rect);
    void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return rect_; }
    bool isTextureRectRotated() const { return rectRotated_; }
    // Where the trimmed picture sits inside the content box (lower-left corner, y up).
    const Vec2& getOffsetPosition() const { return offsetPosition_; }

    void setDisplayFrame(SpriteFrame* frame);
    SpriteFrame* getDisplayFrame() const { return frame_.get(); }
    bool isFrameDisplayed(const SpriteFrame* frame) const { return frame_.get() == frame; }
    // Name of the frame shown ("" when the sprite was not made from a named frame).
    std::string getFrameName() const;

    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }
    void setFlippedX(bool flipped) { flipX_ = flipped; }
    void setFlippedY(bool flipped) { flipY_ = flipped; }
    bool isFlippedX() const { return flipX_; }
    bool isFlippedY() const { return flipY_; }

    void draw(Renderer& renderer, const AffineTransform& transform) override;
    // The sprite's picture as a quad in world space (transform = the node's world transform),
    // with its displayed colour and opacity premultiplied.
    void buildQuad(const AffineTransform& transform, Quad& out) const;

public:
    Sprite();

protected:
    Retained<Texture2D> texture_;
    Retained<SpriteFrame> frame_;
    Rect rect_;
    bool rectRotated_ = false;
    Vec2 unflippedOffset_;
    Vec2 offsetPosition_;
    BlendFunc blend_ = BlendFunc::ALPHA_PREMULTIPLIED;
    bool flipX_ = false, flipY_ = false;
};

}  // namespace engine
