// Sprite-sheet property lists in the four packer formats: rectangles, trimming, offsets, rotated
// frames, aliases, the texture's name, and clear refusals of what is not a sheet we read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/formats/plist.h"
#include "engine/formats/sprite_sheet_data.h"

namespace {

using engine::Rect;
using engine::SheetData;
using engine::SheetFrame;
using engine::Size;
using engine::Vec2;

std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body +
           "\n</plist>\n";
}

// Runs both stages a sheet goes through: text to property list, then property list to SheetData.
// The path is handed to both, since it prefixes the errors and decides the folder and default name
// of the texture.
bool parse(const std::string& text, const std::string& path, SheetData& out, std::string& error) {
    engine::PlistValue root;
    if (!engine::parsePlist(text.data(), text.size(), path, root, error)) {
        // Broken markup is recorded as a failure of its own. Otherwise a refusal test, which
        // expects false, could pass because of a typing mistake in its fixture rather than because
        // the sheet was refused.
        ADD_FAILURE() << "fixture does not parse: " << error;
        return false;
    }
    return engine::parseSpriteSheet(root, path, out, error);
}

// What one frame should come out as. The size in rect is that of the upright picture even when
// rotated is true: a turned frame that covers 50x40 of the texture is expected here as 40x50.
struct ExpectedFrame {
    const char* name;
    Rect rect;
    bool rotated;
    Vec2 offset;
    Size sourceSize;
    std::vector<std::string> aliases;
};

// One whole sheet with its expected result. The frames are listed in the order they have in the
// property list, because the test compares them by index.
struct SheetCase {
    const char* what;
    std::string text;
    int format;
    const char* texturePath;
    Size textureSize;
    std::vector<ExpectedFrame> frames;
};

// There is no metadata dict, so the format has to be taken as 0, the texture size comes from the
// "texture" dict, and the texture's name falls back to the sheet's own. The second frame gives
// neither offset nor original size and is expected to get a zero offset and its own 8x8 as source
// size. Its x is a real where the others are integers, so both number types must be accepted.
const char* kFormat0 = R"(<dict>
  <key>texture</key><dict><key>width</key><integer>128</integer>
                          <key>height</key><integer>64</integer></dict>
  <key>frames</key><dict>
    <key>seed.png</key><dict>
      <key>x</key><integer>2</integer><key>y</key><integer>3</integer>
      <key>width</key><integer>10</integer><key>height</key><integer>20</integer>
      <key>offsetX</key><real>1.5</real><key>offsetY</key><real>-2</real>
      <key>originalWidth</key><integer>14</integer><key>originalHeight</key><integer>26</integer>
    </dict>
    <key>untrimmed.png</key><dict>
      <key>x</key><real>20</real><key>y</key><integer>0</integer>
      <key>width</key><integer>8</integer><key>height</key><integer>8</integer>
    </dict>
  </dict>
</dict>)";

// The spaces inside the braces and the "-0" are deliberate variations in how a point may be
// written. Only realTextureFileName is given, so this fixture also covers a sheet without
// textureFileName. The slash and the "@2x" belong to the frame's name and must come through
// unchanged.
const char* kFormat1 = R"(<dict>
  <key>frames</key><dict>
    <key>ui/button@2x.png</key><dict>
      <key>frame</key><string>{{0,0},{30,40}}</string>
      <key>offset</key><string>{ -0 , 0.5 }</string>
      <key>sourceSize</key><string>{32, 41}</string>
    </dict>
  </dict>
  <key>metadata</key><dict>
    <key>format</key><integer>1</integer>
    <key>size</key><string>{64,64}</string>
    <key>realTextureFileName</key><string>one.png</string>
  </dict>
</dict>)";

// A rotated frame written by a tool that stores the turned size, another by one that does not,
// and a trimmed frame whose colour rectangle matches its offset.
const char* kFormat2 = R"(<dict>
  <key>frames</key><dict>
    <key>trimmed.png</key><dict>
      <key>frame</key><string>{{40,2},{20,30}}</string>
      <key>offset</key><string>{1,-1}</string>
      <key>rotated</key><false/>
      <key>sourceColorRect</key><string>{{3,5},{20,30}}</string>
      <key>sourceSize</key><string>{24,38}</string>
    </dict>
    <key>turned-size.png</key><dict>
      <key>frame</key><string>{{2,2},{30,20}}</string>
      <key>offset</key><string>{0,0}</string>
      <key>rotated</key><true/>
      <key>sourceColorRect</key><string>{{0,0},{20,30}}</string>
      <key>sourceSize</key><string>{20,30}</string>
    </dict>
    <key>plain-size.png</key><dict>
      <key>frame</key><string>{{2,34},{20,30}}</string>
      <key>offset</key><string>{-0.5,0}</string>
      <key>rotated</key><true/>
      <key>sourceColorRect</key><string>{{0,0},{20,30}}</string>
      <key>sourceSize</key><string>{21,30}</string>
    </dict>
  </dict>
  <key>metadata</key><dict>
    <key>format</key><integer>2</integer>
    <key>size</key><string>{64,64}</string>
    <key>textureFileName</key><string>two.jstx</string>
  </dict>
</dict>)";

// For the rotated frame textureRect has the turned size, 50x40, while spriteSize has the upright
// one, 40x50, which is the size expected in the result. Keys such as triangles, vertices and
// anchor must not get the sheet refused. The second frame has an empty aliases array, which must
// give no aliases and no error.
const char* kFormat3 = R"(<dict>
  <key>frames</key><dict>
    <key>fruit/apple.png</key><dict>
      <key>aliases</key><array><string>apple-copy.png</string><string>old/apple@2x.png</string></array>
      <key>anchor</key><string>{0.5,0.5}</string>
      <key>spriteOffset</key><string>{0.5,-0.5}</string>
      <key>spriteSize</key><string>{40,50}</string>
      <key>spriteSourceSize</key><string>{42,52}</string>
      <key>textureRect</key><string>{{10,10},{50,40}}</string>
      <key>textureRotated</key><true/>
      <key>spriteTrimmed</key><true/>
      <key>spriteColorRect</key><string>{{1,1},{40,50}}</string>
      <key>triangles</key><string>0 1 2</string>
      <key>vertices</key><string>0 0 40 0 40 50</string>
      <key>verticesUV</key><string>10 10 60 10 60 50</string>
    </dict>
    <key>fruit/pear.png</key><dict>
      <key>aliases</key><array/>
      <key>spriteOffset</key><string>{0,0}</string>
      <key>spriteSize</key><string>{16,16}</string>
      <key>spriteSourceSize</key><string>{16,16}</string>
      <key>textureRect</key><string>{{70,0},{16,16}}</string>
      <key>textureRotated</key><false/>
    </dict>
  </dict>
  <key>metadata</key><dict>
    <key>format</key><integer>3</integer>
    <key>size</key><string>{128,64}</string>
    <key>textureFileName</key><string>three.png</string>
    <key>pixelFormat</key><string>RGBA8888</string>
    <key>premultiplyAlpha</key><false/>
  </dict>
</dict>)";

TEST(SpriteSheetData, ReadsEachFormat) {
    // In format 2, trimmed.png has a 20x30 colour rectangle at (3,5) in a 24x38 source. Its centre
    // is (13,20) against the source's (12,19), one to the right and one down, which matches the
    // offset {1,-1} with y pointing up. The two rotated frames state 30x20 and 20x30, yet both
    // must come out as 20x30. In format 3, the apple's colour rectangle is exactly centred while
    // its offset is {0.5,-0.5}, so the expected offset can only come from spriteOffset.
    const SheetCase cases[] = {
        {"format 0",
         plist(kFormat0),
         0,
         "sheets/zero.png",
         Size(128, 64),
         {{"seed.png", Rect(2, 3, 10, 20), false, Vec2(1.5f, -2), Size(14, 26), {}},
          {"untrimmed.png", Rect(20, 0, 8, 8), false, Vec2(0, 0), Size(8, 8), {}}}},
        {"format 1",
         plist(kFormat1),
         1,
         "sheets/one.png",
         Size(64, 64),
         {{"ui/button@2x.png", Rect(0, 0, 30, 40), false, Vec2(0, 0.5f), Size(32, 41), {}}}},
        {"format 2",
         plist(kFormat2),
         2,
         "sheets/two.jstx",
         Size(64, 64),
         {{"trimmed.png", Rect(40, 2, 20, 30), false, Vec2(1, -1), Size(24, 38), {}},
          {"turned-size.png", Rect(2, 2, 20, 30), true, Vec2(0, 0), Size(20, 30), {}},
          {"plain-size.png", Rect(2, 34, 20, 30), true, Vec2(-0.5f, 0), Size(21, 30), {}}}},
        {"format 3",
         plist(kFormat3),
         3,
         "sheets/three.png",
         Size(128, 64),
         {{"fruit/apple.png",
           Rect(10, 10, 40, 50),
           true,
           Vec2(0.5f, -0.5f),
           Size(42, 52),
           {"apple-copy.png", "old/apple@2x.png"}},
          {"fruit/pear.png", Rect(70, 0, 16, 16), false, Vec2(0, 0), Size(16, 16), {}}}},
    };
    for (const SheetCase& c : cases) {
        SheetData sheet;
        std::string error;
        // The file name matters for format 0, whose texture name is derived from it:
        // "sheets/zero.plist" gives "sheets/zero.png". The other three fixtures name their texture
        // and take just the folder from this path.
        const std::string path = std::string("sheets/") +
                                 (c.format == 0   ? "zero"
                                  : c.format == 1 ? "one"
                                  : c.format == 2 ? "two"
                                                  : "three") +
                                 ".plist";
        ASSERT_TRUE(parse(c.text, path, sheet, error)) << c.what << ": " << error;
        EXPECT_EQ(sheet.format, c.format) << c.what;
        EXPECT_EQ(sheet.texturePath, c.texturePath) << c.what;
        EXPECT_EQ(sheet.textureSize, c.textureSize) << c.what;
        // This has to stop the test on a mismatch, because the loop below indexes both lists with
        // one counter and would run past the end of a shorter result.
        ASSERT_EQ(sheet.frames.size(), c.frames.size()) << c.what;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            const SheetFrame& got = sheet.frames[i];
            const ExpectedFrame& want = c.frames[i];
            EXPECT_EQ(got.name, want.name) << c.what;
            EXPECT_EQ(got.rect, want.rect) << c.what << " " << want.name;
            EXPECT_EQ(got.rotated, want.rotated) << c.what << " " << want.name;
            EXPECT_EQ(got.offset, want.offset) << c.what << " " << want.name;
            EXPECT_EQ(got.sourceSize, want.sourceSize) << c.what << " " << want.name;
            EXPECT_EQ(got.aliases, want.aliases) << c.what << " " << want.name;
        }
    }
}

// The x offset in kFormat1 is written as "-0" with spaces around it. Floating-point comparison
// treats both zeros as equal, so this checks that the text is read as zero and says nothing about
// the sign bit.
TEST(SpriteSheetData, NegativeZeroOffsetStaysZero) {
    SheetData sheet;
    std::string error;
    ASSERT_TRUE(parse(plist(kFormat1), "one.plist", sheet, error)) << error;
    EXPECT_EQ(sheet.frames[0].offset.x, 0.0f);  // "-0" compares equal to 0
}

// The frames dict is empty, so nothing but the metadata can decide the outcome; it also shows that
// a sheet without frames or a stated size is accepted. The extra text is placed just before the
// closing tag of the metadata dict and must consist of whole key and value pairs.
std::string format2WithMetadata(const std::string& metadataExtra) {
    return plist(R"(<dict><key>frames</key><dict/><key>metadata</key><dict>
        <key>format</key><integer>2</integer>)" +
                 metadataExtra + "</dict></dict>");
}

TEST(SpriteSheetData, ResolvesTheTextureNameNextToTheSheet) {
    // The cases fix an order of preference: textureFileName, then realTextureFileName, then the
    // target's name and extension, then the sheet's own name with ".png". An empty name counts as
    // not given. The result is joined to the sheet's folder, so "hd/x.png" beside
    // "sheets/fruit.plist" becomes "sheets/hd/x.png", while an absolute name is kept as it is. The
    // target's extension may come with or without its dot, and "@2x" in the sheet's name is kept.
    const struct {
        const char* what;
        std::string metadata;
        const char* plistPath;
        const char* texturePath;
    } cases[] = {
        {"textureFileName",
         "<key>textureFileName</key><string>a.jstx</string>"
         "<key>realTextureFileName</key><string>b.png</string>",
         "sheets/fruit.plist", "sheets/a.jstx"},
        {"realTextureFileName when the first is empty",
         "<key>textureFileName</key><string></string>"
         "<key>realTextureFileName</key><string>b.png</string>",
         "sheets/fruit.plist", "sheets/b.png"},
        {"target name and extension",
         "<key>target</key><dict><key>name</key><string>tgt</string>"
         "<key>extension</key><string>.jstx</string></dict>",
         "a/b/fruit.plist", "a/b/tgt.jstx"},
        {"target extension without a dot",
         "<key>target</key><dict><key>name</key><string>tgt</string>"
         "<key>textureFileExtension</key><string>png</string></dict>",
         "fruit.plist", "tgt.png"},
        {"the sheet's own name", "", "sheets/fruit@2x.plist", "sheets/fruit@2x.png"},
        {"no folder", "", "fruit.plist", "fruit.png"},
        {"a folder in the name", "<key>textureFileName</key><string>hd/x.png</string>",
         "sheets/fruit.plist", "sheets/hd/x.png"},
        {"an absolute name", "<key>textureFileName</key><string>/abs/x.png</string>",
         "sheets/fruit.plist", "/abs/x.png"},
    };
    for (const auto& c : cases) {
        SheetData sheet;
        std::string error;
        ASSERT_TRUE(parse(format2WithMetadata(c.metadata), c.plistPath, sheet, error))
            << c.what << ": " << error;
        EXPECT_EQ(sheet.texturePath, c.texturePath) << c.what;
    }
}

// Wraps the keys of a single frame, "bad.png", in an otherwise valid format 3 sheet, so that a
// refusal can only be about that frame. The stated 64x64 size is what the cases for regions
// outside the texture are measured against.
std::string format3Frame(const std::string& frameBody) {
    return plist(R"(<dict><key>frames</key><dict><key>bad.png</key><dict>)" + frameBody +
                 R"(</dict></dict><key>metadata</key><dict><key>format</key><integer>3</integer>
        <key>size</key><string>{64,64}</string></dict></dict>)");
}

TEST(SpriteSheetData, RefusesWhatItCannotReadAndSaysWhere) {
    // Each reason is a piece of the expected message. In the plain case outside the texture, x =
    // 60 plus a width of 8 gives 68, past 64. In the rotated one, a 10x30 frame covers 30x10 of
    // the texture, so 40 + 30 = 70 is past the edge although the upright width would end at 50;
    // the sides must be swapped before the bounds are checked. Sheets without a metadata dict are
    // judged as format 0, which is why a missing "height" or an x given as text is reported there.
    const struct {
        const char* what;
        std::string text;
        const char* reason;
    } cases[] = {
        {"format 4",
         plist("<dict><key>frames</key><dict/><key>metadata</key><dict>"
               "<key>format</key><integer>4</integer></dict></dict>"),
         "metadata has format 4; only sprite-sheet formats 0 to 3 are read"},
        {"format as text",
         plist("<dict><key>frames</key><dict/><key>metadata</key><dict>"
               "<key>format</key><string>3</string></dict></dict>"),
         "a format that is not a number"},
        {"metadata without a format",
         plist("<dict><key>frames</key><dict/><key>metadata</key><dict/></dict>"),
         "metadata has no format"},
        {"another tool's format",
         plist("<dict><key>textures</key><array/><key>meta</key><dict/></dict>"),
         "has no \"frames\" dict"},
        {"root is an array", plist("<array/>"), "the root is not a dict"},
        {"another tool's frames",
         plist("<dict><key>frames</key><dict><key>walk</key><dict><key>delay</key>"
               "<real>0.1</real><key>spriteFrame</key><string>a.png</string></dict></dict>"
               "</dict>"),
         "sheets/bad.plist: not a sprite sheet this engine reads: frame \"walk\" has none of "
         "the keys of sheet formats 0 to 3"},
        {"frames is an array", plist("<dict><key>frames</key><array/></dict>"),
         "\"frames\" is not a dict"},
        {"frame is a string",
         plist("<dict><key>frames</key><dict><key>bad.png</key><string>x</string></dict></dict>"),
         "frame \"bad.png\": is a string, expected a dict"},
        {"missing textureRect", format3Frame("<key>spriteSize</key><string>{1,1}</string>"),
         "frame \"bad.png\": \"textureRect\" is missing"},
        {"malformed rectangle", format3Frame("<key>textureRect</key><string>{{1,2},{3}}</string>"),
         "frame \"bad.png\": \"textureRect\" is not a rectangle like {{x,y},{w,h}}: "
         "\"{{1,2},{3}}\""},
        {"rectangle with words",
         format3Frame("<key>textureRect</key><string>{{1,2},{three,4}}</string>"),
         "is not a rectangle"},
        {"malformed offset",
         format3Frame("<key>textureRect</key><string>{{0,0},{4,4}}</string>"
                      "<key>spriteOffset</key><string>{1}</string>"),
         "\"spriteOffset\" is not a point like {x,y}"},
        {"rotated without a size",
         format3Frame("<key>textureRect</key><string>{{0,0},{4,8}}</string>"
                      "<key>textureRotated</key><true/>"),
         "a rotated frame needs \"spriteSize\""},
        {"outside the texture",
         format3Frame("<key>textureRect</key><string>{{60,0},{8,8}}</string>"),
         "region 8x8 at (60, 0) lies outside the 64x64 texture"},
        {"rotated frame outside the texture",
         format3Frame("<key>textureRect</key><string>{{40,0},{10,30}}</string>"
                      "<key>spriteSize</key><string>{10,30}</string>"
                      "<key>textureRotated</key><true/>"),
         "region 30x10 at (40, 0)"},
        {"negative size", format3Frame("<key>textureRect</key><string>{{0,0},{-4,4}}</string>"),
         "has a negative size"},
        {"aliases not an array",
         format3Frame("<key>textureRect</key><string>{{0,0},{4,4}}</string>"
                      "<key>aliases</key><string>x</string>"),
         "\"aliases\" is not an array"},
        {"format 0 number as text",
         plist("<dict><key>frames</key><dict><key>bad.png</key><dict>"
               "<key>x</key><string>1</string></dict></dict></dict>"),
         "frame \"bad.png\": \"x\" is a string, expected a number"},
        {"format 0 missing height",
         plist("<dict><key>frames</key><dict><key>bad.png</key><dict>"
               "<key>x</key><integer>1</integer><key>y</key><integer>1</integer>"
               "<key>width</key><integer>1</integer></dict></dict></dict>"),
         "\"height\" is missing"},
        {"rotated as text",
         plist("<dict><key>frames</key><dict><key>bad.png</key><dict>"
               "<key>frame</key><string>{{0,0},{1,1}}</string>"
               "<key>rotated</key><string>yes</string></dict></dict>"
               "<key>metadata</key><dict><key>format</key><integer>2</integer></dict></dict>"),
         "\"rotated\" is a string, expected true or false"},
    };
    for (const auto& c : cases) {
        SheetData sheet;
        // A value that no readable sheet can have, since formats run from 0 to 3. If it is still
        // there after the refusal, the parser did not write its format to the output before it
        // failed.
        sheet.format = 99;
        std::string error;
        EXPECT_FALSE(parse(c.text, "sheets/bad.plist", sheet, error)) << c.what;
        // Searching backwards from position 0 can match only at the very start, so this demands
        // that the message begins with the sheet's path and does not merely contain it.
        EXPECT_EQ(error.rfind("sheets/bad.plist: ", 0), 0u) << c.what << ": " << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(sheet.format, 99) << c.what << ": the output must stay untouched";
    }
}

}  // namespace
