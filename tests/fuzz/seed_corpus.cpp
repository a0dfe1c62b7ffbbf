// Writes the fuzzers' starting corpus: one folder per fuzz target under the folder given, filled
// with small valid files made by the engine's own encoders, and a few damaged ones.
#include <sys/stat.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

// jpeglib.h needs FILE declared first.
#include "engine/formats/base64.h"
#include "engine/formats/image.h"
#include "engine/host/file_store.h"
#include "engine/texture_container.h"
#include "fuzz_key.h"
#include "support/encoders.h"
#include "support/tiff_writer.h"

namespace {

// Each byte depends just on its index, so the same size gives the same picture on every run. For
// example, byte 1 is 29, and byte 9 is 261 + 1 = 262, which wraps to 6. Alpha bytes follow the
// same rule, so the pictures are not plainly opaque.
engine::Image picture(int w, int h) {
    engine::Image image;
    image.width = w;
    image.height = h;
    // The cast comes first so that the whole product is worked out in size_t rather than int.
    image.rgba.resize(size_t(w) * h * 4);
    for (size_t i = 0; i < image.rgba.size(); ++i)
        image.rgba[i] = uint8_t(i * 29 + (i >> 3));
    return image;
}

using jstest::deflateOf;
using jstest::jpegOf;

// A failed open leaves the stream in its failed state, the write then does nothing and the result
// is false, so one check covers both steps. An existing file is replaced. Binary mode keeps the
// bytes as given on platforms that would translate line ends.
bool write(const std::string& path, const void* data, size_t size) {
    std::ofstream f(path, std::ios::binary);
    f.write(static_cast<const char*>(data), std::streamsize(size));
    return bool(f);
}
bool write(const std::string& path, const std::vector<uint8_t>& bytes) {
    return write(path, bytes.data(), bytes.size());
}
// The size comes from the string and not from a terminator, so text holding zero bytes, such as
// the sheets' size prefix, is written whole.
bool write(const std::string& path, const std::string& text) {
    return write(path, text.data(), text.size());
}

// The body goes in verbatim, so a caller must pass well-formed XML with its special characters
// already escaped. It is meant to be one element, the child of the plist root.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD "
           "PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n" +
           body + "\n</plist>\n";
}

}  // namespace

// The exit status is 2 for a wrong argument count, 1 when something could not be made or written,
// and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR\n", argv[0]);
        return 2;
    }
    const std::string root = argv[1];
    const std::string plists = root + "/fuzz_plist/";
    const std::string images = root + "/fuzz_texture_container/";
    const std::string sheets = root + "/fuzz_sprite_sheet/";
    const std::string stores = root + "/fuzz_store/";
    const std::string recordings = root + "/fuzz_recording/";
    // The root is listed first because mkdir makes one level at a time; its own parent must
    // already exist. Results are not looked at: a folder left from an earlier run is fine, and one
    // that could not be made shows up as failed writes below.
    for (const std::string& dir : {root, plists, images, sheets, stores, recordings})
        mkdir(dir.c_str(), 0755);

    // Results are gathered with &=, which, unlike &&, still evaluates its right side after a
    // failure. One file that cannot be written therefore does not keep the later ones from being
    // tried.
    bool ok = true;
    // Sheets go to the plist target as they are and to the sheet target behind four bytes giving
    // the texture's size (here 32 x 32, and 16 x 16 for one that then no longer fits).
    const auto sheet = [&](const std::string& name, const std::string& text) {
        bool written = write(plists + name, text);
        // The length 4 has to be given: the literal starts with a zero byte, and a string built
        // from the bare pointer would be empty. The byte 0x1f is 31 and stands for a size of 32,
        // just as 0x0f, 15, stands for 16 in the next line.
        written &= write(sheets + name, std::string("\0\x1f\0\x1f", 4) + text);
        written &= write(sheets + "small-" + name, std::string("\0\x0f\0\x0f", 4) + text);
        return written;
    };
    // This layout has no metadata dictionary and so no format number. The texture size has a
    // dictionary of its own, and each frame gives its position, size and offset as separate
    // numbers instead of brace strings.
    ok &= sheet("sheet0.plist",
                plist("<dict><key>texture</key><dict><key>width</key><integer>32</integer>"
                      "<key>height</key><integer>32</integer></dict><key>frames</key><dict>"
                      "<key>a.png</key><dict><key>x</key><integer>1</integer><key>y</key>"
                      "<integer>2</integer><key>width</key><integer>8</integer><key>height</key>"
                      "<integer>9</integer><key>offsetX</key><real>0.5</real><key>offsetY</key>"
                      "<real>-1</real><key>originalWidth</key><integer>10</integer>"
                      "<key>originalHeight</key><integer>11</integer></dict></dict></dict>"));
    // Format 2 packs rectangles and points into strings. The offset has inner spaces and a
    // negative zero, and the frame is rotated, so number parsing and the swapped sides are both
    // exercised. The declared 32 x 32 agrees with the first size prefix and disagrees with the
    // small one.
    ok &= sheet("sheet2.plist",
                plist("<dict><key>frames</key><dict><key>b@2x.png</key><dict><key>frame</key>"
                      "<string>{{2,2},{12,8}}</string><key>offset</key><string>{ -0, 0.5 }"
                      "</string><key>rotated</key><true/><key>sourceColorRect</key>"
                      "<string>{{1,1},{8,12}}</string><key>sourceSize</key><string>{10,14}"
                      "</string></dict></dict><key>metadata</key><dict><key>format</key>"
                      "<integer>2</integer><key>size</key><string>{32,32}</string>"
                      "<key>textureFileName</key><string>b.jstx</string></dict></dict>"));
    // Format 3 uses its own key names and adds aliases, here a second name for the same frame. Its
    // declared size is 16 x 16, so in this case the small prefix is the one that agrees.
    ok &= sheet("sheet3.plist",
                plist("<dict><key>frames</key><dict><key>c.png</key><dict><key>aliases</key>"
                      "<array><string>d.png</string></array><key>spriteOffset</key>"
                      "<string>{0,0}</string><key>spriteSize</key><string>{8,4}</string>"
                      "<key>spriteSourceSize</key><string>{8,4}</string><key>textureRect</key>"
                      "<string>{{0,0},{4,8}}</string><key>textureRotated</key><true/></dict>"
                      "</dict><key>metadata</key><dict><key>format</key><integer>3</integer>"
                      "<key>size</key><string>{16,16}</string><key>target</key><dict>"
                      "<key>name</key><string>c</string></dict></dict></dict>"));
    const engine::Image small = picture(4, 4);
    const std::vector<uint8_t> tiff = jstest::makeTiff(small, jstest::TiffOptions{});
    // Adding 16 to the window bits asks zlib for a gzip wrapper; MAX_WBITS alone, as used for the
    // wrapped stream further down, gives a zlib one.
    const std::vector<uint8_t> gzTiff = deflateOf(tiff, 16 + MAX_WBITS);
    // A particle file is no sprite sheet, so it goes to the plist target alone, without a size
    // prefix. Its picture is embedded in layers: TIFF, then gzip, then base64. The empty integer
    // element for the duration is deliberate input for the parser, as is the negative flag.
    ok &= write(plists + "particle.plist",
                plist("<dict><key>emitterType</key><real>1</real><key>maxParticles</key>"
                      "<integer>20</integer><key>duration</key><integer/><key>speed</key>"
                      "<real>100</real><key>blendFuncSource</key><integer>770</integer>"
                      "<key>blendFuncDestination</key><integer>1</integer>"
                      "<key>yCoordFlipped</key><integer>-1</integer>"
                      "<key>textureFileName</key><string>spark.png</string>"
                      "<key>textureImageData</key><string>" +
                      engine::base64Encode(gzTiff.data(), gzTiff.size()) + "</string></dict>"));
    // One file covers the value types and the ways of writing text. The string joins two named
    // entities, a hexadecimal character reference and a CDATA section, and reads as <A&x. The
    // array holds a negative zero and an integer in hexadecimal, 0x1F, which is 31.
    ok &= write(plists + "values.plist",
                plist("<dict><!-- c --><key>s</key><string>&lt;&#x41;&amp;<![CDATA[x]]></string>"
                      "<key>d</key><data>AAEC</data><key>t</key><date>2024-01-02T03:04:05Z"
                      "</date><key>a</key><array><false/><real>-0</real><integer>0x1F</integer>"
                      "</array></dict>"));

    // The key e.png stands twice in one dictionary with equal contents, so the duplicate itself is
    // the only thing out of the ordinary in this sheet.
    ok &= sheet("sheet1-twice.plist",
                plist("<dict><key>frames</key><dict><key>e.png</key><dict><key>frame</key>"
                      "<string>{{0,0},{8,8}}</string></dict><key>e.png</key><dict><key>frame"
                      "</key><string>{{0,0},{8,8}}</string></dict></dict><key>metadata</key>"
                      "<dict><key>format</key><integer>1</integer><key>size</key>"
                      "<string>{32,32}</string></dict></dict>"));

    // Settings files: sound ones from the writer, and the damage the loader salvages from.
    using engine::StoredValue;
    // The values take in both kinds, a negative number and 2147483647, the largest 32-bit signed
    // integer.
    const std::map<std::string, StoredValue> values = {
        {"eweqq", {StoredValue::Kind::Bool, 1}},
        {"fdsafwefa1", {StoredValue::Kind::Int, 17}},
        {"t_2_l_13", {StoredValue::Kind::Int, 3}},
        {"ts_2_ls_13", {StoredValue::Kind::Int, -250}},
        {std::string("odd%key\twith\x7f", 15), {StoredValue::Kind::Int, 2147483647}}};
    // The text is formatted once, and the cut and late files are derived from it, so they differ
    // from the sound file by their damage alone.
    const std::string store = engine::formatStoreText(values);
    ok &= write(stores + "sound.store", store);
    ok &= write(stores + "empty.store", engine::formatStoreText({}));
    // Keeping the first half loses whatever the writer puts at the end and may stop in the middle
    // of a line.
    ok &= write(stores + "cut.store", store.substr(0, store.size() / 2));
    // Here the sound text is complete and one more entry follows it.
    ok &= write(stores + "late.store", store + "i 5 late\n");
    // This one is written by hand because a map cannot hold a key twice: x appears with the values
    // 1 and 2, and the closing line counts both entries.
    ok &= write(stores + "repeated.store", "juicestorm-store 1\ni 1 x\ni 2 x\nend 2 00000000\n");

    // A recording with every kind of input.
    ok &= write(recordings + "game.rec",
                std::string("{\"recording\":\"juicestorm\",\"version\":1,\"seed\":7,"
                            "\"level\":3,\"theme\":1,\"frameSize\":[1280,720],"
                            "\"store\":{\"eweqq\":true,\"fdsafwefa1\":4}}\n"
                            "{\"f\":0,\"dt\":0.016,\"in\":[{\"touch\":\"down\","
                            "\"points\":[[3,10.5,20],[4,11,21]]},{\"key\":\"back\"}]}\n"
                            "{\"f\":1,\"dt\":0.017,\"in\":[{\"touch\":\"move\","
                            "\"points\":[[3,12,22]]},{\"app\":\"background\"},"
                            "{\"app\":\"foreground\"},{\"resize\":[800,600]}]}\n"
                            "{\"f\":2,\"dt\":0.016,\"in\":[{\"touch\":\"up\","
                            "\"points\":[[3,12,22]]},{\"touch\":\"cancel\","
                            "\"points\":[[4,11,21]]},{\"key\":\"menu\"}]}\n"
                            "{\"end\":true,\"frames\":3,\"dump\":{\"t\":0.05}}\n"));
    // A game started on the title screen (level 0).
    ok &= write(recordings + "title.rec",
                std::string("{\"recording\":\"juicestorm\",\"version\":1,\"seed\":1,"
                            "\"level\":0,\"theme\":0,\"frameSize\":[1280,720],\"store\":{}}\n"
                            "{\"f\":0,\"dt\":0.016,\"in\":[]}\n"
                            "{\"end\":true,\"frames\":1,\"dump\":{\"t\":0.016}}\n"));

    std::vector<uint8_t> png;
    std::string error;
    // Should encoding fail, ok is already false when the next line writes whatever png holds, so
    // the run still ends with status 1.
    ok &= engine::encodePng(picture(5, 3), png, error);
    ok &= write(images + "picture.png", png);
    ok &= write(images + "picture.tiff", tiff);
    ok &= write(images + "picture.jpg", jpegOf(picture(9, 9)));
    // The key must be the one the fuzz target installs and passes to the decoder; a container
    // enciphered with another would not give its picture back there.
    ok &= write(images + "picture.jstx",
                engine::encodeTextureContainer(picture(6, 6), jsfuzz::kFuzzKey));
    // The wrapped form: two size bytes (4 x 4) and a zlib stream of 64 bytes.
    std::vector<uint8_t> wrapped = {3, 3};
    // The target turns each size byte into 1 + 3 % 64 = 4, and 4 x 4 pixels of 4 bytes are the 64
    // bytes this stream inflates to. It adds the header, the CRC and the encipherment itself, so
    // the seed holds just the bare stream. The first byte also sets its band height, 1 + 3 % 7 =
    // 4, so this picture is read in one band.
    const std::vector<uint8_t> stream = deflateOf(small.rgba, MAX_WBITS);
    wrapped.insert(wrapped.end(), stream.begin(), stream.end());
    ok &= write(images + "wrapped-stream", wrapped);

    if (!ok) {
        std::fprintf(stderr, "could not write the seed corpus under %s\n", root.c_str());
        return 1;
    }
    return 0;
}
