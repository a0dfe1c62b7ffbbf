// A sprite frame: a rectangle of a texture with the trimming data of its sheet, so a sprite can
// show a packed picture at its original size.
#pragma once

#include <string>

#include "engine/geometry.h"
#include "engine/ref.h"
#include "engine/retained.h"
#include "engine/texture.h"

namespace engine {

class SpriteFrame : public Ref {
public:
    // rect: in texture pixels, origin top-left, size of the trimmed picture as shown (for a
    // rotated frame the region in the texture is rect.size turned, h x w).
    // offset: centre of the trimmed picture minus centre of the untrimmed one, y up.
    static SpriteFrame* create(Texture2D* texture, const Rect& rect, bool rotated = false,
                               const Vec2& offset = Vec2(), const Size& originalSize = Size());
    bool init(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
              const Size& originalSize);

    Texture2D* getTexture() const { return texture_.get(); }
    const Rect& getRect() const { return rect_; }
    bool isRotated() const { return rotated_; }
    const Vec2& getOffset() const { return offset_; }
    const Size& getOriginalSize() const { return originalSize_; }
    // Set by the sheet loader; dumps show it.
    const std::string& getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }

private:
    Retained<Texture2D> texture_;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
    std::string name_;
};

}  // namespace engine
