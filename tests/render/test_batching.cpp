// Draw calls: consecutive quads that share texture, program and blend function go out together,
// so a frame costs one draw call per change of any of the three in draw order.
#include <ostream>
#include <string>
#include <vector>

#include "engine/particle_system.h"
#include "engine/sprite.h"
#include "render_fixture.h"

using namespace engine;

namespace jsrender {
namespace {

// Draws a small textured strip of its own, as the blade trail does.
class Strip : public Node {
public:
    static Strip* create(Texture2D* texture) {
        Strip* s = createObject<Strip>();
        s->texture_ = texture;
        return s;
    }
    // The points go over in the node's own units with the transform beside them. The strip holds
    // bare pointers into this node, so they have to stay valid for the length of the call.
    void draw(Renderer& renderer, const AffineTransform& transform) override {
        TriangleStrip strip;
        strip.texture = texture_.get();
        strip.positions = positions_;
        strip.texCoords = coords_;
        strip.vertexCount = 4;
        renderer.drawTriangleStrip(strip, transform);
    }

private:
    Retained<Texture2D> texture_;
    // Zigzag order, as a triangle strip needs: the first three points make the lower left
    // triangle, the last three the upper right one, and they share the edge from (0, 4) to (4, 0).
    // Going round the square instead would leave part of it uncovered.
    Vec2 positions_[4] = {{0, 0}, {0, 4}, {4, 0}, {4, 4}};
    Vec2 coords_[4] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
};

struct DrawOrder {
    // One character a node, in draw order:
    //   A, B  a sprite of atlas A or of texture B      F  another frame of atlas A
    //   +     a sprite of atlas A drawn additively     #  a colour rectangle
    //   x     an invisible sprite of texture B         S  a self-drawn triangle strip
    const char* nodes;
    std::size_t drawCalls;
};

// googletest finds this by argument lookup and prints the node string in a failure; without it the
// parameter would show as raw bytes.
void PrintTo(const DrawOrder& c, std::ostream* out) {
    *out << '"' << c.nodes << '"';
}

// RenderTest already is a testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class DrawCalls : public RenderTest, public ::testing::WithParamInterface<DrawOrder> {};

TEST_P(DrawCalls, OnePerChangeOfTextureProgramOrBlendInDrawOrder) {
    Texture2D* atlas = memoryTexture(quadrantImage(64, 64, kRed, kGreen, kBlue, kYellow));
    Texture2D* other = memoryTexture(solidImage(8, 8, kWhite));
    const std::string nodes = GetParam().nodes;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        Node* node = nullptr;
        switch (nodes[i]) {
            case 'A':
                node = Sprite::createWithTexture(atlas, Rect(0, 0, 32, 32));
                break;
            case 'F':
                node = Sprite::createWithTexture(atlas, Rect(32, 32, 16, 16));
                break;
            case 'B':
                node = Sprite::createWithTexture(other);
                break;
            case '+': {
                Sprite* s = Sprite::createWithTexture(atlas, Rect(0, 0, 32, 32));
                s->setBlendFunc(BlendFunc::ADDITIVE);
                node = s;
                break;
            }
            case 'x':
                node = Sprite::createWithTexture(other);
                node->setVisible(false);
                break;
            case '#':
                node = LayerColor::create(Color4B(10, 20, 30, 255), 8, 8);
                break;
            case 'S':
                node = Strip::create(other);
                // Uses the same texture as B, yet a strip does not join its neighbours: SS costs
                // two calls and A#SB four.
                break;
            default:
                FAIL() << "unknown node kind " << nodes[i];
        }
        node->setPosition(10.0f + 12.0f * static_cast<float>(i), 50);
        scene_->addChild(node);
    }
    frame();
    EXPECT_EQ(renderer().drawCalls(), GetParam().drawCalls) << nodes;
    // Drawn again without changes: a counter that was not reset between frames would show twice
    // the number here.
    frame();
    EXPECT_EQ(renderer().drawCalls(), GetParam().drawCalls) << nodes << ", second frame";
}

// In AA+A the runs are AA, + and A, so 3. In ##A## each pair of rectangles is one run, again 3.
// AxA gives 1, since a hidden sprite neither draws nor splits the run around it.
INSTANTIATE_TEST_SUITE_P(Table, DrawCalls,
                         ::testing::Values(DrawOrder{"", 0}, DrawOrder{"A", 1},
                                           DrawOrder{"AAAA", 1}, DrawOrder{"AFAF", 1},
                                           DrawOrder{"ABAB", 4}, DrawOrder{"AABB", 2},
                                           DrawOrder{"AA+A", 3}, DrawOrder{"A++A", 3},
                                           DrawOrder{"A#A", 3}, DrawOrder{"##A##", 3},
                                           DrawOrder{"AxA", 1}, DrawOrder{"ASA", 3},
                                           DrawOrder{"SS", 2}, DrawOrder{"A#SB", 4}),
                         [](const ::testing::TestParamInfo<DrawOrder>& param) {
                             return "case" + std::to_string(param.index);
                         });

TEST_F(RenderTest, ARunLongerThanTheVertexBufferTakesOneMoreDrawCall) {
    Texture2D* atlas = memoryTexture(solidImage(16, 16, kWhite));
    // Ten sprites more than one batch holds, all alike in texture and blending, so the second call
    // can only come from the full buffer.
    const std::size_t n = gles2::GlesRenderer::kMaxQuadsPerBatch + 10;
    for (std::size_t i = 0; i < n; ++i) {
        Sprite* s = Sprite::createWithTexture(atlas);
        s->setPosition(static_cast<float>(i % 320), static_cast<float>(i % 180));
        scene_->addChild(s);
    }
    frame();
    EXPECT_EQ(renderer().drawCalls(), 2u);
}

ParticleConfig steadyEmitter() {
    ParticleConfig c;
    c.emitterType = EmitterType::Gravity;
    c.maxParticles = 20;
    c.duration = -1;
    c.particleLifespan = 2;
    // Equal start and finish values keep a particle the same size through its life. At size 6 it
    // reaches 3 units from its centre, so the test can expect (210, 100) to stay black with the
    // emitter at (200, 100).
    c.startParticleSize = c.finishParticleSize = 6;
    c.startColor = c.finishColor = Color4F(1, 1, 1, 1);
    c.blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    c.positionType = ParticlePositionType::Grouped;
    return c;
}

TEST_F(RenderTest, ParticlesAreDrawnAsQuadsInTheSameBatchAsSpritesOfTheirTexture) {
    Texture2D* atlas = memoryTexture(solidImage(8, 8, kWhite));
    ParticleSystem* system = ParticleSystem::createWithConfig(steadyEmitter(), atlas);
    ASSERT_NE(system, nullptr);
    system->setBlendFunc(BlendFunc::ALPHA_PREMULTIPLIED);
    system->setPosition(200, 100);
    scene_->addChild(system);
    Sprite* before = Sprite::createWithTexture(atlas);
    before->setPosition(40, 40);
    // Added last but with z order -1, so it is drawn before the particles.
    scene_->addChild(before, -1);
    for (int i = 0; i < 30; ++i)
        frame();
    // Without live particles the sprite alone would also make one draw call, and the count below
    // would prove nothing.
    ASSERT_GT(system->getParticleCount(), 0u);
    const Image image = frame();
    EXPECT_TRUE(near(pixel(image, 200, 100), kWhite)) << describe(pixel(image, 200, 100));
    EXPECT_TRUE(near(pixel(image, 40, 40), kWhite));
    EXPECT_TRUE(near(pixel(image, 210, 100), kBlack));
    EXPECT_EQ(renderer().drawCalls(), 1u);
}

TEST_F(RenderTest, ATextureThatDiesFreesItsGpuCopy) {
    GLuint name = 0;
    {
        Sprite* s = Sprite::createWithTexture(memoryTexture(solidImage(8, 8, kWhite)));
        s->setPosition(50, 50);
        scene_->addChild(s);
        frame();
        // Kept outside the block as a bare number, because the texture it belongs to is gone by
        // the time it is checked again.
        name = s->getTexture()->getName();
        ASSERT_NE(name, 0u);
        EXPECT_EQ(glIsTexture(name), GL_TRUE);
        s->removeFromParent();
    }
    frame();  // the pool lets go of the sprite and with it the texture
    EXPECT_EQ(glIsTexture(name), GL_FALSE);
}

}  // namespace
}  // namespace jsrender
