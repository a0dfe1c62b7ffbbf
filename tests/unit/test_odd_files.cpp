// Every reader of the game's files against what a damaged disk or a curious player can put under
// an asset's name: a folder, a named pipe, a device, an empty or truncated file, one far too
// large, one of the wrong kind. Each is refused with one message naming the file, at once: no
// abort, no hang on the pipe, no read of the device until memory runs out.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/formats/image.h"
#include "engine/formats/plist.h"
#include "engine/formats/read_file.h"
#include "engine/log.h"
#include "engine/particle_system.h"
#include "engine/sprite_frame_cache.h"
#include "engine/texture_cache.h"
#include "support/encoders.h"
#include "support/engine_fixture.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Crosses a list of file readers with a list of odd files and expects a refusal for each pair it
// tries. `readers` wraps each loading function in a closure with one common signature; the test
// first feeds it a sound file, then lets `make` place one odd file after another under fresh
// names. Some readers return their message directly, while others only log it, so the fixture
// catches warnings in `logged_` and `logged` hands them over. The caches, the decode switch and
// the log sink are shared by the whole process, so the fixture saves or clears them around each
// test.
enum class Odd { Folder, Fifo, Device, Empty, Truncated, Oversize, WrongKind };

// `odd` tells `make` what to build, `name` labels the failure trace, and `says` is looked up in
// the reader's message.
struct OddCase {
    Odd odd;
    const char* name;
    const char* says;  // part of the message, after the file's name
};

const std::vector<OddCase> kOddFiles = {
    {Odd::Folder, "a folder", "is a folder"},
    {Odd::Fifo, "a named pipe", "named pipe"},
    {Odd::Device, "a device", "is a device"},
    {Odd::Empty, "an empty file", ""},
    {Odd::Truncated, "a truncated file", ""},
    {Odd::Oversize, "a file past the size limit", "too large"},
    {Odd::WrongKind, "a file of another kind", ""},
};

// Besides wrapping the good sheet and effect, this supplies the wrong-kind file for readers that
// do not expect a property list.
std::string plistText(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body +
           "\n</plist>\n";
}

// The picture is 8 by 8 with four bytes per pixel, which is the size the sheet's single frame asks
// for.
std::vector<uint8_t> smallPng() {
    Image image;
    image.width = 8;
    image.height = 8;
    image.rgba.assign(8 * 8 * 4, 0x80);
    std::vector<uint8_t> png;
    std::string error;
    encodePng(image, png, error);
    return png;
}

// One reader: which kind of file it reads, a good file of that kind, and how to call it. The call
// returns whether the file was taken and leaves its message in `message`.
struct Reader {
    const char* name;
    FileKind kind;
    // A string used as a byte buffer: for the picture readers it holds raw PNG data, zero bytes
    // included.
    std::string good;
    std::function<bool(const std::string& path, std::string& message)> read;
};

class OddFilesTest : public jstest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Without a scratch directory the later paths would start at the root of the file system,
        // so the test stops here.
        ASSERT_FALSE(scratch_.path().empty());
        dir_ = scratch_.path();
        // The sink captures `this`, so it must be taken out again before the fixture is destroyed.
        previousSink_ = setLogSink([this](LogLevel level, const std::string& text) {
            if (level >= LogLevel::Warning) logged_.push_back(text);
        });
        // Both caches outlive a single test. Emptying them keeps an entry loaded earlier from
        // answering in place of the file on disk.
        TextureCache::getInstance().removeAllTextures();
        SpriteFrameCache::getInstance().removeAll();
        // Several readers flip this switch, so the old value is kept for TearDown.
        decoding_ = TextureCache::getInstance().isDecodeOnLoad();
    }
    void TearDown() override {
        // The old sink returns first, so anything logged during the rest of the cleanup no longer
        // reaches this fixture.
        setLogSink(previousSink_);
        TextureCache::getInstance().removeAllTextures();
        SpriteFrameCache::getInstance().removeAll();
        TextureCache::getInstance().setDecodeOnLoad(decoding_);
        EngineTest::TearDown();
    }

    // Puts the odd file under `path`; `good` is a sound file of the reader's kind.
    void make(Odd odd, const std::string& path, FileKind kind, const std::string& good) {
        switch (odd) {
            case Odd::Folder:
                fs::create_directory(path);
                break;
            case Odd::Fifo:
                // Opening a pipe for reading normally blocks until someone opens it for writing,
                // and nobody does here. A reader that opens before it looks at the file type would
                // hang the test.
                ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
                break;
            case Odd::Device:
                // A link to a source of endless zero bytes. The reader has to judge the target of
                // the link, since the expected message speaks of a device.
                fs::create_symlink("/dev/zero", path);
                break;
            case Odd::Empty:
                write(path, "");
                break;
            case Odd::Truncated:
                // The first half of a good file, so the beginning looks right and the damage
                // appears only further in.
                write(path, good.substr(0, good.size() / 2));
                break;
            case Odd::Oversize: {
                // The content starts out sound and is then stretched to one byte over the limit
                // for its kind, so size is the thing that is wrong with it.
                write(path, good);
                // Sparse: no disk is used for the size.
                ASSERT_EQ(truncate(path.c_str(), off_t(maxFileSize(kind) + 1)), 0);
                break;
            }
            case Odd::WrongKind:
                // Property list readers get text that is not XML; the others get a well-formed
                // property list.
                write(path, kind == FileKind::PropertyList
                                ? std::string("juicestorm-store 1\nend 0 87791da3\n")
                                : plistText("<dict/>"));
                break;
        }
    }
    // The stream is a temporary that closes at the end of the statement, so the whole text is in
    // the file when this returns. Binary mode keeps PNG bytes unchanged.
    static void write(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }

    // The closures copy the strings they need, so they stay valid after this function returns.
    // Those that capture `this` must not outlive the fixture.
    std::vector<Reader> readers() {
        const std::vector<uint8_t> png = smallPng();
        const std::string pngText(png.begin(), png.end());
        const std::string sheet = plistText(
            "<dict><key>frames</key><dict><key>a.png</key><dict><key>frame</key>"
            "<string>{{0,0},{8,8}}</string></dict></dict><key>metadata</key><dict>"
            "<key>format</key><integer>1</integer><key>textureFileName</key>"
            "<string>art.png</string></dict></dict>");
        const std::string effect = plistText(
            "<dict><key>maxParticles</key><integer>5</integer><key>particleLifespan</key>"
            "<real>1</real><key>duration</key><real>-1</real><key>textureFileName</key>"
            "<string>art.png</string></dict>");
        std::vector<Reader> out;
        out.push_back({"property list", FileKind::PropertyList, sheet,
                       [](const std::string& path, std::string& message) {
                           PlistValue root;
                           return loadPlistFile(path, root, message);
                       }});
        out.push_back({"picture", FileKind::Picture, pngText,
                       [](const std::string& path, std::string& message) {
                           Image image;
                           return loadImageFile(path, image, message);
                       }});
        out.push_back({"sheet", FileKind::PropertyList, sheet,
                       [this, pngText](const std::string& path, std::string& message) {
                           // The sheet names art.png beside itself. Writing a good one on each
                           // call leaves the sheet as the only odd file.
                           write(dir_ + "/art.png", pngText);
                           const bool ok =
                               SpriteFrameCache::getInstance().addSpriteFramesWithFile(path);
                           message = logged();
                           return ok;
                       }});
        out.push_back(
            {"sheet's texture", FileKind::Picture, pngText,
             [this, sheet](const std::string& path, std::string& message) {
                 // Here the path under test is the picture. A sound sheet is written next to it,
                 // named after it, so odd-7.plist gets sheet-of-odd-7.plist.plist.
                 const std::string plistPath =
                     dir_ + "/sheet-of-" + fs::path(path).filename().string() + ".plist";
                 std::string text = sheet;
                 // 7 is the length of "art.png", the text being replaced; the name occurs once in
                 // the sheet.
                 text.replace(text.find("art.png"), 7, fs::path(path).filename().string());
                 write(plistPath, text);
                 // With decoding on, the picture is read to its end, so a truncated one is noticed
                 // too.
                 TextureCache::getInstance().setDecodeOnLoad(true);
                 const bool ok = SpriteFrameCache::getInstance().addSpriteFramesWithFile(plistPath);
                 message = logged();
                 return ok;
             }});
        out.push_back({"particle effect", FileKind::PropertyList, effect,
                       [this](const std::string& path, std::string& message) {
                           // The effect also names art.png but does not write it. The copy in the
                           // directory comes from the sheet reader, which stands earlier in the
                           // list.
                           const bool ok = ParticleSystem::create(path) != nullptr;
                           message = logged();
                           return ok;
                       }});
        // The same call is listed twice, once for each setting of the switch. The test compares
        // against the second name to skip a case, so the two strings must stay in step.
        for (bool decode : {true, false}) {
            out.push_back(
                {decode ? "texture, decoded" : "texture, measured only", FileKind::Picture, pngText,
                 [this, decode](const std::string& path, std::string& message) {
                     TextureCache::getInstance().setDecodeOnLoad(decode);
                     const bool ok = TextureCache::getInstance().addImage(path) != nullptr;
                     message = logged();
                     return ok;
                 }});
        }
        out.push_back({"sound", FileKind::Sound, "RIFF....WAVEfmt ",
                       [](const std::string& path, std::string& message) {
                           // Checks the file itself and not its contents, which is why a bare
                           // header is enough as the good sound.
                           return checkRegularFile(path, FileKind::Sound, message);
                       }});
        return out;
    }

    // Joins the caught lines with a newline after each and empties the list, so a second call in a
    // row returns nothing.
    std::string logged() {
        std::string all;
        for (const std::string& line : logged_)
            all += line + "\n";
        logged_.clear();
        return all;
    }

    jstest::ScratchDir scratch_{"js-odd"};
    std::string dir_;
    std::vector<std::string> logged_;
    LogSink previousSink_;
    bool decoding_ = false;
};

TEST_F(OddFilesTest, EveryReaderRefusesEachOddFileByName) {
    // The counter runs on across all readers, so no path is used twice. `mkfifo` fails on a name
    // that exists, and a cache could answer for a name it has already seen.
    int n = 0;
    for (const Reader& reader : readers()) {
        // The reader takes a sound file of its kind.
        const std::string goodPath = dir_ + "/good-" + std::to_string(n++);
        write(goodPath, reader.good);
        std::string message;
        // The control for the cases below: a reader that refused everything would otherwise pass
        // them all.
        EXPECT_TRUE(reader.read(goodPath, message)) << reader.name << ": " << message;
        logged_.clear();

        for (const OddCase& c : kOddFiles) {
            // The measuring texture cache reads only a picture's header, so it cannot know that
            // the rest of the file is missing.
            if (c.odd == Odd::Truncated && std::string(reader.name) == "texture, measured only")
                continue;
            // A sound is checked here and decoded by the sound library.
            if (reader.kind == FileKind::Sound &&
                (c.odd == Odd::Empty || c.odd == Odd::Truncated || c.odd == Odd::WrongKind))
                continue;
            SCOPED_TRACE(std::string(reader.name) + ", " + c.name);
            const std::string path = dir_ + "/odd-" + std::to_string(n++) + ".plist";
            make(c.odd, path, reader.kind, reader.good);
            message.clear();
            EXPECT_FALSE(reader.read(path, message));
            EXPECT_NE(message.find(path), std::string::npos) << message;
            EXPECT_NE(message.find(c.says), std::string::npos) << message;
            // A logged message ends in one newline and a returned one needs none, so two or more
            // would mean that a single bad file was reported repeatedly.
            EXPECT_LE(std::count(message.begin(), message.end(), '\n'), 1) << message;
            logged_.clear();
        }
    }
}

TEST(ReadFile, SizeLimitsFitEachKindAndAFileAtTheLimitIsRead) {
    EXPECT_EQ(maxFileSize(FileKind::Settings), 4u << 20);
    EXPECT_GE(maxFileSize(FileKind::Picture), 32u << 20);
    EXPECT_LT(maxFileSize(FileKind::PropertyList), maxFileSize(FileKind::Picture));
    const std::string path = ::testing::TempDir() + "js_at_the_limit";
    std::ofstream(path) << "x";
    // Stretches the one-byte file to exactly the limit, 4 << 20 = 4194304 bytes; the added part
    // reads as zeros. Together with the oversize case, which is one byte longer, this pins the
    // limit as inclusive.
    ASSERT_EQ(truncate(path.c_str(), off_t(maxFileSize(FileKind::Settings))), 0);
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(readWholeFile(path, FileKind::Settings, bytes, error)) << error;
    EXPECT_EQ(bytes.size(), maxFileSize(FileKind::Settings));
    // The first byte shows that the real content was read and not merely a buffer of the right
    // size.
    EXPECT_EQ(bytes[0], 'x');
    std::remove(path.c_str());
}

}  // namespace
