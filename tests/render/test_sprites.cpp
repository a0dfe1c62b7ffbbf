// Where sprites' pixels land and what colour they get, read back from the GLES 2 renderer.
#include <ostream>
#include <vector>

#include "engine/node.h"
#include "engine/scroll_view.h"
#include "engine/sprite.h"
#include "engine/sprite_frame.h"
#include "render_fixture.h"

using namespace engine;

namespace jsrender {
namespace {

// Coordinates count from the lower left corner, with y upwards, so the top half of a picture has
// the larger y.
struct Probe {
    int x, y;
    Rgba colour;
};

// The checks are non-fatal, so one run reports each wrong pixel of a picture, which often shows
// how it was moved or turned. Colours are compared with near() rather than exactly, to allow for
// rounding in blending.
void expectProbes(const Image& image, const std::vector<Probe>& probes, const std::string& label) {
    for (const Probe& p : probes) {
        const Rgba got = pixel(image, p.x, p.y);
        EXPECT_TRUE(near(got, p.colour)) << label << ": at (" << p.x << ", " << p.y << ") expected "
                                         << describe(p.colour) << ", got " << describe(got);
    }
}

// A 40 x 20 picture: red top left, green top right, blue bottom left, yellow bottom right.
Texture2D* quadrants() {
    return memoryTexture(quadrantImage(40, 20, kRed, kGreen, kBlue, kYellow));
}

// Probes sit well inside a quadrant or a few pixels outside an edge, never on a seam, where
// rounding could pick either side.
struct Placement {
    const char* name;
    Vec2 position, anchor;
    float rotation;
    float scaleX, scaleY;
    std::vector<Probe> probes;
};

// GoogleTest finds this overload by the argument's type. Without it a failure would print the raw
// bytes of the case.
void PrintTo(const Placement& c, std::ostream* out) {
    *out << c.name;
}

class SpritePlacement : public RenderTest, public ::testing::WithParamInterface<Placement> {};

// The four differently coloured quadrants make a turn, a mirror image and a shift tell apart; a
// plain square would look right in several wrong poses.
TEST_P(SpritePlacement, PixelsLandWherePositionAnchorRotationAndScaleSay) {
    const Placement& c = GetParam();
    Sprite* sprite = Sprite::createWithTexture(quadrants());
    sprite->setPosition(c.position);
    sprite->setAnchorPoint(c.anchor);
    sprite->setRotation(c.rotation);
    sprite->setScale(c.scaleX, c.scaleY);
    scene_->addChild(sprite);
    expectProbes(frame(), c.probes, c.name);
}

// Each case follows from the rectangle covered. Centred, the 40 x 20 sprite spans x 80..120 and y
// 50..70, so 78 and 122 must be black. Turned clockwise it is 20 x 40, and red's middle at (-10,
// 5) from the anchor goes to (5, 10), which is (105, 70). The half turn about the upper right
// corner swings the sprite from 60..100 by 40..60 to 100..140 by 60..80.
INSTANTIATE_TEST_SUITE_P(
    Table, SpritePlacement,
    ::testing::Values(
        Placement{"centred",
                  {100, 60},
                  {0.5f, 0.5f},
                  0,
                  1,
                  1,
                  {{90, 65, kRed},
                   {110, 65, kGreen},
                   {90, 55, kBlue},
                   {110, 55, kYellow},
                   {78, 60, kBlack},
                   {122, 60, kBlack},
                   {100, 72, kBlack},
                   {100, 47, kBlack}}},
        Placement{"anchored at the lower left corner",
                  {100, 60},
                  {0, 0},
                  0,
                  1,
                  1,
                  {{110, 75, kRed},
                   {130, 75, kGreen},
                   {110, 65, kBlue},
                   {130, 65, kYellow},
                   {98, 70, kBlack},
                   {142, 70, kBlack},
                   {120, 58, kBlack}}},
        // Clockwise: the top edge turns to the right.
        Placement{"turned 90 degrees clockwise",
                  {100, 60},
                  {0.5f, 0.5f},
                  90,
                  1,
                  1,
                  {{105, 70, kRed},
                   {105, 50, kGreen},
                   {95, 70, kBlue},
                   {95, 50, kYellow},
                   {112, 60, kBlack},
                   {87, 60, kBlack},
                   {100, 82, kBlack}}},
        Placement{"turned 90 degrees anticlockwise",
                  {100, 60},
                  {0.5f, 0.5f},
                  -90,
                  1,
                  1,
                  {{95, 50, kRed}, {95, 70, kGreen}, {105, 50, kBlue}, {105, 70, kYellow}}},
        Placement{"turned half round about its upper right corner",
                  {100, 60},
                  {1, 1},
                  180,
                  1,
                  1,
                  {{130, 65, kRed},
                   {110, 65, kGreen},
                   {130, 75, kBlue},
                   {110, 75, kYellow},
                   {98, 70, kBlack},
                   {120, 58, kBlack}}},
        Placement{"stretched wide and squashed",
                  {100, 60},
                  {0.5f, 0.5f},
                  0,
                  2,
                  0.5f,
                  {{80, 62, kRed},
                   {120, 62, kGreen},
                   {80, 57, kBlue},
                   {120, 57, kYellow},
                   {58, 60, kBlack},
                   {142, 60, kBlack},
                   {100, 67, kBlack}}},
        Placement{"mirrored by a negative scale",
                  {100, 60},
                  {0.5f, 0.5f},
                  0,
                  -1,
                  1,
                  {{90, 65, kGreen}, {110, 65, kRed}, {90, 55, kYellow}, {110, 55, kBlue}}}),
    [](const ::testing::TestParamInfo<Placement>& param) {
        // The case names hold spaces, which GoogleTest doesn't accept in a test name, so the index
        // is used; the readable name reaches the failure text through the label and PrintTo.
        return "case" + std::to_string(param.index);
    });

// The parent's scale applies to the child's position as well as its size: the offset of 10 becomes
// 20, so the centre is (120, 60) and the 80 x 40 result spans 80..160 by 40..80. Were only the
// size scaled, the left edge would be at 70 and the probe at 78 would not be black.
TEST_F(RenderTest, ChildrenFollowTheirParentsTransform) {
    Node* parent = Node::create();
    parent->setPosition(100, 60);
    parent->setScale(2);
    Sprite* sprite = Sprite::createWithTexture(quadrants());
    sprite->setPosition(10, 0);
    parent->addChild(sprite);
    scene_->addChild(parent);
    expectProbes(frame(),
                 {{100, 70, kRed},
                  {140, 70, kGreen},
                  {100, 50, kBlue},
                  {140, 50, kYellow},
                  {78, 60, kBlack},
                  {162, 60, kBlack}},
                 "a sprite in a parent scaled 2");
}

// The size is the framebuffer's; the design area stays 320 x 180 in both cases, and the probes are
// in framebuffer pixels.
struct Stretch {
    int width, height;
    std::vector<Probe> probes;
};

void PrintTo(const Stretch& c, std::ostream* out) {
    *out << c.width << "x" << c.height;
}

// The framebuffer size has to be known when the renderer is opened, so this SetUp stands in for
// the base one and takes it from the parameter.
class ExactFit : public RenderTest, public ::testing::WithParamInterface<Stretch> {
protected:
    void SetUp() override { open(GetParam().width, GetParam().height, 320, 180); }
};

TEST_P(ExactFit, TheDesignAreaStretchesOverTheWholeFramebuffer) {
    // A 40 x 20 sprite centred at (100, 60) of a 320 x 180 design area.
    Sprite* sprite = Sprite::createWithTexture(quadrants());
    sprite->setPosition(100, 60);
    scene_->addChild(sprite);
    // The size checks below come before the probes are judged, so a framebuffer of the wrong size
    // is reported as such and not just as wrong colours.
    const Image image = frame();
    EXPECT_EQ(image.width, GetParam().width);
    EXPECT_EQ(image.height, GetParam().height);
    expectProbes(image, GetParam().probes, "stretched");
}

// Only one axis stretches in each case. At 640 x 180 the x values double: the centre moves to 200
// and the sprite spans 160..240, with y still 50..70. At 320 x 360 the y values double: the centre
// is at 120 and the sprite spans 100..140, with x still 80..120.
INSTANTIATE_TEST_SUITE_P(Table, ExactFit,
                         ::testing::Values(Stretch{640,
                                                   180,
                                                   {{170, 65, kRed},
                                                    {230, 65, kGreen},
                                                    {170, 55, kBlue},
                                                    {230, 55, kYellow},
                                                    {156, 60, kBlack},
                                                    {244, 60, kBlack}}},
                                           Stretch{320,
                                                   360,
                                                   {{90, 130, kRed},
                                                    {110, 130, kGreen},
                                                    {90, 110, kBlue},
                                                    {110, 110, kYellow},
                                                    {100, 97, kBlack},
                                                    {100, 143, kBlack}}}),
                         [](const ::testing::TestParamInfo<Stretch>& param) {
                             return std::to_string(param.param.width) + "x" +
                                    std::to_string(param.param.height);
                         });

// redFirst matters only where the z values are equal; otherwise z alone should decide, and some
// cases set the two against each other to show it.
struct Layering {
    const char* name;
    int zRed, zGreen;
    bool redFirst;
    bool redVisible;
    Rgba overlap;  // where both would be
    Rgba redOnly;  // where only the red one would be
};

void PrintTo(const Layering& c, std::ostream* out) {
    *out << c.name;
}

class SpriteLayering : public RenderTest, public ::testing::WithParamInterface<Layering> {};

TEST_P(SpriteLayering, ZOrderAndVisibilityDecideWhatShows) {
    const Layering& c = GetParam();
    Sprite* red = Sprite::createWithTexture(memoryTexture(solidImage(40, 40, kRed)));
    Sprite* green = Sprite::createWithTexture(memoryTexture(solidImage(40, 40, kGreen)));
    // Red spans x 80..120 and green 100..140. So x = 110 lies in both, 85 in red only and 135 in
    // green only, the last being green in each case.
    red->setPosition(100, 90);
    green->setPosition(120, 90);
    red->setVisible(c.redVisible);
    // The order of these calls is part of the case: sprites with equal z draw in the order they
    // were added, the later one on top.
    if (c.redFirst) {
        scene_->addChild(red, c.zRed);
        scene_->addChild(green, c.zGreen);
    } else {
        scene_->addChild(green, c.zGreen);
        scene_->addChild(red, c.zRed);
    }
    const Image image = frame();
    expectProbes(image, {{110, 90, c.overlap}, {85, 90, c.redOnly}, {135, 90, kGreen}}, c.name);
}

// The last case gives the hidden sprite the higher z, so it would cover green if visibility were
// ignored. The overlap must be green, and the part only red covers shows the black background.
INSTANTIATE_TEST_SUITE_P(
    Table, SpriteLayering,
    ::testing::Values(Layering{"same z: the later one in front", 0, 0, true, true, kGreen, kRed},
                      Layering{"same z, added the other way round", 0, 0, false, true, kRed, kRed},
                      Layering{"higher z in front though added first", 1, 0, true, true, kRed,
                               kRed},
                      Layering{"negative z behind", -1, 0, false, true, kGreen, kRed},
                      Layering{"invisible", 5, 0, true, false, kGreen, kBlack}),
    [](const ::testing::TestParamInfo<Layering>& param) {
        return "case" + std::to_string(param.index);
    });

// A parent draws between its children: negative z before it, the others after. Hiding it must take
// the whole subtree along, though the children stay visible themselves.
TEST_F(RenderTest, ChildrenWithNegativeZDrawBehindTheirParentAndInvisibleParentsHideThem) {
    Sprite* parent = Sprite::createWithTexture(memoryTexture(solidImage(40, 40, kRed)));
    // The parent spans 80..120 by 70..110, and its children are placed from its lower left corner
    // (80, 70). Green therefore centres on (120, 90) and spans x 100..140, partly under red, while
    // blue centres on (100, 90).
    parent->setPosition(100, 90);
    Sprite* behind = Sprite::createWithTexture(memoryTexture(solidImage(40, 40, kGreen)));
    behind->setPosition(40, 20);  // the parent's centre, in its own space
    Sprite* before = Sprite::createWithTexture(memoryTexture(solidImage(10, 10, kBlue)));
    before->setPosition(20, 20);
    parent->addChild(behind, -1);
    parent->addChild(before, 1);
    scene_->addChild(parent);
    // (110, 100) is where green and red overlap, so red there proves the drawing order. (125, 100)
    // is past red's edge and proves that green was drawn at all.
    expectProbes(frame(), {{100, 90, kBlue}, {110, 100, kRed}, {125, 100, kGreen}},
                 "visible parent");
    // The same nodes are drawn again with only the parent's flag changed, so the black pixels
    // can't come from a different layout.
    parent->setVisible(false);
    expectProbes(frame(), {{100, 90, kBlack}, {110, 100, kBlack}, {125, 100, kBlack}},
                 "hidden parent");
}

struct Tint {
    Color3B colour;
    uint8_t opacity;
    Rgba expected;
};

// A white texel makes the tint and opacity readable straight from the pixel. Over black, blue at
// opacity 64 gives 255 * 64 / 255 = 64. The framebuffer's own alpha must stay 255 whatever the
// sprite's opacity.
TEST_F(RenderTest, TintAndOpacityMultiplyThePicture) {
    const std::vector<Tint> cases = {
        {Color3B(255, 255, 255), 255, kWhite},
        {Color3B(255, 0, 0), 255, kRed},
        {Color3B(255, 128, 0), 255, Rgba{255, 128, 0, 255}},
        {Color3B(255, 255, 255), 128, Rgba{128, 128, 128, 255}},
        {Color3B(0, 0, 255), 64, Rgba{0, 0, 64, 255}},
        {Color3B(255, 255, 255), 0, kBlack},
    };
    std::vector<Sprite*> sprites;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        Sprite* s = Sprite::createWithTexture(memoryTexture(solidImage(20, 20, kWhite)));
        // Sprites 20 wide at steps of 30 leave gaps of 10, so one frame holds the six cases
        // without any of them blending with its neighbour.
        s->setPosition(20.0f + 30.0f * static_cast<float>(i), 90);
        s->setColor(cases[i].colour);
        s->setOpacity(cases[i].opacity);
        scene_->addChild(s);
    }
    const Image image = frame();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The sprite's centre, from the same formula as its position above; the two must change
        // together.
        const Rgba got = pixel(image, 20 + 30 * static_cast<int>(i), 90);
        EXPECT_TRUE(near(got, cases[i].expected))
            << "case " << i << ": expected " << describe(cases[i].expected) << ", got "
            << describe(got);
    }
}

// The plain parent node draws nothing itself, so a dimmed child can only come from the parent's
// opacity: 255 * 128 / 255 = 128 over black.
TEST_F(RenderTest, CascadedOpacityReachesChildren) {
    Node* parent = Node::create();
    // The parent has to be told to pass its opacity on; the value is set after the child is added,
    // so it must reach a child that is already there.
    parent->setCascadeOpacityEnabled(true);
    Sprite* s = Sprite::createWithTexture(memoryTexture(solidImage(20, 20, kWhite)));
    s->setPosition(50, 50);
    parent->addChild(s);
    parent->setOpacity(128);
    scene_->addChild(parent);
    expectProbes(frame(), {{50, 50, Rgba{128, 128, 128, 255}}}, "half-opaque parent");
}

struct Blending {
    const char* name;
    Rgba texel;  // straight alpha, as a file stores it
    BlendFunc blend;
    Rgba expected;  // over green
};

// Result = source * source factor + background * destination factor. With premultiplied alpha the
// source (128, 0, 0) is added whole and green keeps 255 * (1 - 128 / 255) = 127. Additive scales
// the source by its alpha, 128 * 128 / 255 = 64, and leaves green at 255; with one, one the red
// stays 128.
TEST_F(RenderTest, BlendFunctionsComposeOverWhatIsBehind) {
    const std::vector<Blending> cases = {
        // Textures are premultiplied: half-transparent red is (128, 0, 0, 128).
        {"premultiplied alpha", Rgba{255, 0, 0, 128}, BlendFunc::ALPHA_PREMULTIPLIED,
         Rgba{128, 127, 0, 255}},
        {"an opaque texel covers", Rgba{255, 0, 0, 255}, BlendFunc::ALPHA_PREMULTIPLIED,
         Rgba{255, 0, 0, 255}},
        {"a clear texel leaves the background", Rgba{255, 0, 0, 0}, BlendFunc::ALPHA_PREMULTIPLIED,
         kGreen},
        // Straight-alpha blending multiplies the premultiplied colour by alpha a second time.
        {"straight alpha over a premultiplied texel", Rgba{255, 0, 0, 128},
         BlendFunc::ALPHA_NON_PREMULTIPLIED, Rgba{64, 127, 0, 255}},
        {"additive", Rgba{255, 0, 0, 128}, BlendFunc::ADDITIVE, Rgba{64, 255, 0, 255}},
        {"one, one", Rgba{255, 0, 0, 128}, BlendFunc{gl::ONE, gl::ONE}, Rgba{128, 255, 0, 255}},
    };
    // z -1 keeps the green behind the sprites, which are added at the default z, so each has the
    // same known colour to blend with.
    scene_->addChild(LayerColor::create(Color4B(0, 255, 0, 255)), -1);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        Sprite* s = Sprite::createWithTexture(memoryTexture(solidImage(20, 20, cases[i].texel)));
        s->setPosition(20.0f + 30.0f * static_cast<float>(i), 90);
        s->setBlendFunc(cases[i].blend);
        scene_->addChild(s);
    }
    const Image image = frame();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Rgba got = pixel(image, 20 + 30 * static_cast<int>(i), 90);
        EXPECT_TRUE(near(got, cases[i].expected))
            << cases[i].name << ": expected " << describe(cases[i].expected) << ", got "
            << describe(got);
    }
}

// A layer made without a size fills the design area, hence the probes near its opposite corners.
// Where the two overlap, red gives 128 and blue keeps 255 * 127 / 255 = 127.
TEST_F(RenderTest, ColourLayersFillTheirAreaWithOpacity) {
    LayerColor* full = LayerColor::create(Color4B(0, 0, 255, 255));
    LayerColor* half = LayerColor::create(Color4B(255, 0, 0, 128), 100, 50);
    // For a layer this is the lower left corner, not the centre: the area is 20..120 by 30..80.
    // The probes lie just inside two opposite corners and just past the right and top edges.
    half->setPosition(20, 30);
    scene_->addChild(full);
    scene_->addChild(half);
    expectProbes(frame(),
                 {{5, 5, kBlue},
                  {300, 170, kBlue},
                  {21, 31, Rgba{128, 0, 127, 255}},
                  {118, 78, Rgba{128, 0, 127, 255}},
                  {121, 50, kBlue},
                  {50, 81, kBlue}},
                 "a blue layer under a half-opaque red one");
}

// A sheet frame stored turned 90 degrees clockwise must show exactly like the same picture
// stored upright.
TEST_F(RenderTest, ARotatedSheetFrameLooksLikeTheUnrotatedOne) {
    // Unequal sides, so swapping width and height anywhere would change the outline.
    const int w = 24, h = 14;
    Image picture = quadrantImage(w, h, kRed, kGreen, kBlue, kYellow);
    // It breaks up a flat quadrant, where an error of a single texel in the texture coordinates
    // would otherwise go unseen.
    setImagePixel(picture, 1, 1, kWhite);  // a mark near the top left corner
    // The sheet: the upright picture at (2, 3), the turned one (h x w pixels) at (40, 5).
    Image sheet = solidImage(64, 48, Rgba{0, 0, 0, 0});
    // The white mark at (1, 1) is written to (3, 4) in the upright copy and to (40 + 12, 5 + 1) =
    // (52, 6) in the turned one. The rest of the sheet is clear, so sampling outside either region
    // shows up as missing pixels.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t i = (static_cast<size_t>(y) * w + static_cast<size_t>(x)) * 4;
            const Rgba c{picture.rgba[i], picture.rgba[i + 1], picture.rgba[i + 2],
                         picture.rgba[i + 3]};
            setImagePixel(sheet, 2 + x, 3 + y, c);
            // Turned clockwise: the picture's row y becomes the region's column h - 1 - y.
            setImagePixel(sheet, 40 + (h - 1 - y), 5 + x, c);
        }
    }
    Texture2D* texture = memoryTexture(sheet);
    // Kept across the frames below, which drain the autorelease pool.
    const Retained<SpriteFrame> upright =
        SpriteFrame::create(texture, Rect(2, 3, w, h), false, Vec2(), Size(w, h));
    // The rectangle still gives the picture's upright size, w x h, although the region in the
    // sheet is h wide and w high; the flag says that the sides are swapped there.
    const Retained<SpriteFrame> turned =
        SpriteFrame::create(texture, Rect(40, 5, w, h), true, Vec2(), Size(w, h));

    struct Pose {
        float rotation, scale;
    };
    // The poses cover texel for texel drawing, plain enlargement, and a slanted turn with
    // enlargement, where texture coordinates between texels matter too.
    for (const Pose pose : {Pose{0, 1}, Pose{0, 3}, Pose{30, 2}}) {
        Image shots[2];
        SpriteFrame* frames[2] = {upright.get(), turned.get()};
        // Both frames go through the same position, turn and scale one after the other, so the
        // only difference between the shots is how the picture lies in the sheet.
        for (int k = 0; k < 2; ++k) {
            Sprite* s = Sprite::createWithSpriteFrame(frames[k]);
            s->setPosition(160, 90);
            s->setRotation(pose.rotation);
            s->setScale(pose.scale);
            scene_->addChild(s);
            shots[k] = frame();
            // Removed before the next turn, or the second shot would hold both sprites and the
            // first could hide faults of the second.
            s->removeFromParent();
        }
        // Fatal, because the loop below indexes both images by the size of the first.
        ASSERT_EQ(shots[0].rgba.size(), shots[1].rgba.size());
        // Two blank images would also be equal, so the lit pixels are counted as well. At scale 1
        // the picture covers 24 * 14 = 336 pixels, and more than half of that, 168, must be lit.
        int differing = 0, lit = 0;
        for (size_t i = 0; i < shots[0].rgba.size(); i += 4) {
            if (shots[0].rgba[i] || shots[0].rgba[i + 1] || shots[0].rgba[i + 2]) ++lit;
            for (int ch = 0; ch < 4; ++ch) {
                // Differences of up to 2 count as rounding. The bytes widen to int before the
                // subtraction, so a negative difference doesn't wrap. Leaving the channel loop
                // counts a pixel once, however many channels differ.
                if (std::abs(shots[0].rgba[i + ch] - shots[1].rgba[i + ch]) > 2) {
                    ++differing;
                    break;
                }
            }
        }
        EXPECT_GT(lit, w * h / 2) << "rotation " << pose.rotation;
        EXPECT_EQ(differing, 0) << "rotation " << pose.rotation << ", scale " << pose.scale;
    }
}

// The position refers to the untrimmed frame, so the picture's centre is (100, 100) + (5, 5) =
// (105, 105) and it spans 100..110. Had the offset been ignored it would span 95..105, and the
// probe at (98, 98) would be red.
TEST_F(RenderTest, TrimmedFramesSitWhereTheirOffsetSays) {
    // A 10 x 10 picture trimmed out of a 30 x 30 frame, shifted right by 5 and up by 5.
    Texture2D* texture = memoryTexture(solidImage(10, 10, kRed));
    SpriteFrame* frame10 =
        SpriteFrame::create(texture, Rect(0, 0, 10, 10), false, Vec2(5, 5), Size(30, 30));
    Sprite* s = Sprite::createWithSpriteFrame(frame10);
    s->setPosition(100, 100);  // the untrimmed box spans 85..115
    scene_->addChild(s);
    expectProbes(frame(),
                 {{105, 105, kRed},
                  {101, 101, kRed},
                  {109, 109, kRed},
                  {98, 105, kBlack},
                  {105, 111, kBlack},
                  {98, 98, kBlack}},
                 "trimmed frame");
}

// The view spans x 50..150 and its content reaches on to 350, past the right edge of the screen.
// So x = 152 is just beyond the clip, and yellow at 148 shows that the clip doesn't cut too early.
TEST_F(RenderTest, AScrollViewClipsItsContent) {
    Node* container = Node::create();
    Sprite* wide = Sprite::createWithTexture(memoryTexture(solidImage(300, 40, kYellow)));
    // With the lower left corner as anchor the picture starts at the container's origin and fills
    // the view from its left edge.
    wide->setAnchorPoint(Vec2(0, 0));
    container->addChild(wide);
    ScrollView* view = ScrollView::create(Size(100, 40), container);
    view->setPosition(50, 70);
    scene_->addChild(view);
    expectProbes(frame(),
                 {{55, 90, kYellow}, {148, 90, kYellow}, {152, 90, kBlack}, {45, 90, kBlack}},
                 "clipped");
    // Drawing the same content again without clipping proves that it really reached past x = 150,
    // and that the black there came from the clip.
    view->setClippingToBounds(false);
    expectProbes(frame(), {{152, 90, kYellow}, {300, 90, kYellow}}, "unclipped");
}

// A node that draws a textured triangle strip itself, as the blade trail does.
class StripNode : public Node {
public:
    // The texture has to be set before the node is first drawn, as draw() hands it to the renderer
    // without checking it.
    static StripNode* create(Texture2D* texture) {
        StripNode* node = createObject<StripNode>();
        node->texture_ = texture;
        return node;
    }
    // The vertices stay in the node's own space, and the transform passed along places them. The
    // strip only points at the member arrays, so they live as long as the node and not just for
    // this call.
    void draw(Renderer& renderer, const AffineTransform& transform) override {
        TriangleStrip strip;
        strip.program = ProgramKey::PositionTexture;
        strip.texture = texture_.get();
        strip.positions = positions_;
        strip.texCoords = coords_;
        strip.vertexCount = 4;
        renderer.drawTriangleStrip(strip, transform);
    }

private:
    // Holds its own reference, because the test keeps none and the texture is needed when the
    // frame is drawn.
    Retained<Texture2D> texture_;
    // Lower left, upper left, lower right, upper right: in a strip each vertex after the second
    // makes a triangle with the two before it, so this order gives two triangles that fill the
    // rectangle. The texture coordinates pair up by index, with v = 0 at the picture's top edge.
    Vec2 positions_[4] = {{0, 0}, {0, 20}, {60, 0}, {60, 20}};
    // Left half of the texture across the whole strip.
    Vec2 coords_[4] = {{0, 1}, {0, 0}, {0.5f, 1}, {0.5f, 0}};
};

TEST_F(RenderTest, SelfDrawnTriangleStripsUseTheirTextureAndTransform) {
    StripNode* node =
        StripNode::create(memoryTexture(quadrantImage(40, 20, kRed, kGreen, kBlue, kYellow)));
    node->setPosition(100, 50);
    scene_->addChild(node);
    // The strip spans 100..160 by 50..70. Since only the picture's left half is used, red and blue
    // run the full width: green at (150, 65) would mean that the texture coordinates were ignored.
    expectProbes(frame(),
                 {{110, 65, kRed},
                  {150, 65, kRed},
                  {110, 55, kBlue},
                  {158, 55, kBlue},
                  {162, 60, kBlack},
                  {98, 60, kBlack}},
                 "strip");
    // Nothing else in the scene draws, so the strip must reach the GPU as a single call and not be
    // split into its triangles.
    EXPECT_EQ(renderer().drawCalls(), 1u);
}

}  // namespace
}  // namespace jsrender
