/*
 * Keeps a scene full of tossed fruit, a trail and particle bursts going, and swaps it for a fresh
 * scene about every six seconds. applicationDidFinishLaunching sets up the view and the random
 * seed, loads the sheets if they are there and runs the first ShowcaseLayer. From then on the
 * layer drives itself: each sprite's action ends in landed, which tosses a replacement, and
 * nextScene builds a layer with the next variant number behind a transition. Frames missing from
 * the sprite-frame cache are replaced by shapes drawn in code.
 */
#include "showcase_app.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <deque>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/actions.h"
#include "engine/actions_instant.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/glview.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/particle_system.h"
#include "engine/random.h"
#include "engine/renderer.h"
#include "engine/sprite.h"
#include "engine/sprite_frame_cache.h"
#include "engine/texture_cache.h"
#include "engine/texture_container.h"
#include "engine/transition.h"

using namespace engine;

namespace desktop {

namespace {

constexpr int kSpriteCount = 300;
// The first entry stands for the whole set: sheetsToReadAhead looks for that file alone before it
// returns all six.
const char* const kSheets[] = {"ktwelcome.plist", "ktscenes.plist",   "ktfruits.plist",
                               "ktgamebg.plist",  "ktgameover.plist", "kteffect.plist"};

// True for anything stat can reach, a directory included.
bool fileExists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// The sheets are enciphered with the build's texture key; the showcase reads it from the build
// configuration the way the asset generator does.
bool loadTextureKey() {
    std::ifstream in(JS_TEXTURE_KEY_FILE);
    std::string line;
    int index = 0;
    // The count is tested first, so nothing after the fourth part is read. A file that cannot be
    // opened fails the first getline and ends with index 0, which gives the warning and false.
    while (index < 4 && std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        char* end = nullptr;
        // Base 0 accepts decimal, 0x for hexadecimal and a leading 0 for octal.
        const unsigned long part = std::strtoul(line.c_str(), &end, 0);
        // A line that does not start with a number is skipped and does not use up a part index.
        if (end == line.c_str()) continue;
        setTextureKeyPart(static_cast<uint32_t>(part), index++);
    }
    if (index != 4) logWarning("%s: four key parts expected, %d found", JS_TEXTURE_KEY_FILE, index);
    return index == 4;
}

// Soft round shapes, for when no sheets are built.
Texture2D* drawnAtlas() {
    // Drawn once; later calls find it in the cache under this key.
    if (Texture2D* t = TextureCache::getInstance().getTextureForKey("showcase/atlas")) return t;
    const int cell = 64, cells = 4;
    Image image;
    image.width = image.height = cell * cells;
    image.rgba.assign(static_cast<size_t>(image.width * image.height * 4), 0);
    const uint8_t palette[16][3] = {
        {240, 80, 60},  {250, 200, 40},  {120, 210, 70},  {250, 140, 30},
        {200, 60, 160}, {70, 170, 240},  {250, 240, 120}, {160, 90, 40},
        {90, 230, 180}, {230, 60, 100},  {140, 120, 250}, {250, 170, 170},
        {60, 200, 90},  {250, 110, 200}, {200, 200, 200}, {255, 220, 90}};
    // Sixteen cells fill a 256 by 256 picture row by row: c = 5 is column 1, row 1, so its corner
    // is at 64, 64. anyFruit works out its rectangles by the same layout and must change together
    // with it.
    for (int c = 0; c < cells * cells; ++c) {
        const int ox = (c % cells) * cell, oy = (c / cells) * cell;
        for (int y = 0; y < cell; ++y) {
            for (int x = 0; x < cell; ++x) {
                // Offset of the pixel's centre from the cell's centre, in units of a 30-pixel
                // radius. The cell is 32 pixels from centre to edge, so a clear rim of about two
                // pixels keeps neighbouring shapes apart: x = 0 gives (0.5 - 32) / 30 = -1.05,
                // outside the circle.
                const float dx = (x + 0.5f - cell / 2.0f) / (cell / 2.0f - 2);
                const float dy = (y + 0.5f - cell / 2.0f) / (cell / 2.0f - 2);
                const float d = std::sqrt(dx * dx + dy * dy);
                // Opaque up to 0.85 of the radius, then a straight fall to nothing at the edge: d
                // = 0.925 gives 0.075 / 0.15, half opaque.
                const float a = d >= 1 ? 0 : (d > 0.85f ? (1 - d) / 0.15f : 1);
                // dx + dy runs from about -1.4 to 1.4 inside the circle, which takes the shade
                // from 1 through 0.825 at the centre down to 0.65.
                const float shade =
                    1.0f - 0.35f * (dx + dy + 1.4f) / 2.8f;  // lit from the top left
                uint8_t* p =
                    &image.rgba[static_cast<size_t>(((oy + y) * image.width + ox + x) * 4)];
                for (int k = 0; k < 3; ++k) {
                    // In the transparent top-left corner the shade goes above 1, so a 255 channel
                    // would reach about 277 and no longer fit a byte without the cap.
                    p[k] = static_cast<uint8_t>(std::min(255.0f, palette[c][k] * shade));
                }
                p[3] = static_cast<uint8_t>(a * 255);
            }
        }
    }
    return TextureCache::getInstance().addImage(image, "showcase/atlas");
}

// A white glow across its height, for the trail when the game's trail picture is not built.
Texture2D* glowTexture() {
    // Tries the game's picture first, then the glow drawn earlier, and draws one only when both
    // are missing. A picture that exists but fails to load also falls through to the drawn glow.
    if (fileExists(assetPath("kteffect1.png"))) {
        if (Texture2D* t = TextureCache::getInstance().addImage("kteffect1.png")) return t;
    }
    if (Texture2D* t = TextureCache::getInstance().getTextureForKey("showcase/glow")) return t;
    Image image;
    image.width = 64;
    image.height = 32;
    image.rgba.resize(64 * 32 * 4);
    for (int y = 0; y < 32; ++y) {
        // Distance of the row from the middle, 0 at the centre and nearly 1 at the borders. Row 0
        // gives 0.97 and an alpha of about 0.06; row 15 gives 0.03 and almost full alpha.
        const float d = std::fabs((y + 0.5f) / 16.0f - 1.0f);
        const float a = std::max(0.0f, 1.0f - d * d);
        for (int x = 0; x < 64; ++x) {
            uint8_t* p = &image.rgba[static_cast<size_t>((y * 64 + x) * 4)];
            p[0] = static_cast<uint8_t>(120 + 135 * a);
            p[1] = static_cast<uint8_t>(200 + 55 * a);
            p[2] = 255;
            p[3] = static_cast<uint8_t>(a * 255);
        }
    }
    return TextureCache::getInstance().addImage(image, "showcase/glow");
}

// The finger's trail: a ribbon through the last points, widest at the finger, drawn as one
// textured triangle strip with the built-in position-and-texture program.
class Trail : public Node {
public:
    static Trail* create() { return createObject<Trail>(); }
    bool init() override {
        if (!Node::init()) return false;
        texture_ = glowTexture();
        // draw uses the texture without a check, so init fails when there is none.
        return texture_ != nullptr;
    }
    void push(const Vec2& p) {
        // The newest point is at the front. Points less than 4 units from it are dropped, so a
        // slow finger does not crowd the ribbon with tiny segments.
        if (!points_.empty() && points_.front().distance(p) < 4) return;
        points_.push_front(p);
        // Caps the trail at 28 points by dropping the oldest.
        if (points_.size() > 28) points_.pop_back();
    }
    void shrink() {
        if (!points_.empty()) points_.pop_back();
    }
    void draw(Renderer& renderer, const AffineTransform& transform) override {
        const std::size_t n = points_.size();
        if (n < 3) return;
        // The vectors are members, so clearing them keeps their memory for the next frame.
        positions_.clear();
        coords_.clear();
        for (std::size_t i = 0; i < n; ++i) {
            // The ribbon's direction at a point runs from its older to its newer neighbour; at
            // either end the point itself takes the place of the missing one.
            const Vec2 a = points_[i == 0 ? 0 : i - 1], b = points_[i + 1 < n ? i + 1 : i];
            Vec2 d = a - b;
            const float len = d.length();
            // When the finger doubles back, both neighbours can coincide; a fixed direction then
            // avoids dividing by zero.
            d = len > 0 ? d * (1.0f / len) : Vec2(1, 0);
            // Half the width: 14 units at the finger and, with 28 points, 7 at point 14 and 0.5 at
            // the last.
            const float half = 14.0f * (1.0f - static_cast<float>(i) / static_cast<float>(n));
            const Vec2 side(-d.y * half, d.x * half);
            // The texture stretches once over the whole trail, 0 at the finger and 1 at the tail.
            // The check for three points above keeps n - 1 from being zero.
            const float u = static_cast<float>(i) / static_cast<float>(n - 1);
            // Each point adds one vertex on either side, always in this order, so the strip
            // zigzags along the trail. Both vectors must grow together, as vertexCount is taken
            // from the positions alone.
            positions_.push_back(points_[i] + side);
            coords_.push_back(Vec2(u, 0));
            positions_.push_back(points_[i] - side);
            coords_.push_back(Vec2(u, 1));
        }
        TriangleStrip strip;
        strip.program = ProgramKey::PositionTexture;
        strip.texture = texture_.get();
        strip.blend = BlendFunc::ALPHA_PREMULTIPLIED;
        strip.positions = positions_.data();
        strip.texCoords = coords_.data();
        strip.vertexCount = positions_.size();
        renderer.drawTriangleStrip(strip, transform);
    }

private:
    Retained<Texture2D> texture_;
    std::deque<Vec2> points_;
    std::vector<Vec2> positions_, coords_;
};

Sprite* anyFruit() {
    const int kind = 1 + static_cast<int>(nextRandom() % 15);
    char name[32];
    std::snprintf(name, sizeof name, "fruitkt%d.png", kind);
    SpriteFrameCache& frames = SpriteFrameCache::getInstance();
    // Picks among fruitkt1.png to fruitkt15.png. If that frame is not loaded, a random cell of the
    // drawn atlas is used: cell 6 is column 2, row 1, so its rectangle starts at 128, 64.
    if (frames.hasFrame(name)) return Sprite::createWithSpriteFrameName(name);
    const int cell = static_cast<int>(nextRandom() % 16);
    return Sprite::createWithTexture(drawnAtlas(), Rect(static_cast<float>(cell % 4 * 64),
                                                        static_cast<float>(cell / 4 * 64), 64, 64));
}

class ShowcaseLayer : public Layer {
public:
    static Scene* scene(int variant) {
        Scene* s = Scene::create();
        ShowcaseLayer* layer = createObject<ShowcaseLayer>(variant);
        // If the layer could not be made, the scene is still returned, just empty.
        if (layer) s->addChild(layer);
        return s;
    }
    const char* typeName() const override { return "ShowcaseLayer"; }

    bool init(int variant) {
        if (!Layer::init()) return false;
        variant_ = variant;
        const Size win = Director::getInstance()->getWinSize();
        const char* backdrop = variant % 2 == 0 ? "ktgamebg1.png" : "ktgamebg2.png";
        if (SpriteFrameCache::getInstance().hasFrame(backdrop)) {
            Sprite* bg = Sprite::createWithSpriteFrameName(backdrop);
            bg->setPosition(win.width / 2, win.height / 2);
            // Width and height are scaled separately, so the backdrop fills the window whatever
            // its proportions.
            bg->setScale(win.width / bg->getContentSize().width,
                         win.height / bg->getContentSize().height);
            addChild(bg, -10);
        } else {
            addChild(LayerColor::create(variant % 2 == 0 ? Color4B(24, 30, 52, 255)
                                                         : Color4B(52, 24, 40, 255)),
                     -10);
        }
        // A translucent band across the bottom: a colour layer over the backdrop.
        LayerColor* band = LayerColor::create(Color4B(0, 0, 0, 110), win.width, 120);
        addChild(band, -5);
        // Random delays spread the first tosses out, so the sprites do not all rise in one frame.
        for (int i = 0; i < kSpriteCount; ++i)
            toss(static_cast<float>(nextUniform()) * 2.0f);
        // Must exist before updates and touches arrive: update and the touch handlers use trail_
        // without a check.
        trail_ = Trail::create();
        addChild(trail_, 20);
        setTouchEnabled(true);
        setKeypadEnabled(true);
        scheduleUpdate();
        schedule(&ShowcaseLayer::nextScene, 6.0f);
        return true;
    }

    void toss(float delay) {
        Sprite* fruit = anyFruit();
        if (!fruit) return;
        const Size win = Director::getInstance()->getWinSize();
        // Starts 80 units below the bottom edge and lands at the same height, so sprites come and
        // go out of sight. The remainder needs a window at least one unit wide; a width of 1280
        // gives x from 0 to 1279.
        fruit->setPosition(static_cast<float>(nextRandom() % static_cast<long>(win.width)), -80);
        fruit->setScale(0.35f + 0.4f * static_cast<float>(nextUniform()));
        addChild(fruit, static_cast<int>(nextRandom() % 10));
        const float seconds = 1.6f + static_cast<float>(nextUniform()) * 1.4f;
        const Vec2 end(static_cast<float>(nextRandom() % static_cast<long>(win.width)), -80);
        const float spin = (nextRandom() % 2 ? 1.0f : -1.0f) *
                           (180.0f + 360.0f * static_cast<float>(nextUniform()));
        // Jump and spin share one duration and end together, and only then does landed receive the
        // sprite. In a 720-high window a height factor of 0.7 jumps 504 units, from -80 up to 424.
        fruit->runAction(Sequence::create(
            {DelayTime::create(delay),
             Spawn::create(
                 {JumpTo::create(seconds, end,
                                 win.height * (0.5f + 0.4f * static_cast<float>(nextUniform())), 1),
                  RotateBy::create(seconds, spin)}),
             CallFunc::create(this, &ShowcaseLayer::landed)}));
    }

    void landed(Node* fruit) {
        fruit->removeFromParentAndCleanup(true);
        // One new sprite for each one removed keeps the number in play steady. It needs no delay,
        // as the landings are already spread out.
        toss(0);
    }

    void update(float dt) override {
        // The clock also runs during a touch, so the idle figure goes on from the current time
        // afterwards, not from where it was interrupted.
        clock_ += dt;
        if (touching_) return;
        // With nobody touching, the trail draws a figure of its own.
        const Size win = Director::getInstance()->getWinSize();
        // Two sines of different speeds trace a looping curve that stays on screen: x between 0.15
        // and 0.85 of the width, y between 0.25 and 0.85 of the height.
        trail_->push(Vec2(win.width * (0.5f + 0.35f * std::sin(clock_ * 1.3f)),
                          win.height * (0.55f + 0.3f * std::sin(clock_ * 2.1f + 0.5f))));
    }

    void onTouchesBegan(const std::vector<Touch*>& touches, Event*) override {
        touching_ = true;
        // The trail and the burst follow only the first touch of the list, which must not be
        // empty.
        trail_->push(touches.front()->getLocation());
        AudioEngine::getInstance().playEffect("sounds/opensword.mp3");
        burst(touches.front()->getLocation());
    }
    void onTouchesMoved(const std::vector<Touch*>& touches, Event*) override {
        trail_->push(touches.front()->getLocation());
    }
    void onTouchesEnded(const std::vector<Touch*>&, Event*) override { touching_ = false; }
    void onTouchesCancelled(const std::vector<Touch*>&, Event*) override { touching_ = false; }

    void keyBackClicked() override { Director::getInstance()->end(); }
    void keyMenuClicked() override {
        Director* director = Director::getInstance();
        if (director->isPaused()) {
            director->resume();
        } else {
            director->pause();
        }
    }

    void burst(const Vec2& at) {
        // Looked up on the first burst only; the answer then holds for the rest of the run.
        static const bool present = fileExists(assetPath("kteffect/effect1.plist"));
        if (!present) return;
        ParticleSystem* p = ParticleSystem::create("kteffect/effect1.plist");
        if (!p) return;
        p->setPosition(at);
        // No pointer to the system is kept here, so it has to remove itself when it has finished.
        p->setAutoRemoveOnFinish(true);
        addChild(p, 15);
    }

    void nextScene(float) {
        // Turns the repeating timer into a single shot, so each layer builds just one successor.
        unschedule(&ShowcaseLayer::nextScene);
        Scene* next = ShowcaseLayer::scene(variant_ + 1);
        Scene* shown = nullptr;
        // Transitions repeat every three variants and backdrops every two, so the same pairing
        // comes back after six scenes.
        switch (variant_ % 3) {
            case 0:
                shown = TransitionPageTurn::create(0.8f, next, false);
                break;
            case 1:
                shown = TransitionFade::create(0.8f, next);
                break;
            default:
                shown = TransitionPageTurn::create(0.8f, next, true);
                break;
        }
        Director::getInstance()->replaceScene(shown);
    }

private:
    int variant_ = 0;
    float clock_ = 0;
    bool touching_ = false;
    Trail* trail_ = nullptr;
};

}  // namespace

ShowcaseApp::ShowcaseApp(const DesktopOptions& options) : options_(options) {}

std::vector<std::string> ShowcaseApp::sheetsToReadAhead(const DesktopOptions&) {
    // The file is tested first, so a build without sheets neither reads the key file nor logs a
    // warning about it. Success also sets the texture key as a side effect, which has to happen
    // before a sheet picture is decoded.
    if (!fileExists(assetPath(kSheets[0])) || !loadTextureKey()) return {};
    return std::vector<std::string>(std::begin(kSheets), std::end(kSheets));
}

bool ShowcaseApp::applicationDidFinishLaunching() {
    Director* director = Director::getInstance();
    director->getOpenGLView()->setDesignResolutionSize(1280, 720, ResolutionPolicy::ExactFit);
    director->setAnimationInterval(1.0 / 60.0);
    // Comes before the first scene is built, because its init already draws random numbers for the
    // tosses.
    seedRandom(options_.seedGiven ? options_.seed : static_cast<long>(std::time(nullptr)));
    if (options_.level != 0)
        logInfo("the showcase has no levels; --level %d is for the game", options_.level);

    // The six sheets the game draws from, when they have been built (their pictures were read
    // ahead while the window opened).
    const std::vector<std::string> sheets = sheetsToReadAhead(options_);
    for (const std::string& sheet : sheets) {
        // Only sheets that load are counted; one that fails does not stop the rest, and the layer
        // falls back to drawn shapes for missing fruit.
        if (SpriteFrameCache::getInstance().addSpriteFramesWithFile(sheet)) ++sheets_;
    }
    if (sheets.empty()) {
        logInfo("no sheets in %s (build the assets target); the showcase draws its own shapes",
                assetRoot().c_str());
    }
    AudioEngine::getInstance().playBackgroundMusic("sounds/mainsnd.mp3", true);
    director->runWithScene(ShowcaseLayer::scene(0));
    return true;
}

void ShowcaseApp::applicationDidEnterBackground() {
    Director::getInstance()->stopAnimation();
    AudioEngine::getInstance().pauseBackgroundMusic();
}

void ShowcaseApp::applicationWillEnterForeground() {
    Director::getInstance()->startAnimation();
    AudioEngine::getInstance().resumeBackgroundMusic();
}

}  // namespace desktop
