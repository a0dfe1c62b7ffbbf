// Sheets loaded from files the way packers leave them: a texture whose real size is not the one
// the property list states, a texture name left over from another target, a frame named twice.
// Each loads or is refused with one line naming the sheet; none is drawn wrong without a word.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/formats/image.h"
#include "engine/log.h"
#include "engine/sprite_frame_cache.h"
#include "engine/texture_cache.h"
#include "support/encoders.h"
#include "support/engine_fixture.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// The entry ends in a newline, so a sheet built from several frames has one frame to a line; the
// duplicate-name test counts on that for its line number. The name and rectangle go in without XML
// escaping, so they must not contain characters such as < or &.
std::string frame(const std::string& name, const std::string& rect) {
    return "<key>" + name + "</key><dict><key>frame</key><string>" + rect + "</string></dict>\n";
}

// A format 1 sheet; `size` and `texture` are left out when empty.
std::string sheetText(const std::string& frames, const std::string& size,
                      const std::string& texture) {
    std::string metadata = "<key>format</key><integer>1</integer>";
    // Leaving the key out altogether, rather than writing an empty string, is what gives the "no
    // size stated" case a sheet with nothing to compare the picture with.
    if (!size.empty()) metadata += "<key>size</key><string>" + size + "</string>";
    if (!texture.empty()) metadata += "<key>textureFileName</key><string>" + texture + "</string>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n"
           "<dict><key>frames</key><dict>\n" +
           frames + "</dict><key>metadata</key><dict>" + metadata + "</dict></dict>\n</plist>\n";
}

class SheetLoadingTest : public jstest::EngineTest {
protected:
    // The base fixture is set up first. The sink is then replaced before the caches are emptied,
    // and both caches are emptied because they are shared by the whole process and the tests reuse
    // frame names such as "a.png".
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_FALSE(scratch_.path().empty());
        dir_ = scratch_.path();
        previousSink_ = setLogSink([this](LogLevel level, const std::string& text) {
            // Lower levels are dropped so that a test can demand exactly one line, or none,
            // without counting informational messages.
            if (level >= LogLevel::Warning) logged_.push_back(text);
        });
        SpriteFrameCache::getInstance().removeAll();
        TextureCache::getInstance().removeAllTextures();
    }
    void TearDown() override {
        // The sink lambda holds this fixture's address, so it has to be replaced before the
        // fixture is destroyed.
        setLogSink(previousSink_);
        SpriteFrameCache::getInstance().removeAll();
        TextureCache::getInstance().removeAllTextures();
        EngineTest::TearDown();
    }
    // Writes an opaque white PNG, since the tests look at its size and not at its pixels. A failed
    // assertion here returns from this helper alone; the calling test carries on.
    void picture(const std::string& name, int w, int h) {
        Image image;
        image.width = w;
        image.height = h;
        image.rgba.assign(size_t(w) * size_t(h) * 4, 0xFF);
        std::string error;
        ASSERT_TRUE(writePng(dir_ + "/" + name, image, error)) << error;
    }
    std::string write(const std::string& name, const std::string& text) {
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the path is returned.
        std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
        return dir_ + "/" + name;
    }

    jstest::ScratchDir scratch_{"js-sheets"};
    std::string dir_;
    std::vector<std::string> logged_;
    LogSink previousSink_;
};

struct SizeCase {
    const char* what;
    std::string stated;
    int realWidth, realHeight;
    bool loads;
    std::vector<const char*> says;  // in the one line logged; nothing logged when empty
};

TEST_F(SheetLoadingTest, TheTexturesRealSizeIsCheckedAgainstTheStatedOne) {
    // Frame b.png starts at (20,0) and is 12x30, so it reaches x = 32 and y = 30. That just fits a
    // 32x32 picture, fits 48x40 with room to spare, and falls outside 16x16, which is the one case
    // refused.
    const std::vector<SizeCase> cases = {
        {"as stated", "{64,64}", 64, 64, true, {}},
        {"no size stated", "", 32, 32, true, {}},
        {"smaller, frames still inside",
         "{64,64}",
         48,
         40,
         true,
         {"states a 64x64 texture but", "sheet2.png is 48x40"}},
        {"larger", "{64,64}", 128, 64, true, {"is 128x64"}},
        {"smaller, a frame outside",
         "{64,64}",
         16,
         16,
         false,
         {"frame \"b.png\"", "outside the 16x16 texture", "states a 64x64 texture"}},
    };
    // The texture cache is not emptied between cases, so each case gets a picture name of its own
    // and cannot be served an earlier case's texture.
    int n = 0;
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "sheet" + std::to_string(n++);
        picture(name + ".png", c.realWidth, c.realHeight);
        std::string text =
            sheetText(frame("a.png", "{{0,0},{8,8}}") + frame("b.png", "{{20,0},{12,30}}"),
                      c.stated, name + ".png");
        const std::string path = write(name + ".plist", text);
        logged_.clear();
        EXPECT_EQ(SpriteFrameCache::getInstance().addSpriteFramesWithFile(path), c.loads);
        EXPECT_EQ(SpriteFrameCache::getInstance().hasFrame("b.png"), c.loads);
        if (c.says.empty()) {
            EXPECT_TRUE(logged_.empty()) << logged_[0];
        } else {
            ASSERT_EQ(logged_.size(), 1u);
            EXPECT_NE(logged_[0].find(path), std::string::npos) << logged_[0];
            for (const char* part : c.says)
                EXPECT_NE(logged_[0].find(part), std::string::npos) << logged_[0];
        }
        // Without this, b.png from an earlier case would still be found when the refused case
        // checks that it is absent.
        SpriteFrameCache::getInstance().removeAll();
    }
}

TEST_F(SheetLoadingTest, AStaleTextureNameFallsBackToThePictureNamedAfterTheSheet) {
    picture("fruit.png", 32, 32);
    const std::string path =
        write("fruit.plist", sheetText(frame("a.png", "{{0,0},{8,8}}"), "{32,32}", "old.png"));
    EXPECT_TRUE(SpriteFrameCache::getInstance().addSpriteFramesWithFile(path));
    ASSERT_EQ(logged_.size(), 1u);
    EXPECT_EQ(logged_[0], path + " names its texture " + dir_ + "/old.png, which is not beside " +
                              "it; " + dir_ + "/fruit.png is used instead");
    SpriteFrame* a = SpriteFrameCache::getInstance().getSpriteFrameByName("a.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getTexture()->getSource(), dir_ + "/fruit.png");

    // Without the picture either, the sheet is refused by the name it gives.
    logged_.clear();
    const std::string lone =
        write("lone.plist", sheetText(frame("b.png", "{{0,0},{8,8}}"), "{32,32}", "gone.png"));
    EXPECT_FALSE(SpriteFrameCache::getInstance().addSpriteFramesWithFile(lone));
    ASSERT_EQ(logged_.size(), 1u);
    EXPECT_NE(logged_[0].find(dir_ + "/gone.png"), std::string::npos) << logged_[0];
}

TEST_F(SheetLoadingTest, AFrameNamedTwiceLoadsWithOneWarningNamingItsLine) {
    picture("twice.png", 32, 32);
    const std::string path = write(
        "twice.plist", sheetText(frame("a.png", "{{0,0},{8,8}}") + frame("b.png", "{{8,0},{8,8}}") +
                                     frame("a.png", "{{0,0},{8,8}}"),
                                 "{32,32}", "twice.png"));
    EXPECT_TRUE(SpriteFrameCache::getInstance().addSpriteFramesWithFile(path));
    EXPECT_TRUE(SpriteFrameCache::getInstance().hasFrame("b.png"));
    ASSERT_EQ(logged_.size(), 1u);
    EXPECT_EQ(logged_[0], path + ":6: key \"a.png\" appears twice in the same dict; the later " +
                              "value is used");
    SpriteFrame* a = SpriteFrameCache::getInstance().getSpriteFrameByName("a.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getRect().size.width, 8);
}

}  // namespace
