// Transitions drawn for real: the fade goes to black and back, the page turn shows both scenes
// while the page curls.
#include <cstdlib>
#include <string>
#include <vector>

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
