#include "scratch_assets.h"

#include <sys/stat.h>

#include <fstream>
#include <vector>

#include "engine/formats/image.h"
#include "engine/sprite_frame.h"
#include "engine/sprite_frame_cache.h"
#include "engine/texture.h"

using engine::Size;

namespace jstest {
namespace {

// Replaces a file that already exists. Binary mode keeps the newlines as given, and the temporary
// stream closes at the end of the statement, so the text is flushed before the function returns.
void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Only the particle limit varies between files. The texture is named without a folder, which is
// why writeScratchAssets puts a spark.png beside each group of particle files.
std::string particleFile(int maxParticles) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>emitterType</key><integer>0</integer>"
           "<key>maxParticles</key><integer>" +
           std::to_string(maxParticles) +
           "</integer>"
           "<key>duration</key><real>0.2</real>"
           "<key>particleLifespan</key><real>0.5</real>"
           "<key>speed</key><real>200</real><key>angleVariance</key><real>180</real>"
           "<key>startParticleSize</key><real>16</real>"
           "<key>startColorRed</key><real>1</real><key>startColorAlpha</key><real>1</real>"
           "<key>blendFuncSource</key><integer>1</integer><key>blendFuncDestination</"
           "key><integer>771</integer>"
           "<key>textureFileName</key><string>spark.png</string>"
           "</dict></plist>\n";
}

// Every frame the gameplay scene names, at the size it is tested with.
std::vector<std::pair<std::string, Size>> frameList() {
    std::vector<std::pair<std::string, Size>> frames;
    auto add = [&](const std::string& name, float w, float h) {
        frames.emplace_back(name, Size(w, h));
    };
    for (int n = 1; n <= 15; ++n) {
        add("fruitkt" + std::to_string(n) + ".png", kFruitSize, kFruitSize);
        add("fruitkt" + std::to_string(n) + "_1.png", 60, 100);
        add("fruitkt" + std::to_string(n) + "_2.png", 60, 100);
    }
    for (int n = 1; n <= 10; ++n)
        add("ktbomb" + std::to_string(n) + ".png", 90, 110);
    for (const char* name : {"caihkt.png", "kttimeclick.png"})
        add(name, kFruitSize, kFruitSize);
    for (const char* name :
         {"caihkt1.png", "caihkt2.png", "kttimeclick_1.png", "kttimeclick_2.png"})
        add(name, 60, 100);
    for (const char* family : {"yellow00", "green00", "white00", "red00", "juhong00", "zengse"}) {
        for (int k = 1; k <= 73; k += 3)
            add(family + std::to_string(k) + ".png", 200, 200);
    }
    for (const char* digits :
         {"t", "y", "g", "num", "gp", "numb", "numj", "cb", "nn", "gd", "numd"}) {
        for (int d = 0; d <= 9; ++d)
            add(digits + std::to_string(d) + ".png", 22, 30);
    }
    for (int n = 1; n <= 4; ++n)
        add("ktgamebg" + std::to_string(n) + ".png", 1280, 720);
    for (const char* name :
         {"ktbest.png", "kttag.png", "ktjt.png", "ktclock.png", "ktsstar2.png", "ktsstar.png",
          "cloud.png", "ktgood.png", "ktgreat.png", "ktexcellent.png", "ktamazing.png"}) {
        add(name, 60, 60);
    }
    add("kttargetbg.png", 500, 300);
    // the result screens and the menu screens' buttons
    for (const char* name : {"ktlevel_bg.png", "ktgameoverbg.png"})
        add(name, 1280, 720);
    for (const char* name : {"ktwinbg.png", "ktfailedbg.png", "ktnewrecordbg1.png",
                             "ktnewrecordbg2.png", "ktscore.png"})
        add(name, 300, 120);
    for (const char* name :
         {"ktmenu.png", "ktnext.png", "kttryagain.png", "ktmorebtn.png", "ktresultmenu.png",
          "ktresultnext.png", "ktresultretry.png", "ktresultmore.png"})
        add(name, 150, 150);
    for (const char* name :
         {"ktxigua", "ktjuzi", "ktpinguo", "ktresultxigua", "ktresultjuzi", "ktresultpinguo"}) {
        add(std::string(name) + ".png", 90, 90);
        add(std::string(name) + "1.png", 50, 90);
        add(std::string(name) + "2.png", 50, 90);
    }
    for (const char* name : {"ktbackbtnfruit1.png", "ktbackbtnfruit2.png"})
        add(name, 40, 60);
    for (const char* name : {"ktmusicon.png", "ktmusicoff.png", "ktsoundon.png", "ktsoundoff.png"})
        add(name, 60, 60);
    for (int n = 1; n <= 13; ++n)
        add("ktx_" + std::to_string(n) + ".png", 110, 110);
    add("ktbombheat.png", 64, 64);
    // the time bonus's label and the pause control and menu (the menu button and the fruit
    // pictures are registered above with the result screens)
    for (const char* name :
         {"ktadd5s.png", "ktpausebtn1.png", "ktpausebtn2.png", "ktrestart.png", "ktresume.png"}) {
        add(name, 80, 80);
    }
    add("rktbg.png", 1000, 500);
    add("ktpausedbg.png", 600, 400);
    return frames;
}

}  // namespace

// Four bytes per pixel, so 64 by 64 fills 16384 bytes. The product is worked out as an int before
// the cast, so it must not be negative or exceed the int range.
engine::Image solidImage(int w, int h) {
    engine::Image image;
    image.width = w;
    image.height = h;
    image.rgba.assign(static_cast<std::size_t>(w * h * 4), 255);
    return image;
}

// The folder dir must already exist, since mkdir makes one level only. The first PNG that fails
// ends the run with false and leaves the earlier files in place.
bool writeScratchAssets(const std::string& dir, std::string& error) {
    mkdir((dir + "/exit").c_str(), 0755);
    mkdir((dir + "/kteffect").c_str(), 0755);
    if (!engine::writePng(dir + "/hb1.png", solidImage(200, 20), error)) return false;
    if (!engine::writePng(dir + "/hb2.png", solidImage(210, 24), error)) return false;
    // At its real size: scaled up it covers the whole screen behind the pause menu.
    if (!engine::writePng(dir + "/exit/bgbg.png", solidImage(800, 480), error)) return false;
    if (!engine::writePng(dir + "/spark.png", solidImage(8, 8), error)) return false;
    if (!engine::writePng(dir + "/kteffect/spark.png", solidImage(8, 8), error)) return false;
    // No slash follows kteffect here, so kteffect1.png to kteffect5.png land in dir itself, beside
    // the kteffect folder.
    for (int n = 1; n <= 5; ++n) {
        if (!engine::writePng(dir + "/kteffect" + std::to_string(n) + ".png", solidImage(32, 16),
                              error))
            return false;
    }
    writeFile(dir + "/firestar.plist", particleFile(40));
    for (int n = 1; n <= 3; ++n)
        writeFile(dir + "/wingame" + std::to_string(n) + ".plist", particleFile(30));
    // The numbers have gaps: 4, 5, 8 and 12 get no file.
    for (int n : {1, 2, 3, 6, 7, 9, 10, 11, 13, 14, 15})
        writeFile(dir + "/kteffect/effect" + std::to_string(n) + ".plist", particleFile(30));
    return true;
}

// All the frames share one 64 by 64 texture. Each rect takes its size from the table, not from the
// texture, so ktgamebg1.png is registered as 1280 by 720.
void registerScratchFrames() {
    engine::Texture2D* atlas = engine::Texture2D::createWithImage(solidImage(64, 64), "");
    for (const auto& f : frameList()) {
        engine::SpriteFrameCache::getInstance().addSpriteFrame(
            engine::SpriteFrame::create(atlas, engine::Rect(0, 0, f.second.width, f.second.height)),
            f.first);
    }
}

}  // namespace jstest
