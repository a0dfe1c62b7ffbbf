// A lost GL context: the context is really destroyed and a new one made, then the renderer is
// brought back the way a host does it, and the frame must come out as before.
#include <cstdlib>
#include <string>

#include "engine/sprite.h"
#include "engine/texture_cache.h"
#include "render_fixture.h"

using namespace engine;

namespace jsrender {
namespace {

enum class Recovery { StepByStep, AllAtOnce };

class LostContext : public RenderTest, public ::testing::WithParamInterface<Recovery> {};

TEST_P(LostContext, TexturesAndProgramsSurviveADestroyedAndRecreatedContext) {
    const std::string path =
        writeFixturePicture(quadrantImage(40, 30, kRed, kGreen, kBlue, kYellow));
    ASSERT_FALSE(path.empty());
    Sprite* fromFile = Sprite::create(path);
    ASSERT_NE(fromFile, nullptr);
    fromFile->setPosition(60, 60);
    fromFile->setRotation(30);
    scene_->addChild(fromFile);
    Sprite* fromMemory = Sprite::createWithTexture(
        memoryTexture(quadrantImage(20, 20, kWhite, kBlue, kGreen, kRed)));
    fromMemory->setPosition(200, 100);
    scene_->addChild(fromMemory);
    LayerColor* layer = LayerColor::create(Color4B(255, 0, 255, 128), 60, 30);
    layer->setPosition(230, 20);
    scene_->addChild(layer);

    const Image before = frame();
    const GLuint oldName = fromFile->getTexture()->getName();
    ASSERT_NE(oldName, 0u);
    // Uploaded pictures from files leave the CPU; the new context has to read the file again.
    EXPECT_TRUE(fromFile->getTexture()->pixels().rgba.empty());

    std::string error;
    ASSERT_TRUE(offscreen_.recreateContext(error)) << error;
    EXPECT_EQ(glIsTexture(oldName), GL_FALSE) << "the new context must not know the old textures";

    if (GetParam() == Recovery::StepByStep) {
        renderer().invalidateStateCache();
        ASSERT_TRUE(renderer().reloadDefaultPrograms());
        ASSERT_TRUE(renderer().initPrimitives());
        EXPECT_EQ(TextureCache::getInstance().reloadAllTextures(), 0);
        renderer().applyDefaultGLState();
    } else {
        ASSERT_TRUE(renderer().recoverLostContext());
    }

    const Image after = frame();
    ASSERT_EQ(before.rgba.size(), after.rgba.size());
    EXPECT_TRUE(before.rgba == after.rgba) << "the frame changed across the lost context";
    EXPECT_TRUE(near(pixel(after, 200 - 5, 100 + 5), kWhite));

    removeFixturePicture(path);
}

INSTANTIATE_TEST_SUITE_P(Hosts, LostContext,
                         ::testing::Values(Recovery::StepByStep, Recovery::AllAtOnce),
                         [](const ::testing::TestParamInfo<Recovery>& param) {
                             return param.param == Recovery::StepByStep ? "StepByStep"
                                                                        : "AllAtOnce";
                         });

}  // namespace
}  // namespace jsrender
