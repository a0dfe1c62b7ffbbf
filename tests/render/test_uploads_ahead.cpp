// Textures uploaded ahead of use on the renderer's upload thread, through a second context that
// shares objects with the drawing one: they must draw exactly as textures uploaded on first use,
// whenever the drawing thread gets to them, and nothing may be lost when the uploads are cut short
// by a lost context or a closed renderer.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "engine/retained.h"
#include "engine/sprite.h"
#include "engine/texture_cache.h"
#include "engine_egl/shared_context.h"
#include "render_fixture.h"
#include "support/log_expectations.h"

using namespace engine;

namespace jsrender {
namespace {

enum class Source { File, Memory };

// An upload context that cannot be made current: every upload comes back undone.
class DeadContext : public gles2::SharedContext {
public:
    bool makeCurrent() override { return false; }
    void release() override {}
};

class UploadsAhead : public RenderTest, public ::testing::WithParamInterface<Source> {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        path_ = writeFixturePicture(quadrantImage(40, 30, kRed, kGreen, kBlue, kYellow));
        ASSERT_FALSE(path_.empty());
    }
    void TearDown() override {
        RenderTest::TearDown();
        removeFixturePicture(path_);
    }

    void startUploads() {
        std::string error;
        std::unique_ptr<gles2::SharedContext> context = egl::makeSharedContextForCurrent(error);
        ASSERT_TRUE(context) << error;
        renderer().startBackgroundUploads(std::move(context));
    }

    // The quadrant picture, read from its file as the desktop's read-ahead does, or made in memory.
    Texture2D* makeTexture() {
        Image image;
        std::string error;
        EXPECT_TRUE(loadImageFile(path_, image, error)) << error;
        if (GetParam() == Source::Memory) return memoryTexture(image);
        premultiplyAlpha(image);
        return TextureCache::getInstance().adoptImage(std::move(image), path_);
    }

    Sprite* addSprite(Texture2D* texture, float x, float y) {
        Sprite* sprite = Sprite::createWithTexture(texture);
        sprite->setPosition(x, y);
        scene_->addChild(sprite);
        return sprite;
    }

    // Frames (the sprite hidden by the caller) until the renderer has adopted every upload.
    bool framesUntilAdopted() {
        for (int i = 0; i < 400; ++i) {
            frame();
            if (renderer().uploadsAheadPending() == 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    static void expectQuadrants(const Image& image, int x, int y) {
        EXPECT_TRUE(near(pixel(image, x - 10, y + 7), kRed))
            << describe(pixel(image, x - 10, y + 7));
        EXPECT_TRUE(near(pixel(image, x + 10, y + 7), kGreen));
        EXPECT_TRUE(near(pixel(image, x - 10, y - 7), kBlue));
        EXPECT_TRUE(near(pixel(image, x + 10, y - 7), kYellow));
    }

    void expectCpuPixels(Texture2D* texture) {
        // A file's picture can be read again, so its CPU copy goes; one from memory must stay.
        if (GetParam() == Source::File)
            EXPECT_TRUE(texture->pixels().rgba.empty());
        else
            EXPECT_EQ(texture->pixels().rgba.size(), 40u * 30u * 4u);
    }

    std::string path_;
};

TEST_P(UploadsAhead, UploadedOnTheirThreadTheyDrawLikeAnyOther) {
    startUploads();
    Texture2D* texture = makeTexture();
    ASSERT_TRUE(renderer().uploadAhead(texture));
    EXPECT_TRUE(texture->pixels().rgba.empty()) << "the pixels belong to the upload now";
    EXPECT_FALSE(renderer().uploadAhead(texture)) << "a texture is queued once";
    Sprite* sprite = addSprite(texture, 100, 90);
    sprite->setVisible(false);

    ASSERT_TRUE(framesUntilAdopted());
    const GLuint name = texture->getName();
    ASSERT_NE(name, 0u);
    EXPECT_EQ(glIsTexture(name), GL_TRUE) << "the drawing context shares the uploaded texture";
    expectCpuPixels(texture);

    sprite->setVisible(true);
    expectQuadrants(frame(), 100, 90);
    EXPECT_EQ(texture->getName(), name) << "drawing it must not upload it again";
}

TEST_P(UploadsAhead, ATextureDrawnBeforeItsTurnIsUploadedAtOnce) {
    startUploads();
    Texture2D* texture = makeTexture();
    ASSERT_TRUE(renderer().uploadAhead(texture));
    addSprite(texture, 100, 90);
    // The upload thread waits for the first frame, so this one finds the texture still queued.
    expectQuadrants(frame(), 100, 90);
    EXPECT_EQ(renderer().uploadsAheadPending(), 0u);
    expectCpuPixels(texture);
    expectQuadrants(frame(), 100, 90);
}

TEST_P(UploadsAhead, QueuedUploadsSurviveALostContext) {
    // The old upload thread may or may not find its context gone before it stops.
    jstest::AllowLog contextGone(LogLevel::Warning, "no upload context");
    jstest::AllowLog sharingFailed(LogLevel::Warning, "sharing with the window's failed");
    startUploads();
    Texture2D* texture = makeTexture();
    ASSERT_TRUE(renderer().uploadAhead(texture));
    addSprite(texture, 100, 90);

    std::string error;
    ASSERT_TRUE(offscreen_.recreateContext(error)) << error;
    ASSERT_TRUE(renderer().recoverLostContext());
    EXPECT_EQ(renderer().uploadsAheadPending(), 0u) << "the old context's upload thread is gone";
    expectQuadrants(frame(), 100, 90);
}

TEST_P(UploadsAhead, ARendererClosedWithUploadsQueuedGivesThePixelsBack) {
    startUploads();
    Texture2D* texture = makeTexture();
    ASSERT_TRUE(renderer().uploadAhead(texture));
    addSprite(texture, 100, 90);

    offscreen_.close();
    EXPECT_EQ(texture->getName(), 0u);
    EXPECT_EQ(texture->pixels().rgba.size(), 40u * 30u * 4u);
    std::string error;
    ASSERT_TRUE(offscreen_.open(320, 180, error)) << error;
    expectQuadrants(frame(), 100, 90);
}

TEST_P(UploadsAhead, WithoutAnUploadContextTheTexturesComeBackUndone) {
    jstest::ExpectLog noContext(LogLevel::Warning, "no upload context");
    renderer().startBackgroundUploads(std::make_unique<DeadContext>());
    Texture2D* texture = makeTexture();
    ASSERT_TRUE(renderer().uploadAhead(texture));
    Sprite* sprite = addSprite(texture, 100, 90);
    sprite->setVisible(false);

    ASSERT_TRUE(framesUntilAdopted());
    EXPECT_EQ(texture->getName(), 0u);
    EXPECT_EQ(texture->pixels().rgba.size(), 40u * 30u * 4u);
    sprite->setVisible(true);
    expectQuadrants(frame(), 100, 90);
}

// A texture the coming screens do not draw gives up its GL copy (with a software driver, memory of
// the process); drawn again, it is uploaded again from its file or the pixels it keeps.
TEST_P(UploadsAhead, AReleasedTextureGivesUpItsCopyAndDrawsTheSameWhenNeededAgain) {
    Texture2D* texture = makeTexture();
    addSprite(texture, 100, 90);
    expectQuadrants(frame(), 100, 90);
    const GLuint name = texture->getName();
    ASSERT_NE(name, 0u);
    const std::size_t texels = renderer().uploadedTexelBytes();
    EXPECT_GT(texels, 0u);

    renderer().releaseTexture(texture);
    EXPECT_EQ(texture->getName(), 0u);
    EXPECT_EQ(glIsTexture(name), GL_FALSE);
    EXPECT_EQ(renderer().uploadedTexelBytes(), 0u);
    expectCpuPixels(texture);

    expectQuadrants(frame(), 100, 90);
    EXPECT_NE(texture->getName(), 0u);
    EXPECT_EQ(renderer().uploadedTexelBytes(), texels);
    expectCpuPixels(texture);
}

TEST_P(UploadsAhead, ATextureReleasedOnItsWayUpIsTakenBackAndStillDraws) {
    startUploads();
    Texture2D* texture = makeTexture();
    ASSERT_TRUE(renderer().uploadAhead(texture));
    renderer().releaseTexture(texture);
    EXPECT_EQ(renderer().uploadsAheadPending(), 0u);
    EXPECT_EQ(texture->getName(), 0u);
    EXPECT_EQ(renderer().uploadedTexelBytes(), 0u);
    addSprite(texture, 100, 90);
    expectQuadrants(frame(), 100, 90);
}

// A sheet not read yet (a screen to come: the result screens while a level ends) is read from its
// file on the upload thread too; a file that turns out damaged is left to the first draw, which
// reads it again and reports it.
using UnreadUploadsAhead = UploadsAhead;

TEST_F(UnreadUploadsAhead, APictureNotReadYetIsReadAndUploadedOnTheThread) {
    startUploads();
    Texture2D* texture = Texture2D::createUnloaded(path_, 40, 30);
    ASSERT_NE(texture, nullptr);
    Retained<Texture2D> keep(texture);
    ASSERT_TRUE(renderer().uploadAhead(texture));
    Sprite* sprite = addSprite(texture, 100, 90);
    sprite->setVisible(false);
    ASSERT_TRUE(framesUntilAdopted());
    const GLuint name = texture->getName();
    ASSERT_NE(name, 0u) << "read and uploaded off the drawing thread";
    EXPECT_TRUE(texture->pixels().rgba.empty());
    sprite->setVisible(true);
    expectQuadrants(frame(), 100, 90);
    EXPECT_EQ(texture->getName(), name) << "drawing it must not read it again";
}

TEST_F(UnreadUploadsAhead, ADamagedFileIsReportedWhenFirstDrawnAndNotDrawn) {
    jstest::ExpectLog reported(LogLevel::Error, "broken.png: ");
    const std::string broken = path_ + ".broken.png";
    std::ofstream(broken) << "not a picture";
    startUploads();
    // Read whole, and read in bands straight into GL (a texture that names its format).
    const std::string bandedCopy = broken + ".banded.png";
    std::ofstream(bandedCopy) << "not a picture";
    jstest::ExpectLog reportedToo(LogLevel::Error, "banded.png: ");
    for (const std::string& file : {broken, bandedCopy}) {
        Retained<Texture2D> texture(Texture2D::createUnloaded(file, 40, 30));
        if (file == bandedCopy) texture->setPixelFormat(TexturePixelFormat::RGBA4444);
        ASSERT_TRUE(renderer().uploadAhead(texture.get()));
        Sprite* sprite = addSprite(texture.get(), 100, 90);
        sprite->setVisible(false);
        ASSERT_TRUE(framesUntilAdopted());
        EXPECT_EQ(texture->getName(), 0u);
        sprite->setVisible(true);
        frame();
        frame();  // once, not every frame
        EXPECT_EQ(texture->getName(), 0u);
        sprite->removeFromParent();
    }
    std::remove(broken.c_str());
    std::remove(bandedCopy.c_str());
}

// A texture that names its format is read from its file straight into GL, in bands, on either
// thread: it draws as one read whole.
TEST_F(UnreadUploadsAhead, ATextureThatNamesItsFormatIsReadStraightIntoItsTexture) {
    for (bool ahead : {false, true}) {
        for (TexturePixelFormat format :
             {TexturePixelFormat::RGBA8888, TexturePixelFormat::RGBA4444}) {
            SCOPED_TRACE(ahead ? "on the upload thread" : "when first drawn");
            if (ahead) startUploads();
            Retained<Texture2D> texture(Texture2D::createUnloaded(path_, 40, 30));
            texture->setPixelFormat(format);
            Sprite* sprite = addSprite(texture.get(), 100, 90);
            if (ahead) {
                ASSERT_TRUE(renderer().uploadAhead(texture.get()));
                sprite->setVisible(false);
                ASSERT_TRUE(framesUntilAdopted());
                ASSERT_NE(texture->getName(), 0u);
                sprite->setVisible(true);
            }
            expectQuadrants(frame(), 100, 90);
            PixelLayout layout = PixelLayout::RGBA8888;
            std::size_t bytes = 0;
            ASSERT_TRUE(renderer().uploadedAs(texture.get(), layout, bytes));
            EXPECT_EQ(layout, format == TexturePixelFormat::RGBA8888 ? PixelLayout::RGBA8888
                                                                     : PixelLayout::RGBA4444);
            EXPECT_EQ(bytes, 40u * 30u * bytesPerPixel(layout));
            EXPECT_TRUE(texture->pixels().rgba.empty()) << "no copy of the picture stays";
            sprite->removeFromParent();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, UploadsAhead, ::testing::Values(Source::File, Source::Memory),
                         [](const ::testing::TestParamInfo<Source>& param) {
                             return param.param == Source::File ? "FromAFile" : "FromMemory";
                         });

TEST(SharedContext, NeedsACurrentContextToShareWith) {
    std::string error;
    EXPECT_EQ(egl::makeSharedContextForCurrent(error), nullptr);
    EXPECT_NE(error.find("no EGL context is current"), std::string::npos) << error;
}

}  // namespace
}  // namespace jsrender
