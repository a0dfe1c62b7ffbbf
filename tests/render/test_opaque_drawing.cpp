// Sprites of opaque pictures go out with blending off. Every case draws the same frame with that
// on and off and compares every pixel: the picture must not change, whatever the sprite's tint,
// opacity, turn or blend, and whatever lies under and over it.
#include <GLES2/gl2.h>

#include <functional>

#include "engine/blend.h"
#include "engine/sprite.h"
#include "render_fixture.h"

using namespace engine;

namespace jsrender {
namespace {

// Opaque noise-like colours, so a shifted or rounded texel shows.
Image opaquePicture() {
    Image image = solidImage(48, 40, kBlack);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 48; ++x)
            setImagePixel(
                image, x, y,
                Rgba{(x * 37 + y * 11) % 256, (x * 5 + y * 53) % 256, (x * 91 + y * 7) % 256, 255});
    }
    return image;
}

struct Case {
    const char* name;
    std::function<void(Sprite&)> setUp;
    bool withoutBlending;  // whether the opaque sprite may be drawn so
};

class OpaqueDrawing : public RenderTest {
protected:
    // Under: a translucent square; then the opaque sprite as the case sets it; over: a translucent
    // square across its corner.
    Image draw(const Case& c, bool optimised, bool& blendingWasOn) {
        scene_->removeAllChildren();
        renderer().setOpaqueWithoutBlending(optimised);
        Sprite* under =
            Sprite::createWithTexture(memoryTexture(solidImage(60, 60, {200, 40, 90, 120})));
        under->setPosition(150, 95);
        scene_->addChild(under);
        Sprite* sprite = Sprite::createWithTexture(memoryTexture(opaquePicture()));
        sprite->setPosition(160, 90);
        c.setUp(*sprite);
        scene_->addChild(sprite);
        const Image drawn = frame();
        // The opaque sprite's batch was the frame's last: the GL still has its blend state.
        blendingWasOn = glIsEnabled(GL_BLEND) == GL_TRUE;
        Sprite* over =
            Sprite::createWithTexture(memoryTexture(solidImage(30, 30, {20, 220, 60, 90})));
        over->setPosition(180, 105);
        scene_->addChild(over);
        return frame();
    }
};

TEST_F(OpaqueDrawing, DrawsTheSamePixelsWithBlendingOff) {
    const Case cases[] = {
        {"as it is", [](Sprite&) {}, true},
        {"tinted", [](Sprite& s) { s.setColor(Color3B(250, 120, 30)); }, true},
        {"turned and scaled",
         [](Sprite& s) {
             s.setRotation(23.5f);
             s.setScale(2.3f, 1.7f);
         },
         true},
        {"non-premultiplied blend",
         [](Sprite& s) { s.setBlendFunc(BlendFunc::ALPHA_NON_PREMULTIPLIED); }, true},
        {"half opacity", [](Sprite& s) { s.setOpacity(128); }, false},
        {"nearly opaque", [](Sprite& s) { s.setOpacity(254); }, false},
        {"additive", [](Sprite& s) { s.setBlendFunc(BlendFunc::ADDITIVE); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool blendedBefore = true, blendedAfter = true;
        const Image before = draw(c, false, blendedBefore);
        const Image after = draw(c, true, blendedAfter);
        EXPECT_TRUE(blendedBefore) << "with the switch off everything is blended";
        EXPECT_EQ(!blendedAfter, c.withoutBlending);
        ASSERT_EQ(before.rgba.size(), after.rgba.size());
        int differing = 0, worst = 0;
        for (std::size_t i = 0; i < before.rgba.size(); ++i) {
            const int d = std::abs(before.rgba[i] - after.rgba[i]);
            if (d > 0) ++differing;
            worst = std::max(worst, d);
        }
        EXPECT_EQ(worst, 0) << differing << " channel values differ";
    }
}

TEST_F(OpaqueDrawing, ATranslucentPictureIsAlwaysBlended) {
    Sprite* sprite =
        Sprite::createWithTexture(memoryTexture(solidImage(40, 40, {90, 90, 250, 254})));
    sprite->setPosition(160, 90);
    scene_->addChild(sprite);
    frame();
    EXPECT_EQ(glIsEnabled(GL_BLEND), GL_TRUE);
}

}  // namespace
}  // namespace jsrender
