#include "particles.h"

#include <cstdio>
#include <cstdlib>
#include <map>

#include "engine/formats/base64.h"
#include "engine/formats/image.h"
#include "files.h"

namespace ag {

namespace {

// Holds either a text or a number: isText decides which one xml reads, and the other stays blank.
// Whole numbers are no separate kind, they are stored as doubles and told apart by key when
// written.
struct Value {
    bool isText = false;
    double number = 0;
    std::string text;
};

using Dict = std::map<std::string, Value>;  // sorted keys, as the designer tools write them

// Replaces whatever the key held before, which is how a recipe overrides a default from baseDict.
void set(Dict& d, const std::string& k, double v) {
    d[k] = Value{false, v, ""};
}
void setText(Dict& d, const std::string& k, const std::string& v) {
    d[k] = Value{true, 0, v};
}

// Spreads two colours over eight keys, from startColorRed to startColorVarianceAlpha for the
// prefix startColor. The second Col is not a colour to show but a spread per channel, so an alpha
// of 0 in it means that alpha does not vary.
void colour(Dict& d, const std::string& prefix, Col c, Col var) {
    set(d, prefix + "Red", c.r);
    set(d, prefix + "Green", c.g);
    set(d, prefix + "Blue", c.b);
    set(d, prefix + "Alpha", c.a);
    set(d, prefix + "VarianceRed", var.r);
    set(d, prefix + "VarianceGreen", var.g);
    set(d, prefix + "VarianceBlue", var.b);
    set(d, prefix + "VarianceAlpha", var.a);
}

// Every key the format knows starts at zero, so files are complete like the editors' own.
Dict baseDict() {
    Dict d;
    // The start and finish colours are not in this list. Each recipe adds them through colour, and
    // a new recipe has to do the same or its file lacks those sixteen keys.
    for (const char* k : {"angle",
                          "angleVariance",
                          "blendFuncDestination",
                          "blendFuncSource",
                          "duration",
                          "emitterType",
                          "finishParticleSize",
                          "finishParticleSizeVariance",
                          "gravityx",
                          "gravityy",
                          "maxParticles",
                          "maxRadius",
                          "maxRadiusVariance",
                          "minRadius",
                          "minRadiusVariance",
                          "particleLifespan",
                          "particleLifespanVariance",
                          "radialAccelVariance",
                          "radialAcceleration",
                          "rotatePerSecond",
                          "rotatePerSecondVariance",
                          "rotationEnd",
                          "rotationEndVariance",
                          "rotationStart",
                          "rotationStartVariance",
                          "sourcePositionVariancex",
                          "sourcePositionVariancey",
                          "sourcePositionx",
                          "sourcePositiony",
                          "speed",
                          "speedVariance",
                          "startParticleSize",
                          "startParticleSizeVariance",
                          "tangentialAccelVariance",
                          "tangentialAcceleration",
                          "positionType",
                          "yCoordFlipped"})
        set(d, k, 0);
    set(d, "sourcePositionx", 160);
    set(d, "sourcePositiony", 240);
    set(d, "blendFuncSource", 770);
    set(d, "blendFuncDestination", 771);
    // The four values above are set after the loop because the loop writes zero to the same keys.
    return d;
}

// Six significant digits hide the float rounding: 0.06f widened to double prints as 0.06, not
// 0.0599999987. Whole values come out without a point, and from a million upwards the form changes
// to 1e+06.
std::string number(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

// The text follows the map's key order, so equal dictionaries give equal text whatever order they
// were filled in.
std::string xml(const Dict& d) {
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n";
    for (const auto& kv : d) {
        s += "    <key>" + kv.first + "</key>\n";
        // The element depends on the key, not on the value: text first, then a fixed group of
        // names as integers, everything else as reals. The rfind test at position 0 is a prefix
        // match that catches both blendFunc keys. A new whole-number key must join the test, or it
        // is written as a real.
        if (kv.second.isText) {
            s += "    <string>" + kv.second.text + "</string>\n";
        } else if (kv.first == "emitterType" || kv.first == "maxParticles" ||
                   kv.first.rfind("blendFunc", 0) == 0 || kv.first == "positionType" ||
                   kv.first == "yCoordFlipped") {
            // Without the cast, to_string would take its double form and print 180.000000 for 180.
            s += "    <integer>" + std::to_string(int(kv.second.number)) + "</integer>\n";
        } else {
            s += "    <real>" + number(kv.second.number) + "</real>\n";
        }
    }
    s += "</dict>\n</plist>\n";
    return s;
}

// Reads base 16 digits up to the first character that is not one, so "ff8000" gives 0xff8000. Text
// that does not start with a number reads as 0 and raises no error.
Col parseHex(const std::string& h) {
    return hex(uint32_t(std::strtoul(h.c_str(), nullptr, 16)));
}

}  // namespace

// When this returns false, plist is untouched: it is assigned only after both the recipe and the
// texture have been accepted.
bool particlePlist(const Entry& e, std::string& plist, std::string& error) {
    Dict d = baseDict();
    // With no slash rfind gives npos, and npos + 1 wraps to 0, so "fx/juice.plist" and
    // "juice.plist" both leave "juice.plist".
    std::string name = e.name.substr(e.name.rfind('/') + 1);
    // Cuts the last extension only: "juice.red.plist" becomes "juice.red". Without a dot, npos as
    // the length keeps the whole name.
    setText(d, "configName", name.substr(0, name.rfind('.')));
    // The 36 drops of the burst follow from taking the emission rate as maxParticles over
    // particleLifespan: 180 / 0.6 = 300 a second, for 0.12 seconds. Changing any of the three
    // changes the count.
    if (e.recipe == "burst") {
        // A short spray of juice: about 36 drops flung out and pulled down.
        Col c = parseHex(e.str("colour", "ffffff"));
        set(d, "maxParticles", 180);
        set(d, "duration", 0.12);
        set(d, "particleLifespan", 0.6);
        set(d, "particleLifespanVariance", 0.2);
        set(d, "angle", 90);
        set(d, "angleVariance", 180);
        set(d, "speed", 330);
        set(d, "speedVariance", 170);
        set(d, "gravityy", -900);
        set(d, "sourcePositionVariancex", 12);
        set(d, "sourcePositionVariancey", 12);
        set(d, "startParticleSize", 24);
        set(d, "startParticleSizeVariance", 9);
        set(d, "finishParticleSize", 6);
        set(d, "finishParticleSizeVariance", 3);
        // A small equal spread on red, green and blue keeps the drops close to the fruit's colour,
        // and no spread on alpha makes each one start opaque.
        colour(d, "startColor", withAlpha(c, 1), Col(0.06f, 0.06f, 0.06f, 0));
        // Ending at alpha 0 lets the drops fade away instead of vanishing at full strength.
        colour(d, "finishColor", withAlpha(lighten(c, 0.2f), 0), Col(0, 0, 0, 0));
    } else if (e.recipe == "sparks") {
        // Sparks under the finger: emitted while the finger moves, gone a moment later.
        set(d, "maxParticles", 70);
        set(d, "duration", -1);
        set(d, "particleLifespan", 0.35);
        set(d, "particleLifespanVariance", 0.15);
        set(d, "angle", 90);
        set(d, "angleVariance", 180);
        set(d, "speed", 70);
        set(d, "speedVariance", 50);
        set(d, "gravityy", -120);
        set(d, "sourcePositionVariancex", 4);
        set(d, "sourcePositionVariancey", 4);
        set(d, "startParticleSize", 26);
        set(d, "startParticleSizeVariance", 8);
        set(d, "finishParticleSize", 4);
        set(d, "rotationStart", 0);
        set(d, "rotationStartVariance", 180);
        set(d, "rotationEnd", 360);
        set(d, "rotationEndVariance", 180);
        // Green varies between 0.7 and 1 and blue between 0.2 and 0.6 while red stays at 1, so the
        // sparks range from orange to pale yellow.
        colour(d, "startColor", Col(1, 0.85f, 0.4f, 1), Col(0, 0.15f, 0.2f, 0));
        colour(d, "finishColor", Col(1, 0.35f, 0.1f, 0), Col(0, 0, 0, 0));
        set(d, "blendFuncDestination", 1);  // additive: sparks glow
    } else if (e.recipe == "confetti") {
        // Confetti falling from the top edge for three seconds.
        int hue = int(e.num("hue", 0));
        // The hue parameter picks one of these by remainder: 0, 1 and 2 take them in order and 3
        // is the first again.
        Col starts[3] = {Col(0.85f, 0.45f, 0.45f, 1), Col(0.45f, 0.7f, 0.85f, 1),
                         Col(0.9f, 0.8f, 0.35f, 1)};
        set(d, "maxParticles", 110);
        set(d, "duration", 3.0);
        set(d, "particleLifespan", 3.2);
        set(d, "particleLifespanVariance", 0.8);
        set(d, "angle", 270);
        set(d, "angleVariance", 30);
        set(d, "speed", 160);
        set(d, "speedVariance", 90);
        set(d, "gravityy", -110);
        set(d, "tangentialAccelVariance", 40);
        set(d, "sourcePositionVariancex", 150);
        set(d, "sourcePositionVariancey", 6);
        set(d, "startParticleSize", 22);
        set(d, "startParticleSizeVariance", 6);
        set(d, "finishParticleSize", 16);
        set(d, "finishParticleSizeVariance", 5);
        set(d, "rotationStart", 0);
        set(d, "rotationStartVariance", 180);
        set(d, "rotationEnd", 540);
        set(d, "rotationEndVariance", 360);
        // The wide spread, 0.35 on green and blue, scatters the pieces of one emitter over many
        // tints around its base colour.
        colour(d, "startColor", starts[hue % 3], Col(0.15f, 0.35f, 0.35f, 0));
        // Alpha ends at 0.1, not at 0 as in the other recipes, so the pieces stay faintly visible
        // until they expire.
        colour(d, "finishColor", withAlpha(starts[hue % 3], 0.1f), Col(0.15f, 0.3f, 0.3f, 0));
    } else {
        error = "no particle recipe \"" + e.recipe + "\"";
        return false;
    }
    // An entry that gives both keys gets the embedded picture, because embed is tested first and
    // the texture name is then ignored.
    std::string embed = e.str("embed"), file = e.str("texture");
    if (!embed.empty()) {
        // Embedded like the editors write it: base64 of gzip of the PNG.
        std::vector<uint8_t> png;
        // The encoder is given the caller's error string, so a failure returns without a message
        // added here.
        if (!engine::encodePng(particleTexture(embed).toImage(), png, error)) return false;
        std::vector<uint8_t> gz = gzipBytes(png);
        // This name is made up from the kind and no such file is written here; the picture itself
        // travels in the next key.
        setText(d, "textureFileName", embed + ".png");
        setText(d, "textureImageData", engine::base64Encode(gz.data(), gz.size()));
    } else if (!file.empty()) {
        setText(d, "textureFileName", file);
        // The data key is written even when empty, so both branches produce the same set of keys.
        setText(d, "textureImageData", "");
    } else {
        error = "a particle effect needs embed=<picture> or texture=<file>";
        return false;
    }
    plist = xml(d);
    return true;
}

}  // namespace ag
