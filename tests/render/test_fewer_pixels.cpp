// Fewer and cheaper pixels for the same picture: sprites of opaque pictures go out with blending
// off, big sprites of pictures with transparent edges as bands cut to what their rows hold, the
// opaque middles of those bands unblended, and what such a middle covers is not drawn under it.
// Every case draws the same frame with the saving on and off and compares every pixel: the
// picture must not change, whatever the sprite's tint, opacity, turn, flip or blend, and whatever
// lies under and over it.
#include <GLES2/gl2.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "engine/blend.h"
#include "engine/sprite.h"
#include "engine_gles2/texture_format.h"
#include "page_curl.h"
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
    bool withoutBlending;  // whether the saving applies (blending off, or bands)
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

// The worst channel difference between two pictures of the same size.
int worstDifference(const Image& a, const Image& b) {
    int worst = a.rgba.size() == b.rgba.size() ? 0 : 256;
    for (std::size_t i = 0; i < a.rgba.size() && i < b.rgba.size(); ++i)
        worst = std::max(worst, std::abs(a.rgba[i] - b.rgba[i]));
    return worst;
}

// A soft-edged ellipse over the middle (transparent corners, as the frenzy's glow), and a lone
// dot near one corner that must not be cut off.
Image ellipsePicture(int w, int h) {
    Image image = solidImage(w, h, Rgba{0, 0, 0, 0});
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double dx = (x + 0.5 - w / 2.0) / (w / 2.0), dy = (y + 0.5 - h / 2.0) / (h / 2.0);
            const double d = std::sqrt(dx * dx + dy * dy);
            if (d >= 1.0) continue;
            const int a = static_cast<int>(255 * std::min(1.0, (1.0 - d) * 3.0));
            setImagePixel(image, x, y, Rgba{(x * 7) % 256, (y * 5) % 256, 180, a});
        }
    }
    setImagePixel(image, 3, 2, Rgba{255, 255, 255, 255});
    return image;
}

class TrimmedQuads : public RenderTest {
protected:
    Image draw(const Case& c, bool trimmed) {
        scene_->removeAllChildren();
        renderer().setTrimTransparentEdges(trimmed);
        Sprite* under = Sprite::createWithTexture(memoryTexture(noise_));
        under->setPosition(160, 90);
        under->setScale(7.0f, 5.0f);
        scene_->addChild(under);
        Texture2D* picture = memoryTexture(ellipsePicture(230, 150));
        picture->setPixelFormat(format_);
        Sprite* sprite = Sprite::createWithTexture(picture);
        sprite->setPosition(160, 90);
        c.setUp(*sprite);
        scene_->addChild(sprite);
        Image drawn = frame();
        area_ = renderer().filledArea();
        scale_ = std::fabs(sprite->getScaleX() * sprite->getScaleY());
        return drawn;
    }

    Image noise_ = opaquePicture();
    double area_ = 0, scale_ = 1;
    TexturePixelFormat format_ = TexturePixelFormat::RGBA8888;
};

class TrimmedQuadsOf : public TrimmedQuads,
                       public ::testing::WithParamInterface<TexturePixelFormat> {};

TEST_P(TrimmedQuadsOf, DrawTheSamePixelsWithFewerFilled) {
    format_ = GetParam();
    const Case cases[] = {
        {"as it is", [](Sprite&) {}, true},
        {"stretched like the frenzy's glow", [](Sprite& s) { s.setScale(1.35f, 1.5f); }, true},
        {"turned", [](Sprite& s) { s.setRotation(33.0f); }, true},
        {"flipped both ways",
         [](Sprite& s) {
             s.setScale(-1.1f, -0.9f);
             s.setRotation(-12.0f);
         },
         true},
        {"tinted and faded",
         [](Sprite& s) {
             s.setColor(Color3B(255, 140, 60));
             s.setOpacity(170);
         },
         true},
        {"additive", [](Sprite& s) { s.setBlendFunc(BlendFunc::ADDITIVE); }, true},
        {"non-premultiplied blend",
         [](Sprite& s) { s.setBlendFunc(BlendFunc::ALPHA_NON_PREMULTIPLIED); }, true},
        {"small: drawn whole", [](Sprite& s) { s.setScale(0.4f); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image whole = draw(c, false);
        const double wholeArea = area_;
        const Image trimmed = draw(c, true);
        EXPECT_LE(worstDifference(whole, trimmed), 1);
        if (c.withoutBlending) {
            // The ellipse's quad is 230 x 150 before scaling; its corners are a fifth of that, and
            // the bands, cut to blocks of texels and joined without seams, leave out a third.
            const double saved = (wholeArea - area_) / (230.0 * 150.0 * scale_);
            EXPECT_GT(saved, 0.06) << "the ellipse's corners are filled";
        } else {
            EXPECT_EQ(area_, wholeArea);
        }
    }
}

// The fruit and effect sheets go up in RGBA4444, the game's own sheets in RGBA8888.
INSTANTIATE_TEST_SUITE_P(Layouts, TrimmedQuadsOf,
                         ::testing::Values(TexturePixelFormat::RGBA8888,
                                           TexturePixelFormat::RGBA4444));

// A picture with a soft edge round an opaque middle: the middles of its bands go out with
// blending off, and what they wholly cover is not drawn under them, for the very same pixels.
Image paneledPicture(int w, int h) {
    Image image = solidImage(w, h, Rgba{0, 0, 0, 0});
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int edge = std::min(std::min(x, w - 1 - x), std::min(y, h - 1 - y));
            const int a = std::min(255, 40 + edge * 30);
            const int r = (x * 37 + y * 11) % 256, g = (x * 5 + y * 53) % 256;
            // Premultiplied, as the game's pictures go up.
            setImagePixel(image, x, y, Rgba{r * a / 255, g * a / 255, 150 * a / 255, a});
        }
    }
    return image;
}

// Draws its page curled half way over an empty scene, as a page turn does: the page goes into a
// picture of its own first.
class TurningPage : public Node {
public:
    explicit TurningPage(Node* page) : page_(page) {}
    void visit(Renderer& renderer, const AffineTransform& parentTransform) override {
        renderer.drawPageTurn(*behind_, *page_, 0.5f, parentTransform);
    }

private:
    Retained<Node> page_;
    Retained<Node> behind_ = Node::create();
};

class OpaqueMiddles : public RenderTest {
protected:
    // Under: stretched noise, a translucent square and a turned translucent picture; then the
    // paneled sprite as the case sets it; over: a translucent square across its corner.
    Image draw(const Case& c, bool optimised, double& unblended, bool turning = false) {
        scene_->removeAllChildren();
        renderer().setOpaqueWithoutBlending(optimised);
        Node* content = Node::create();
        if (turning) {
            auto* page = new TurningPage(content);
            page->autorelease();
            scene_->addChild(page);
        } else {
            scene_->addChild(content);
        }
        Sprite* noise = Sprite::createWithTexture(memoryTexture(noise_));
        noise->setPosition(160, 90);
        noise->setScale(7.0f, 5.0f);
        noise->setBlendFunc(BlendFunc::ALPHA_NON_PREMULTIPLIED);
        content->addChild(noise);
        Sprite* square =
            Sprite::createWithTexture(memoryTexture(solidImage(60, 60, {200, 40, 90, 120})));
        square->setPosition(40, 40);
        content->addChild(square);
        Sprite* turned = Sprite::createWithTexture(memoryTexture(ellipsePicture(150, 90)));
        turned->setPosition(170, 95);
        turned->setRotation(21.0f);
        content->addChild(turned);
        Texture2D* picture = memoryTexture(paneled_);
        picture->setPixelFormat(format_);
        Sprite* sprite = Sprite::createWithTexture(picture);
        sprite->setPosition(160, 90);
        c.setUp(*sprite);
        content->addChild(sprite);
        Sprite* over =
            Sprite::createWithTexture(memoryTexture(solidImage(30, 30, {20, 220, 60, 90})));
        over->setPosition(250, 150);
        content->addChild(over);
        Image drawn = frame();
        unblended = renderer().unblendedArea();
        return drawn;
    }

    Image noise_ = opaquePicture();
    Image paneled_ = paneledPicture(300, 170);
    TexturePixelFormat format_ = TexturePixelFormat::RGBA8888;
};

TEST_F(OpaqueMiddles, DrawTheSamePixelsWithBlendingOffInTheMiddle) {
    const Case cases[] = {
        {"as it is", [](Sprite&) {}, true},
        {"between pixels", [](Sprite& s) { s.setPosition(160.37f, 89.71f); }, true},
        {"stretched over the whole frame", [](Sprite& s) { s.setScale(1.35f, 1.5f); }, true},
        {"shrunk", [](Sprite& s) { s.setScale(0.61f, 0.83f); }, true},
        {"flipped", [](Sprite& s) { s.setScale(-1.1f, -0.9f); }, true},
        {"tinted", [](Sprite& s) { s.setColor(Color3B(250, 120, 30)); }, true},
        {"non-premultiplied blend",
         [](Sprite& s) { s.setBlendFunc(BlendFunc::ALPHA_NON_PREMULTIPLIED); }, true},
        {"turned: blended whole", [](Sprite& s) { s.setRotation(7.0f); }, false},
        {"faded: blended whole", [](Sprite& s) { s.setOpacity(254); }, false},
        {"additive: blended whole", [](Sprite& s) { s.setBlendFunc(BlendFunc::ADDITIVE); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double unblendedBefore = 0, unblendedAfter = 0;
        const Image before = draw(c, false, unblendedBefore);
        const Image after = draw(c, true, unblendedAfter);
        EXPECT_EQ(worstDifference(before, after), 0);
        EXPECT_EQ(unblendedBefore, 0) << "with the switch off everything is blended";
        // The noise goes up as RGB565 and is drawn unblended with the switch on in every case.
        const double noise = 48.0 * 7 * 40 * 5;
        if (c.withoutBlending) {
            EXPECT_GT(unblendedAfter, noise + 0.3 * 300 * 170) << "the middles are blended";
        } else {
            EXPECT_EQ(unblendedAfter, noise);
        }
    }
}

TEST_F(OpaqueMiddles, DrawTheSamePixelsFromA16BitPicture) {
    // The fruit and effect sheets go up in RGBA4444: alpha 15 is opaque, a texel of alpha 0 is
    // all zeros.
    format_ = TexturePixelFormat::RGBA4444;
    const Case cases[] = {
        {"between pixels", [](Sprite& s) { s.setPosition(160.37f, 89.71f); }, true},
        {"stretched over the whole frame", [](Sprite& s) { s.setScale(1.35f, 1.5f); }, true},
        {"turned: blended whole", [](Sprite& s) { s.setRotation(7.0f); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double unblendedBefore = 0, unblendedAfter = 0;
        const Image before = draw(c, false, unblendedBefore);
        const Image after = draw(c, true, unblendedAfter);
        EXPECT_EQ(worstDifference(before, after), 0);
        const double noise = 48.0 * 7 * 40 * 5;
        if (c.withoutBlending) {
            EXPECT_GT(unblendedAfter, noise + 0.3 * 300 * 170) << "the middles are blended";
        } else {
            EXPECT_EQ(unblendedAfter, noise);
        }
    }
}

TEST_F(OpaqueMiddles, DrawTheSamePageIntoAPageTurnsPicture) {
    const Case cases[] = {
        {"as it is", [](Sprite&) {}, true},
        {"stretched over the whole page", [](Sprite& s) { s.setScale(1.35f, 1.5f); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double unblendedBefore = 0, unblendedAfter = 0;
        const Image before = draw(c, false, unblendedBefore, true);
        const Image after = draw(c, true, unblendedAfter, true);
        EXPECT_EQ(worstDifference(before, after), 0);
        EXPECT_GT(unblendedAfter, 0.3 * 300 * 170);
    }
}

// The flat part of a curled page samples its picture nearest: each texel lies on the pixel it was
// drawn from, so the page looks as it does through the bilinear filter, to a level of rounding.
TEST_F(OpaqueMiddles, TheFlatPartOfATurningPageLooksTheSameSampledNearest) {
    const Case c{"as it is", [](Sprite& s) { s.setScale(1.35f, 1.5f); }, true};
    double unblended = 0;
    renderer().setFlatPageNearest(false);
    const Image filtered = draw(c, true, unblended, true);
    renderer().setFlatPageNearest(true);
    const Image nearest = draw(c, true, unblended, true);
    EXPECT_LE(worstDifference(filtered, nearest), 1);
}

// The cells a page turn samples nearest are those wholly on the unturned page, and they come first.
TEST(PageCurl, TheLeadingFlatCellsLieWhereThePageDoes) {
    const Size page(320, 180);
    const gles2::PageCurlGrid grid;
    for (float curl : {0.0f, 0.2f, 0.5f, 0.9f, 1.0f}) {
        SCOPED_TRACE(curl);
        std::vector<Quad> cells;
        const std::size_t flat = gles2::buildCurledPage(page, curl, grid, cells);
        ASSERT_LE(flat, cells.size());
        if (curl == 0.0f) {
            EXPECT_EQ(flat, cells.size());
        }
        if (curl == 1.0f) {
            EXPECT_EQ(flat, 0u);
        }
        for (std::size_t k = 0; k < cells.size(); ++k) {
            const Quad& q = cells[k];
            bool inPlace = true;
            for (const QuadVertex* v : {&q.bl, &q.br, &q.tl, &q.tr}) {
                inPlace = inPlace && std::fabs(v->x - v->u * page.width) < 1e-3f &&
                          std::fabs(v->y - v->v * page.height) < 1e-3f && v->r == 255;
            }
            if (k < flat) {
                EXPECT_TRUE(inPlace) << "cell " << k << " is counted flat";
            }
        }
    }
}

TEST(Coverage, FindsTheOpaqueBlocksOfARow) {
    // Opaque texels in columns 8 to 31 of rows 4 to 11, one translucent texel at (20, 9).
    Image sheet = solidImage(40, 16, Rgba{0, 0, 0, 0});
    for (int y = 4; y < 12; ++y)
        for (int x = 8; x < 32; ++x)
            setImagePixel(sheet, x, y, Rgba{10, 20, 30, 255});
    setImagePixel(sheet, 20, 9, Rgba{10, 20, 30, 254});
    const auto coverage = gles2::Coverage::of(sheet);
    ASSERT_NE(coverage, nullptr);
    struct Row {
        int left, right, y0, y1;
        bool any;
        int x0, x1;
    };
    const Row rows[] = {
        {0, 39, 4, 8, true, 8, 31},   // above the translucent texel
        {0, 39, 4, 12, true, 8, 19},  // its block breaks the run: the longer side is kept
        {0, 39, 8, 12, true, 8, 19},
        {10, 39, 4, 8, true, 12, 31},  // only blocks wholly inside the columns
        {0, 39, 0, 8, false, 0, 0},    // rows above hold nothing opaque
        {0, 39, 12, 16, false, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message()
                     << r.left << ".." << r.right << " x " << r.y0 << ".." << r.y1);
        int x0 = 0, x1 = 0;
        EXPECT_EQ(coverage->opaqueColumns(r.left, r.right, r.y0, r.y1, x0, x1), r.any);
        if (!r.any) continue;
        EXPECT_EQ(x0, r.x0);
        EXPECT_EQ(x1, r.x1);
    }
}

// A picture of one texel value, as the dimming backdrop behind the level's target card and the
// pause menu (a dark blue at alpha 158), laid over noise: drawn as a colour rectangle it must give
// the very pixels the sampled picture gives, in both layouts the game uploads such pictures in.
class UniformPictures : public RenderTest,
                        public ::testing::WithParamInterface<TexturePixelFormat> {
protected:
    Image draw(const Case& c, bool asColour) {
        scene_->removeAllChildren();
        renderer().setUniformPicturesAsColour(asColour);
        Sprite* under = Sprite::createWithTexture(memoryTexture(opaquePicture()));
        under->setPosition(160, 90);
        under->setScale(7.0f, 5.0f);
        scene_->addChild(under);
        Texture2D* picture = memoryTexture(solidImage(80, 48, Rgba{3, 3, 9, 158}));
        picture->setPixelFormat(GetParam());
        Sprite* sprite = Sprite::createWithTexture(picture);
        sprite->setPosition(160, 90);
        c.setUp(*sprite);
        scene_->addChild(sprite);
        return frame();
    }
};

TEST_P(UniformPictures, DrawTheSamePixelsAsColourRectangles) {
    const Case cases[] = {
        {"as the target card's backdrop",
         [](Sprite& s) {
             s.setScale(2.0f);
             s.setOpacity(200);
         },
         true},
        {"reaching past the screen", [](Sprite& s) { s.setScale(5.0f); }, true},
        {"turned and flipped",
         [](Sprite& s) {
             s.setRotation(31.0f);
             s.setScale(-1.4f, 1.1f);
         },
         true},
        {"tinted and faded",
         [](Sprite& s) {
             s.setColor(Color3B(255, 140, 60));
             s.setOpacity(97);
         },
         true},
        {"additive", [](Sprite& s) { s.setBlendFunc(BlendFunc::ADDITIVE); }, true},
        {"non-premultiplied blend",
         [](Sprite& s) { s.setBlendFunc(BlendFunc::ALPHA_NON_PREMULTIPLIED); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image sampled = draw(c, false);
        const Image coloured = draw(c, true);
        EXPECT_EQ(worstDifference(sampled, coloured), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, UniformPictures,
                         ::testing::Values(TexturePixelFormat::RGBA8888,
                                           TexturePixelFormat::RGBA4444));

// Untinted sprites at full opacity go out through the program that only samples: over noise,
// under a translucent square, in the ways the game draws them, the pixels are those the program
// with the colour multiply gives; a tinted or faded sprite among them keeps the multiply.
TEST_F(OpaqueDrawing, UntintedSpritesDrawTheSamePixelsWithoutTheColourMultiply) {
    const Case cases[] = {
        {"as it is", [](Sprite&) {}, true},
        {"stretched like the frenzy's glow", [](Sprite& s) { s.setScale(1.35f, 1.5f); }, true},
        {"turned and flipped",
         [](Sprite& s) {
             s.setRotation(-47.0f);
             s.setScale(-2.2f, 1.6f);
         },
         true},
        {"additive", [](Sprite& s) { s.setBlendFunc(BlendFunc::ADDITIVE); }, true},
        {"non-premultiplied blend",
         [](Sprite& s) { s.setBlendFunc(BlendFunc::ALPHA_NON_PREMULTIPLIED); }, true},
        {"tinted", [](Sprite& s) { s.setColor(Color3B(250, 255, 255)); }, true},
        {"faded", [](Sprite& s) { s.setOpacity(254); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto drawBoth = [&](bool without) {
            renderer().setUntintedWithoutMultiply(without);
            bool blended = false;
            return draw({c.name,
                         [&](Sprite& s) {
                             // A picture with alpha, so the blend matters, and noise, so a shift
                             // shows.
                             s.setTexture(memoryTexture(paneledPicture(70, 50)));
                             s.setTextureRect(Rect(0, 0, 70, 50));
                             c.setUp(s);
                         },
                         true},
                        true, blended);
        };
        const Image multiplied = drawBoth(false);
        const Image sampled = drawBoth(true);
        EXPECT_EQ(worstDifference(multiplied, sampled), 0);
    }
}

TEST(Coverage, TellsAPictureOfOneTexelValueAndThatValue) {
    struct Picture {
        const char* name;
        PixelLayout layout;
        bool oneDiffers;
        bool uniform;
        uint8_t texel[4];
    };
    // 0x3A9F in RGBA4444: red 3, green 10, blue 9, alpha 15, each widened by 17.
    const Picture cases[] = {
        {"RGBA8888", PixelLayout::RGBA8888, false, true, {3, 3, 9, 158}},
        {"RGBA8888, its last texel other", PixelLayout::RGBA8888, true, false, {}},
        {"RGBA4444", PixelLayout::RGBA4444, false, true, {51, 170, 153, 255}},
        {"RGBA4444, its last texel other", PixelLayout::RGBA4444, true, false, {}},
    };
    for (const Picture& c : cases) {
        SCOPED_TRACE(c.name);
        Image picture;
        if (c.layout == PixelLayout::RGBA8888) {
            picture = solidImage(9, 7, Rgba{3, 3, 9, 158});
            if (c.oneDiffers) setImagePixel(picture, 8, 6, Rgba{3, 3, 9, 157});
        } else {
            picture.width = 9;
            picture.height = 7;
            picture.layout = PixelLayout::RGBA4444;
            picture.rgba.resize(9 * 7 * 2);
            for (int i = 0; i < 9 * 7; ++i) {
                const uint16_t v = (c.oneDiffers && i == 9 * 7 - 1) ? 0x3A9E : 0x3A9F;
                std::memcpy(&picture.rgba[static_cast<std::size_t>(i) * 2], &v, 2);
            }
        }
        const auto coverage = gles2::Coverage::of(picture);
        ASSERT_NE(coverage, nullptr);
        EXPECT_EQ(coverage->uniform, c.uniform);
        if (!c.uniform) continue;
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(coverage->uniformTexel[k], c.texel[k]) << k;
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

namespace jsrender {
namespace {

// The block search behind the bands, on a 300 x 24 sheet with three frames side by side: texels
// at columns 5 (rows 0-3), 255 and 256 (row 10: the last block of one word and the first of the
// next) and 290 (row 20).
TEST(Coverage, FindsTheBlocksOfAFrameAndNothingBeyondIt) {
    Image sheet = solidImage(300, 24, Rgba{0, 0, 0, 0});
    for (int y = 0; y < 4; ++y)
        setImagePixel(sheet, 5, y, Rgba{10, 0, 0, 10});
    setImagePixel(sheet, 255, 10, Rgba{0, 0, 0, 1});
    setImagePixel(sheet, 256, 10, Rgba{0, 0, 1, 0});
    setImagePixel(sheet, 290, 20, Rgba{9, 9, 9, 9});
    const auto coverage = gles2::Coverage::of(sheet);
    ASSERT_NE(coverage, nullptr);
    struct Query {
        const char* name;
        int left, right, y0, y1;
        bool found;
        int x0, x1;
    };
    const Query queries[] = {
        {"the whole sheet", 0, 299, 0, 24, true, 4, 291},
        {"the first frame's rows", 0, 299, 0, 4, true, 4, 7},
        {"rows with nothing", 0, 299, 12, 16, false, 0, 0},
        {"across the word boundary", 200, 280, 8, 12, true, 252, 259},
        {"only the last block of the word", 0, 255, 8, 12, true, 252, 255},
        {"only the first block of the next", 256, 299, 8, 12, true, 256, 259},
        {"a frame beside the dots", 100, 250, 0, 24, false, 0, 0},
        {"a frame cut inside a block", 6, 299, 0, 4, true, 6, 7},
        {"rows beyond the sheet", 0, 299, 20, 99, true, 288, 291},
        {"columns beyond the sheet", 280, 999, -5, 30, true, 288, 291},
    };
    for (const Query& q : queries) {
        SCOPED_TRACE(q.name);
        int x0 = -1, x1 = -1;
        EXPECT_EQ(coverage->visibleColumns(q.left, q.right, q.y0, q.y1, x0, x1), q.found);
        if (q.found) {
            EXPECT_EQ(x0, q.x0);
            EXPECT_EQ(x1, q.x1);
        }
    }
    sheet.layout = PixelLayout::RGB565;
    EXPECT_EQ(gles2::Coverage::of(sheet), nullptr) << "an opaque layout has nothing to trim";
}

}  // namespace
}  // namespace jsrender
