// Transitions drawn for real: the fade goes to black and back, the page turn shows both scenes
// while the page curls.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/retained.h"
#include "engine/sprite.h"
#include "engine/transition.h"
#include "render_fixture.h"

using namespace engine;

namespace jsrender {
namespace {

struct Census {
    int red = 0, blue = 0, shaded = 0, black = 0, total = 0;
};

Census count(const Image& image) {
    Census c;
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        const int r = image.rgba[i], g = image.rgba[i + 1], b = image.rgba[i + 2];
        ++c.total;
        if (r > 250 && g < 5 && b < 5) {
            ++c.red;
        } else if (b > 250 && r < 5 && g < 5) {
            ++c.blue;
        } else if (r < 5 && g < 5 && b < 5) {
            ++c.black;
        } else if (g < 5 && ((r > 60 && r <= 250 && b < 5) || (b > 60 && b <= 250 && r < 5))) {
            ++c.shaded;  // the page's colour, darker on its roll and its back
        }
    }
    return c;
}

class TransitionTest : public RenderTest {
protected:
    // The running scene is all red; the incoming one all blue.
    Scene* startWithRedThenMakeBlue() {
        scene_->addChild(LayerColor::create(Color4B(255, 0, 0, 255)));
        frame();
        Scene* blue = Scene::create();
        blue->addChild(LayerColor::create(Color4B(0, 0, 255, 255)));
        return blue;
    }
};

TEST_F(TransitionTest, AFadeDarkensToBlackAtItsMidpointAndComesBackWithTheNewScene) {
    Director::getInstance()->replaceScene(TransitionFade::create(1.0f, startWithRedThenMakeBlue()));
    struct Moment {
        int frame;
        Rgba colour;
    };
    // Frame 0 is the one the transition starts in; 60 frames make its second.
    const std::vector<Moment> moments = {{0, kRed},
                                         {15, Rgba{128, 0, 0, 255}},
                                         {30, kBlack},
                                         {45, Rgba{0, 0, 128, 255}},
                                         {61, kBlue}};
    int at = 0;
    for (const Moment& m : moments) {
        Image image;
        while (at <= m.frame) {
            image = frame();
            ++at;
        }
        const Rgba got = pixel(image, 160, 90);
        EXPECT_TRUE(near(got, m.colour, 4)) << "frame " << m.frame << ": expected "
                                            << describe(m.colour) << ", got " << describe(got);
    }
}

struct Turn {
    bool backwards;
};

class PageTurn : public TransitionTest, public ::testing::WithParamInterface<Turn> {};

TEST_P(PageTurn, ShowsBothScenesWhileThePageCurls) {
    Director::getInstance()->replaceScene(
        TransitionPageTurn::create(1.0f, startWithRedThenMakeBlue(), GetParam().backwards));
    std::vector<Census> seen;
    for (int f = 0; f <= 61; ++f) {
        const Image image = frame();
        if (f == 0 || f == 30 || f == 61) seen.push_back(count(image));
        if (f == 30) {
            EXPECT_TRUE(renderer().holdsPageTurnPicture());
        }
        if (f == 30 && std::getenv("JS_RENDER_SHOTS")) {
            std::string error;
            writePng(std::string(std::getenv("JS_RENDER_SHOTS")) + "/page-turn-" +
                         (GetParam().backwards ? "backwards" : "forwards") + ".png",
                     image, error);
        }
    }
    const Census& start = seen[0];
    const Census& middle = seen[1];
    const Census& end = seen[2];
    EXPECT_EQ(start.red, start.total) << "the outgoing scene fills the first frame";
    EXPECT_GT(middle.red, middle.total / 20) << "the outgoing scene shows half way";
    EXPECT_GT(middle.blue, middle.total / 20) << "the incoming scene shows half way";
    EXPECT_GT(middle.shaded, 0) << "the curl of the page is shaded";
    EXPECT_EQ(end.blue, end.total) << "the incoming scene fills the last frame";
    EXPECT_EQ(Director::getInstance()->getRunningScene()->typeName(), std::string("Scene"));
    frame();
    EXPECT_FALSE(renderer().holdsPageTurnPicture()) << "a whole frame of texels kept for nothing";
}

INSTANTIATE_TEST_SUITE_P(Directions, PageTurn, ::testing::Values(Turn{false}, Turn{true}),
                         [](const ::testing::TestParamInfo<Turn>& param) {
                             return param.param.backwards ? "Backwards" : "Forwards";
                         });

TEST_F(TransitionTest, APageTurningForwardsUncoversTheNewSceneFromTheLowerRightCorner) {
    Director::getInstance()->replaceScene(
        TransitionPageTurn::create(1.0f, startWithRedThenMakeBlue(), false));
    Image image;
    for (int f = 0; f <= 12; ++f)
        image = frame();
    EXPECT_TRUE(near(pixel(image, 318, 1), kBlue)) << describe(pixel(image, 318, 1));
    EXPECT_TRUE(near(pixel(image, 2, 178), kRed)) << describe(pixel(image, 2, 178));
}

}  // namespace
}  // namespace jsrender

namespace jsrender {
namespace {

// Mesa's software driver kept what a page turn drew, deleted or not, until the next page turn:
// the title's sheet stayed through the whole theme choice. Given up after a turn, a texture's
// texels must leave the renderer at once, and the renderer must make the driver let go of the
// drawing that used it by the end of that frame: once, and only in frames that deleted
// something. Counted in what the renderer holds and does, so the machine's load cannot change
// the answer (the process's memory from the title through the theme choice is measured by
// bench/memory.sh).
TEST_F(TransitionTest, ATextureDrawnInAPageTurnLeavesMemoryOnceGivenUp) {
    const char* driver = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const bool softwareDriver = driver && std::strstr(driver, "llvmpipe");
    Texture2D* picture = memoryTexture(quadrantImage(2048, 1024, kRed, kGreen, kBlue, kYellow));
    Retained<Texture2D> keep(picture);  // the sheet outlives the screens, as the game's do
    Sprite* sprite = Sprite::createWithTexture(picture);
    sprite->setPosition(160, 90);
    scene_->addChild(sprite);
    frame();
    Scene* next = Scene::create();
    next->addChild(LayerColor::create(Color4B(0, 0, 255, 255)));
    const uint64_t beforeTurn = renderer().driverRetirements();
    Director::getInstance()->replaceScene(TransitionPageTurn::create(0.5f, next, false));
    for (int f = 0; f < 40; ++f)
        frame();
    ASSERT_FALSE(renderer().holdsPageTurnPicture()) << "the turn is over";
    // The page's picture went when the turn ended: the driver was made to let go of it then.
    EXPECT_EQ(renderer().driverRetirements() - beforeTurn, softwareDriver ? 1u : 0u);

    PixelLayout format;
    std::size_t bytes = 0;
    ASSERT_TRUE(renderer().uploadedAs(picture, format, bytes));
    // Opaque, so RGB565: 4 MiB on the GPU; its CPU pixels stay (it was made in memory).
    EXPECT_EQ(bytes, 4u << 20);
    const std::size_t heldBytes = renderer().uploadedTexelBytes();
    const std::size_t heldNames = renderer().liveTextureNames();
    const uint64_t retired = renderer().driverRetirements();
    frame();
    EXPECT_EQ(renderer().driverRetirements(), retired) << "a frame that deleted nothing";

    renderer().releaseTexture(picture);
    EXPECT_FALSE(renderer().uploadedAs(picture, format, bytes));
    EXPECT_EQ(heldBytes - renderer().uploadedTexelBytes(), 4u << 20);
    EXPECT_EQ(heldNames - renderer().liveTextureNames(), 1u);
    frame();
    EXPECT_EQ(renderer().driverRetirements() - retired, softwareDriver ? 1u : 0u);
    EXPECT_EQ(picture->getName(), 0u);
    frame();
    EXPECT_EQ(renderer().driverRetirements() - retired, softwareDriver ? 1u : 0u);
}

}  // namespace
}  // namespace jsrender
