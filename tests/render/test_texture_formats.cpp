// Pixel formats and deferred reading: opaque pictures go up in 16 bits and draw as they would in
// 32, a texture may ask for RGBA4444, pictures packed before upload (as the desktop read-ahead
// packs them) go up as they are, and a picture no frame has drawn is neither read nor uploaded.
#include <chrono>
#include <string>
#include <thread>

#include "engine/sprite.h"
#include "engine/texture_cache.h"
#include "engine_egl/shared_context.h"
#include "render_fixture.h"
#include "support/log_expectations.h"

using namespace engine;

namespace jsrender {
namespace {

// A horizontal ramp of grey to orange over 64 pixels, so rounding to fewer bits shows at every
// column; alpha as given.
Image rampImage(int alpha) {
    // The fill only gives the picture its size and four-byte layout, since the loops below
    // overwrite each of its pixels.
    Image image = solidImage(64, 32, Rgba{0, 0, 0, alpha});
    // The steps keep all channels inside a byte: at x = 63 the colour is 254, 249, 11. Rows are
    // identical, so a check may sample whichever row it likes.
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 64; ++x)
            setImagePixel(image, x, y, Rgba{128 + x * 2, 60 + x * 3, 200 - x * 3, alpha});
    }
    return image;
}

class TextureFormats : public RenderTest {
protected:
    // Centred on (160, 90), the 64-pixel picture covers columns 128 to 191 at one unit a pixel,
    // which is where expectRamp looks for it. Moving the sprite means changing expectRamp too.
    Sprite* addSprite(Texture2D* texture) {
        Sprite* sprite = Sprite::createWithTexture(texture);
        sprite->setPosition(160, 90);
        scene_->addChild(sprite);
        return sprite;
    }

    // Every column of the ramp drawn at one unit a pixel, against the colour the picture holds
    // (premultiplied, as drawn over black).
    static void expectRamp(const Image& drawn, const Image& picture, int tolerance) {
        int worst = 0;
        for (int x = 0; x < 64; ++x) {
            // Byte offset of column x in row 16 at four bytes a pixel, so the picture passed in
            // must be the unpacked ramp with straight alpha, not a packed or premultiplied copy.
            const size_t i = (static_cast<size_t>(16) * 64 + static_cast<size_t>(x)) * 4;
            const int a = picture.rgba[i + 3];
            // With alpha 200 the first column, 128, 60, 200, becomes 100, 47, 156 after integer
            // division; with alpha 255 the colours come through unchanged.
            const Rgba want{picture.rgba[i] * a / 255, picture.rgba[i + 1] * a / 255,
                            picture.rgba[i + 2] * a / 255, 255};
            const Rgba got = pixel(drawn, 128 + x, 90);
            worst = std::max({worst, std::abs(got.r - want.r), std::abs(got.g - want.g),
                              std::abs(got.b - want.b)});
            EXPECT_TRUE(near(got, want, tolerance))
                << "column " << x << ": " << describe(got) << " for " << describe(want);
        }
        // Recorded on passing runs as well, so the test report shows how much of the tolerance is
        // used up.
        RecordProperty("worst_channel_error", worst);
    }
};

TEST_F(TextureFormats, AnOpaquePictureGoesUpIn16BitsAndDrawsTheSame) {
    const Image picture = rampImage(255);
    Texture2D* texture = memoryTexture(picture);
    addSprite(texture);
    const Image drawn = frame();

    PixelLayout layout{};
    std::size_t bytes = 0;
    ASSERT_TRUE(renderer().uploadedAs(texture, layout, bytes));
    EXPECT_EQ(layout, PixelLayout::RGB565);
    EXPECT_EQ(bytes, 64u * 32u * 2u);
    // Five and six bits a channel, dithered: at most one level off, 8 of 255.
    expectRamp(drawn, picture, 9);
    EXPECT_EQ(texture->pixels().layout, PixelLayout::RGBA8888)
        << "a picture from memory keeps its own pixels as they were";
}

TEST_F(TextureFormats, ATranslucentPictureStaysIn32BitsUnlessItAsksForLess) {
    const Image picture = rampImage(200);
    Texture2D* plain = memoryTexture(picture);
    addSprite(plain);
    frame();
    PixelLayout layout{};
    std::size_t bytes = 0;
    ASSERT_TRUE(renderer().uploadedAs(plain, layout, bytes));
    EXPECT_EQ(layout, PixelLayout::RGBA8888);
    EXPECT_EQ(bytes, 64u * 32u * 4u);
    // The plain texture is the only one uploaded so far, so the renderer's total equals its 8192
    // bytes.
    EXPECT_EQ(renderer().uploadedTexelBytes(), 64u * 32u * 4u);

    // Left in place, the first sprite would show through the translucent second one, and
    // expectRamp assumes black behind the picture.
    scene_->removeAllChildren();
    Texture2D* small = memoryTexture(picture);
    // The format has to be set before the first frame that draws the texture, because that frame
    // uploads it.
    small->setPixelFormat(TexturePixelFormat::RGBA4444);
    addSprite(small);
    const Image drawn = frame();
    ASSERT_TRUE(renderer().uploadedAs(small, layout, bytes));
    EXPECT_EQ(layout, PixelLayout::RGBA4444);
    EXPECT_EQ(bytes, 64u * 32u * 2u);
    // Four bits a channel, dithered: within one level (17 of 255) and a little for the blend.
    expectRamp(drawn, picture, 20);
}

TEST_F(TextureFormats, APackedPictureGoesUpAsItIsOnEitherThread) {
    Image picture = rampImage(255);
    std::string error;
    const std::string path = writeFixturePicture(picture);
    ASSERT_FALSE(path.empty());
    // The file was written with straight alpha, while pixels handed to adoptImage are
    // premultiplied first.
    premultiplyAlpha(picture);
    // The draw-time pass runs first because nothing in the loop stops the upload thread once the
    // second pass has started it.
    for (const bool ahead : {false, true}) {
        SCOPED_TRACE(ahead ? "uploaded ahead" : "uploaded when drawn");
        // Each pass packs its own copy, as adoptImage takes the pixels over by move.
        Image packed = picture;
        packPixels(packed, PixelLayout::RGBA4444);
        ASSERT_EQ(packed.rgba.size(), 64u * 32u * 2u);
        // Both passes use the same path, so the cache is emptied to keep the second from meeting
        // the first one's texture.
        TextureCache::getInstance().removeAllTextures();
        Texture2D* texture = TextureCache::getInstance().adoptImage(std::move(packed), path);
        ASSERT_NE(texture, nullptr);
        if (ahead) {
            std::unique_ptr<gles2::SharedContext> context = egl::makeSharedContextForCurrent(error);
            ASSERT_TRUE(context) << error;
            renderer().startBackgroundUploads(std::move(context));
            ASSERT_TRUE(renderer().uploadAhead(texture));
            // Frames let the renderer adopt finished uploads. The new texture has no sprite yet,
            // so they cannot upload it by drawing it; the wait ends after 400 turns at the latest.
            for (int i = 0; i < 400 && renderer().uploadsAheadPending() > 0; ++i) {
                frame();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        scene_->removeAllChildren();
        addSprite(texture);
        const Image drawn = frame();
        PixelLayout layout{};
        std::size_t bytes = 0;
        ASSERT_TRUE(renderer().uploadedAs(texture, layout, bytes));
        // Left to the automatic choice, an opaque picture would become RGB565, so this layout
        // shows that the packed pixels were kept.
        EXPECT_EQ(layout, PixelLayout::RGBA4444);
        EXPECT_TRUE(texture->pixels().rgba.empty()) << "a file's picture goes once uploaded";
        expectRamp(drawn, rampImage(255), 20);
    }
    scene_->removeAllChildren();
    TextureCache::getInstance().removeAllTextures();
    removeFixturePicture(path);
}

TEST_F(TextureFormats, APictureNoFrameDrawsIsNeitherReadNorUploaded) {
    const std::string path = writeFixturePicture(rampImage(255));
    ASSERT_FALSE(path.empty());
    TextureCache& cache = TextureCache::getInstance();
    // The cache is shared by the whole process, so this setting and the path's format are put back
    // at the end of the test.
    cache.setDecodeOnLoad(false);
    // Naming 32 bits makes the later check meaningful, since this opaque ramp would otherwise go
    // up as RGB565.
    cache.setPixelFormat(path, TexturePixelFormat::RGBA8888);
    Texture2D* texture = cache.addImage(path);
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->pixels().rgba.empty()) << "only measured when loaded";
    EXPECT_EQ(texture->getPixelFormat(), TexturePixelFormat::RGBA8888);
    Sprite* sprite = addSprite(texture);
    // The sprite stays in the scene but hidden, so the frames below visit a scene that holds the
    // texture without drawing it.
    sprite->setVisible(false);
    for (int i = 0; i < 3; ++i)
        frame();
    PixelLayout layout{};
    std::size_t bytes = 0;
    EXPECT_FALSE(renderer().uploadedAs(texture, layout, bytes));
    EXPECT_EQ(texture->getName(), 0u);
    EXPECT_TRUE(texture->pixels().rgba.empty());
    EXPECT_EQ(renderer().uploadedTexelBytes(), 0u);

    sprite->setVisible(true);
    // This single frame has to read the file, upload it and draw it.
    const Image drawn = frame();
    ASSERT_TRUE(renderer().uploadedAs(texture, layout, bytes));
    EXPECT_EQ(layout, PixelLayout::RGBA8888) << "the cache's choice for the file holds";
    EXPECT_TRUE(texture->pixels().rgba.empty()) << "read for the upload, then dropped";
    // Nothing is packed to fewer bits here, so the tolerance only leaves room for rounding.
    expectRamp(drawn, rampImage(255), 2);

    cache.setPixelFormat(path, TexturePixelFormat::Automatic);
    cache.setDecodeOnLoad(true);
    scene_->removeAllChildren();
    cache.removeAllTextures();
    removeFixturePicture(path);
}

}  // namespace
}  // namespace jsrender
