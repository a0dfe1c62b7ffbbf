#include "engine/particle_config.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/formats/base64.h"
#include "engine/formats/sprite_sheet_data.h"

namespace engine {
namespace {

// An embedded particle picture is a few kilobytes; this only stops a hostile gzip stream.
constexpr size_t kMaxInflated = size_t(64) << 20;

using FloatField = float& (*)(ParticleConfig&);

// Pairs a key with a function that returns a reference to its field. A function is needed because
// some targets are nested, such as sourcePosition.x, which a pointer to member cannot reach.
struct FloatKey {
    const char* key;
    FloatField field;
};

#define JS_FIELD(expr) [](ParticleConfig& c) -> float& { return c.expr; }

// Every plain number of the file and where it goes.
const FloatKey kFloatKeys[] = {
    {"duration", JS_FIELD(duration)},
    {"particleLifespan", JS_FIELD(particleLifespan)},
    {"particleLifespanVariance", JS_FIELD(particleLifespanVariance)},
    {"angle", JS_FIELD(angle)},
    {"angleVariance", JS_FIELD(angleVariance)},
    {"speed", JS_FIELD(speed)},
    {"speedVariance", JS_FIELD(speedVariance)},
    {"sourcePositionx", JS_FIELD(sourcePosition.x)},
    {"sourcePositiony", JS_FIELD(sourcePosition.y)},
    {"sourcePositionVariancex", JS_FIELD(sourcePositionVariance.x)},
    {"sourcePositionVariancey", JS_FIELD(sourcePositionVariance.y)},
    {"gravityx", JS_FIELD(gravity.x)},
    {"gravityy", JS_FIELD(gravity.y)},
    {"radialAcceleration", JS_FIELD(radialAcceleration)},
    {"radialAccelVariance", JS_FIELD(radialAccelVariance)},
    {"tangentialAcceleration", JS_FIELD(tangentialAcceleration)},
    {"tangentialAccelVariance", JS_FIELD(tangentialAccelVariance)},
    {"maxRadius", JS_FIELD(maxRadius)},
    {"maxRadiusVariance", JS_FIELD(maxRadiusVariance)},
    {"minRadius", JS_FIELD(minRadius)},
    {"minRadiusVariance", JS_FIELD(minRadiusVariance)},
    {"rotatePerSecond", JS_FIELD(rotatePerSecond)},
    {"rotatePerSecondVariance", JS_FIELD(rotatePerSecondVariance)},
    {"startParticleSize", JS_FIELD(startParticleSize)},
    {"startParticleSizeVariance", JS_FIELD(startParticleSizeVariance)},
    {"finishParticleSize", JS_FIELD(finishParticleSize)},
    {"finishParticleSizeVariance", JS_FIELD(finishParticleSizeVariance)},
    {"rotationStart", JS_FIELD(rotationStart)},
    {"rotationStartVariance", JS_FIELD(rotationStartVariance)},
    {"rotationEnd", JS_FIELD(rotationEnd)},
    {"rotationEndVariance", JS_FIELD(rotationEndVariance)},
    {"startColorRed", JS_FIELD(startColor.r)},
    {"startColorGreen", JS_FIELD(startColor.g)},
    {"startColorBlue", JS_FIELD(startColor.b)},
    {"startColorAlpha", JS_FIELD(startColor.a)},
    {"startColorVarianceRed", JS_FIELD(startColorVariance.r)},
    {"startColorVarianceGreen", JS_FIELD(startColorVariance.g)},
    {"startColorVarianceBlue", JS_FIELD(startColorVariance.b)},
    {"startColorVarianceAlpha", JS_FIELD(startColorVariance.a)},
    {"finishColorRed", JS_FIELD(finishColor.r)},
    {"finishColorGreen", JS_FIELD(finishColor.g)},
    {"finishColorBlue", JS_FIELD(finishColor.b)},
    {"finishColorAlpha", JS_FIELD(finishColor.a)},
    {"finishColorVarianceRed", JS_FIELD(finishColorVariance.r)},
    {"finishColorVarianceGreen", JS_FIELD(finishColorVariance.g)},
    {"finishColorVarianceBlue", JS_FIELD(finishColorVariance.b)},
    {"finishColorVarianceAlpha", JS_FIELD(finishColorVariance.a)},
};

#undef JS_FIELD

// Typed lookups on the root dict. A missing key succeeds and gives zero, false or empty text,
// while a key of the wrong type fails; texture() is stricter and needs a picture or a file name. A
// failure writes error_ and returns false, so reads can be chained and stop at the first problem.
// The members are references, so the root, path and error string must outlive the reader.
class ConfigReader {
public:
    ConfigReader(const PlistValue& root, const std::string& path, std::string& error)
        : root_(root), path_(path), error_(error) {}

    bool fail(const std::string& key, const std::string& what) {
        error_ = path_ + ": \"" + key + "\" " + what;
        return false;
    }

    // Any number, as <real> or <integer>; a missing key is 0.
    bool number(const char* key, double& out) {
        out = 0;
        const PlistValue* v = root_.find(key);
        if (!v) return true;
        if (!v->isNumber()) {
            return fail(
                key, std::string("is ") + PlistValue::describe(v->type()) + ", expected a number");
        }
        out = v->number();
        // The text nan or inf in a real element parses as a number, so it has to be refused here.
        if (!std::isfinite(out)) return fail(key, "is not a finite number");
        return true;
    }
    bool whole(const char* key, double low, double high, int& out) {
        double v = 0;
        if (!number(key, v)) return false;
        // The range is checked while the value is still a double, because converting an
        // out-of-range double to int is undefined. A real of 3.0 passes and 2.5 is refused. A
        // missing key arrives as 0, so a low bound above 0 would make the key mandatory.
        if (v != std::floor(v) || v < low || v > high) {
            char buffer[120];
            std::snprintf(buffer, sizeof buffer, "is %g, expected a whole number from %g to %g", v,
                          low, high);
            return fail(key, buffer);
        }
        out = int(v);
        return true;
    }
    // A switch written as <true/>/<false/> or as a number.
    bool flag(const char* key, bool onlyOne, bool& out) {
        out = false;
        const PlistValue* v = root_.find(key);
        if (!v) return true;
        if (v->isBool()) {
            out = v->asBool();
        } else if (v->isNumber()) {
            // With onlyOne set, 2 and -1 both read as false; without it they read as true.
            out = onlyOne ? v->number() == 1 : v->number() != 0;
        } else {
            return fail(key, std::string("is ") + PlistValue::describe(v->type()) +
                                 ", expected true, false or a number");
        }
        return true;
    }
    bool text(const char* key, std::string& out) {
        out.clear();
        const PlistValue* v = root_.find(key);
        if (!v) return true;
        if (!v->isString()) {
            return fail(
                key, std::string("is ") + PlistValue::describe(v->type()) + ", expected a string");
        }
        out = v->asString();
        return true;
    }

    bool blendFactor(const char* key, uint32_t& out) {
        int v = 0;
        if (!whole(key, 0, 0x0308, v)) return false;
        // The first check allows 0 to 776 and this one cuts out 2 to 767, which leaves the OpenGL
        // values GL_ZERO, GL_ONE and GL_SRC_COLOR to GL_SRC_ALPHA_SATURATE. For example 770,
        // GL_SRC_ALPHA, passes. A missing key gives 0, which is GL_ZERO.
        if (v > 1 && v < 0x0300) {
            return fail(key,
                        "is " + std::to_string(v) + ", not a blend factor (0, 1 or 768 to 776)");
        }
        out = uint32_t(v);
        return true;
    }

    bool texture(ParticleConfig& c);

private:
    const PlistValue& root_;
    const std::string& path_;
    std::string& error_;
};

// Tells compressed bytes from a plain picture. For example 0x78 0x9C passes the zlib test: the
// nibbles are 7 and 8, and 0x789C is 30876, or 996 times 31. A PNG starts with 0x89 and a JPEG
// with 0xFF, so neither is taken for zlib.
bool startsCompressed(const std::vector<uint8_t>& d) {
    if (d.size() >= 2 && d[0] == 0x1F && d[1] == 0x8B) return true;  // gzip
    // A bare zlib header: deflate method, and the two bytes are a multiple of 31.
    return d.size() >= 2 && (d[0] & 0x0F) == 8 && (d[0] >> 4) <= 7 &&
           ((unsigned(d[0]) << 8) | d[1]) % 31 == 0;
}

// Inflates gzip (the header may carry a file name) or zlib; 32 + MAX_WBITS detects which.
bool inflateAny(const std::vector<uint8_t>& in, std::vector<uint8_t>& out, std::string& why) {
    z_stream zs{};
    if (inflateInit2(&zs, 32 + MAX_WBITS) != Z_OK) {
        why = "zlib could not start inflating";
        return false;
    }
    // Starts at four times the input but at least 4096 bytes, and doubles when full: 1000 bytes in
    // give 4096, then 8192.
    std::vector<uint8_t> result(std::max<size_t>(in.size() * 4, 4096));
    zs.next_in = const_cast<uint8_t*>(in.data());
    zs.avail_in = uInt(in.size());
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        if (zs.total_out == result.size()) {
            if (result.size() >= kMaxInflated) {
                inflateEnd(&zs);
                why = "inflates to more than 64 MiB";
                return false;
            }
            result.resize(std::min(result.size() * 2, kMaxInflated));
        }
        // The output pointer is set on each pass because resize may have moved the buffer.
        // total_out counts the bytes written so far, so it is also the offset to continue from.
        zs.next_out = result.data() + zs.total_out;
        zs.avail_out = uInt(result.size() - zs.total_out);
        rc = inflate(&zs, Z_NO_FLUSH);
        // Z_BUF_ERROR means that no progress was possible. With input left the loop goes on; with
        // none left the stream is cut short, and without this change the loop would never end.
        if (rc == Z_BUF_ERROR && zs.avail_in == 0) rc = Z_DATA_ERROR;  // input ran out
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
            why = std::string("is damaged compressed data: ") + (zs.msg ? zs.msg : "it ends early");
            inflateEnd(&zs);
            return false;
        }
    }
    result.resize(zs.total_out);
    inflateEnd(&zs);
    out = std::move(result);
    return true;
}

// Embedded bytes win over the file name. A string is decoded from base64 here, while a data
// element already holds bytes. If no bytes result, the file name is used, and having neither is an
// error.
bool ConfigReader::texture(ParticleConfig& c) {
    if (!text("textureFileName", c.textureFileName)) return false;
    std::vector<uint8_t> bytes;
    if (const PlistValue* data = root_.find("textureImageData")) {
        if (data->isString()) {
            const std::string& s = data->asString();
            if (!base64Decode(s.data(), s.size(), bytes))
                return fail("textureImageData", "is not valid base64");
        } else if (data->isData()) {
            bytes = data->asData();
        } else {
            return fail(
                "textureImageData",
                std::string("is ") + PlistValue::describe(data->type()) + ", expected base64 text");
        }
    }
    if (!bytes.empty()) {
        std::string why;
        if (startsCompressed(bytes)) {
            std::vector<uint8_t> inflated;
            if (!inflateAny(bytes, inflated, why)) return fail("textureImageData", why);
            bytes = std::move(inflated);
        }
        if (!decodeImage(bytes.data(), bytes.size(), c.embeddedImage, why)) {
            return fail("textureImageData", "holds no readable picture: " + why);
        }
        c.hasEmbeddedImage = true;
        c.textureKey = path_ + "#textureImageData";
        return true;
    }
    if (c.textureFileName.empty()) {
        return fail("textureFileName",
                    "is empty and there is no textureImageData, so the "
                    "particles have no texture");
    }
    c.texturePath = resolveRelativeTo(path_, c.textureFileName);
    c.textureKey = c.texturePath;
    return true;
}

}  // namespace

BlendFunc ParticleConfig::effectiveBlendFunc(bool texturePremultiplied) const {
    if (!texturePremultiplied && blendFunc == BlendFunc{gl::ONE, gl::ONE_MINUS_SRC_ALPHA}) {
        return BlendFunc{gl::SRC_ALPHA, gl::ONE_MINUS_SRC_ALPHA};
    }
    // A premultiplied texture under a colour already multiplied by the particle's alpha: scaling
    // by the source alpha once more would darken a particle as it fades (grey over blue).
    if (texturePremultiplied && blendFunc.src == gl::SRC_ALPHA) {
        return BlendFunc{gl::ONE, blendFunc.dst};
    }
    return blendFunc;
}

bool parseParticleConfig(const PlistValue& root, const std::string& plistPath, ParticleConfig& out,
                         std::string& error) {
    error.clear();
    if (!root.isDict()) {
        error = plistPath + ": the root is not a dict, so this is not a particle effect";
        return false;
    }
    ConfigReader r(root, plistPath, error);
    // Everything is read into a local config, so out keeps its old contents when a later step
    // fails.
    ParticleConfig c;
    for (const FloatKey& entry : kFloatKeys) {
        double v = 0;
        if (!r.number(entry.key, v)) return false;
        entry.field(c) = float(v);
    }
    int emitter = 0, position = 0;
    // texture() comes last in the chain, so a bad number is reported before any picture is
    // inflated or decoded. The enum casts below rely on the ranges checked here.
    if (!r.whole("emitterType", 0, 1, emitter) ||
        !r.whole("maxParticles", 0, 100000, c.maxParticles) ||
        !r.whole("positionType", 0, 2, position) ||
        !r.blendFactor("blendFuncSource", c.blendFunc.src) ||
        !r.blendFactor("blendFuncDestination", c.blendFunc.dst) ||
        !r.flag("yCoordFlipped", true, c.yCoordFlipped) ||
        !r.flag("absolutePosition", false, c.absolutePosition) ||
        !r.flag("rotationIsDir", false, c.rotationIsDir) || !r.text("configName", c.configName) ||
        !r.texture(c)) {
        return false;
    }
    c.emitterType = EmitterType(emitter);
    c.positionType = ParticlePositionType(position);
    out = std::move(c);
    return true;
}

}  // namespace engine
