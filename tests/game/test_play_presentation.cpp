// What the player sees of play beyond its rules: a cut bomb until its fireball, and the combo
// labels. A cut bomb is seen where it was cut, burning, swelling and glowing, until the fireball
// takes its place half a second later, and the show draws nothing from the game's generator,
// whose sequence decides the formations. A new combo label never stands on a live one.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "engine/random.h"
#include "engine/sprite.h"
#include "game_fixture.h"
#include "gameplay/LayerGamePlay.h"
#include "gameplay/SpriteFruit.h"

using engine::Vec2;

namespace {

// A frame name that is `prefix` and a number and more ("ktbomb3.png" for "ktbomb").
bool ofFamily(const std::string& s, const char* prefix) {
    const std::string p(prefix);
    return s.rfind(p, 0) == 0 && s.size() > p.size() &&
           std::isdigit(static_cast<unsigned char>(s[p.size()]));
}

// Visible sprites below `node` showing a frame of the `prefix` family, the fruit left out.
void collect(engine::Node* node, const char* prefix, std::vector<engine::Sprite*>& out) {
    for (engine::Node* child : node->getChildren()) {
        if (!child->isVisible() || dynamic_cast<SpriteFruit*>(child)) continue;
        auto* sprite = dynamic_cast<engine::Sprite*>(child);
        if (sprite && ofFamily(sprite->getFrameName(), prefix)) out.push_back(sprite);
        collect(child, prefix, out);
    }
}

std::vector<engine::Sprite*> shown(engine::Node* layer, const char* prefix) {
    std::vector<engine::Sprite*> out;
    collect(layer, prefix, out);
    return out;
}

// The fireball: the explosion's sprite, a child of the layer at z 30.
bool fireballShown(engine::Node* layer) {
    for (engine::Node* child : layer->getChildren()) {
        auto* sprite = dynamic_cast<engine::Sprite*>(child);
        if (sprite && sprite->getLocalZOrder() == 30 && ofFamily(sprite->getFrameName(), "ktx_"))
            return true;
    }
    return false;
}

class PlayPresentationTest : public jstest::GameTest {};

TEST_F(PlayPresentationTest, TheCutBombSwellsWhereItWasCutUntilTheFireballTakesItsPlace) {
    LayerGamePlay* layer = openQuietLevel(1, 6);
    ASSERT_NE(layer, nullptr);
    waitForTouches();
    SpriteFruit* bomb = placeFruit(kFruitBomb, Vec2(640, 400));
    const long nextDraw = jstest::seedAndPeek(4242, 1)[0];
    ASSERT_TRUE(shown(layer, "ktbomb").empty());

    // The swipe cuts on its move, one frame before it lifts.
    swipe(Vec2(560, 400), Vec2(720, 400));
    ASSERT_FALSE(bomb->isVisible());
    std::vector<engine::Sprite*> held = shown(layer, "ktbomb");
    ASSERT_EQ(held.size(), 1u) << "the cut bomb is still seen";
    const Vec2 at = held[0]->getParent()->convertToWorldSpace(held[0]->getPosition());
    EXPECT_TRUE(jstest::near(at, layer->convertToWorldSpace(Vec2(640, 400)), 6.0f))
        << "where it was cut, shaken with the play area";
    const float firstScale = held[0]->getScale();

    int framesToFireball = 1;  // since the cut
    float lastScale = firstScale;
    while (!fireballShown(layer) && framesToFireball < 40) {
        held = shown(layer, "ktbomb");
        ASSERT_EQ(held.size(), 1u) << "frame " << framesToFireball << " after the cut";
        lastScale = held[0]->getScale();
        frames(1);
        ++framesToFireball;
    }
    EXPECT_GT(lastScale, firstScale * 1.3f) << "it swells";
    EXPECT_EQ(framesToFireball, 30) << "the fireball comes at 0.5 s as before";
    frames(1);
    EXPECT_TRUE(shown(layer, "ktbomb").empty()) << "the fireball takes its place";
    EXPECT_EQ(shown(layer, "ktx_").size(), 1u) << "the fireball alone, the fuse's sparks gone";
    EXPECT_EQ(engine::nextRandom(), nextDraw) << "the show drew from the game's generator";
}

TEST_F(PlayPresentationTest, ANewComboLabelRetiresTheLiveOneAtOnce) {
    LayerGamePlay* layer = openQuietLevel(1, 12);
    ASSERT_NE(layer, nullptr);
    auto labels = [&] {
        std::vector<std::string> out;
        for (engine::Node* child : layer->getChildren()) {
            auto* sprite = dynamic_cast<engine::Sprite*>(child);
            if (sprite && sprite->getLocalZOrder() == 300) out.push_back(sprite->getFrameName());
        }
        return out;
    };
    layer->createComboN(Vec2(600, 300), 3);
    frames(30);  // the first is grown and fading, with 1.7 s to live
    ASSERT_EQ(labels(), std::vector<std::string>{"ktgood.png"});
    layer->createComboN(Vec2(640, 340), 5);
    EXPECT_EQ(labels().size(), 2u);
    frames(10);
    EXPECT_EQ(labels(), std::vector<std::string>{"ktgreat.png"}) << "the older label is gone";
    frames(150);
    EXPECT_TRUE(labels().empty()) << "the newer one lives its own time";
}

}  // namespace
