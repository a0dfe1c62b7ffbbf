/*
 * Bundles a texture region with its rotation, trim offset and untrimmed size, ready for a sprite
 * to display.
 */
#include "engine/sprite_frame.h"

#include "engine/texture.h"

namespace engine {

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect, bool rotated,
                                 const Vec2& offset, const Size& originalSize) {
    return createObject<SpriteFrame>(texture, rect, rotated, offset, originalSize);
}

bool SpriteFrame::init(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                       const Size& originalSize) {
    texture_ = texture;
    rect_ = rect;
    rotated_ = rotated;
    offset_ = offset;
    // A size with a zero or negative side counts as not given, and the frame is then treated as
    // untrimmed.
    originalSize_ = (originalSize.width > 0 && originalSize.height > 0) ? originalSize : rect.size;
    return true;
}

}  // namespace engine
