#include "engine/formats/sprite_sheet_data.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>

namespace engine {
namespace {

// Errors carry the file, then the frame (when there is one), then what is wrong.
class SheetReader {
public:
    // Both strings are held by reference and must outlive the reader. The error has to be empty
    // before the first read, because the readers below take a non-empty error_ as the sign that a
    // lookup failed.
    SheetReader(const std::string& path, std::string& error) : path_(path), error_(error) {}

    // Returns false so that callers can report and leave in one statement. A missing x in frame
    // hero of a.plist reads: a.plist: frame "hero": "x" is missing.
    bool fail(const std::string& what) {
        error_ = path_ + ": " + (frame_.empty() ? "" : "frame \"" + frame_ + "\": ") + what;
        return false;
    }
    void setFrame(const std::string& name) { frame_ = name; }

    // A number written as <integer> or <real>.
    bool number(const PlistValue& dict, const char* key, bool required, float fallback,
                float& out) {
        const PlistValue* v = dict.find(key);
        if (!v) {
            if (required) return fail(std::string("\"") + key + "\" is missing");
            out = fallback;
            return true;
        }
        if (!v->isNumber()) {
            return fail(std::string("\"") + key + "\" is " + PlistValue::describe(v->type()) +
                        ", expected a number");
        }
        // The test runs on the converted value, so it also catches a number that is finite in the
        // plist but too large for a float, such as 1e39.
        out = float(v->number());
        if (!std::isfinite(out)) return fail(std::string("\"") + key + "\" is not finite");
        return true;
    }

    // Null has two meanings: an optional key is absent and error_ is untouched, or the lookup
    // failed and error_ is set. Callers tell them apart by looking at error_.
    const PlistValue* text(const PlistValue& dict, const char* key, bool required) {
        const PlistValue* v = dict.find(key);
        if (!v) {
            if (required) fail(std::string("\"") + key + "\" is missing");
            return nullptr;
        }
        if (!v->isString()) {
            fail(std::string("\"") + key + "\" is " + PlistValue::describe(v->type()) +
                 ", expected a string");
            return nullptr;
        }
        return v;
    }

    // "{{x,y},{w,h}}" under `key`; found is false (with no error) when absent and optional.
    bool rect(const PlistValue& dict, const char* key, bool required, Rect& out, bool& found) {
        found = false;
        const PlistValue* v = text(dict, key, required);
        // An absent optional key gives true with found still false; a missing required key or a
        // wrong type has already set the error and gives false.
        if (!v) return error_.empty();
        if (!rectFromString(v->asString(), &out) || !finite(out.origin) || !finite(out.size)) {
            return fail(std::string("\"") + key + "\" is not a rectangle like {{x,y},{w,h}}: \"" +
                        v->asString() + "\"");
        }
        found = true;
        return true;
    }
    // There is no found flag here: an absent key leaves out as the caller had it, so a frame
    // without an offset keeps its initial one.
    bool point(const PlistValue& dict, const char* key, Vec2& out) {
        const PlistValue* v = text(dict, key, false);
        if (!v) return error_.empty();
        if (!pointFromString(v->asString(), &out) || !finite(out)) {
            return fail(std::string("\"") + key + "\" is not a point like {x,y}: \"" +
                        v->asString() + "\"");
        }
        return true;
    }
    bool size(const PlistValue& dict, const char* key, bool required, Size& out, bool& found) {
        found = false;
        const PlistValue* v = text(dict, key, required);
        if (!v) return error_.empty();
        if (!sizeFromString(v->asString(), &out) || !finite(out)) {
            return fail(std::string("\"") + key + "\" is not a size like {w,h}: \"" +
                        v->asString() + "\"");
        }
        found = true;
        return true;
    }
    // An absent key means false. Integers are accepted as well, with anything but 0 meaning true;
    // other types are an error.
    bool flag(const PlistValue& dict, const char* key, bool& out) {
        out = false;
        const PlistValue* v = dict.find(key);
        if (!v) return true;
        if (v->isBool()) {
            out = v->asBool();
        } else if (v->isInteger()) {
            out = v->asInteger() != 0;
        } else {
            return fail(std::string("\"") + key + "\" is " + PlistValue::describe(v->type()) +
                        ", expected true or false");
        }
        return true;
    }

    bool frameFormat0(const PlistValue& d, SheetFrame& f);
    bool frameFormat1or2(const PlistValue& d, int format, SheetFrame& f);
    bool frameFormat3(const PlistValue& d, SheetFrame& f);
    bool checkFrame(const SheetFrame& f, const Size& texture);

private:
    static bool finite(const Vec2& p) { return std::isfinite(p.x) && std::isfinite(p.y); }
    static bool finite(const Size& s) { return std::isfinite(s.width) && std::isfinite(s.height); }

    const std::string& path_;
    std::string& error_;
    std::string frame_;
};

bool SheetReader::frameFormat0(const PlistValue& d, SheetFrame& f) {
    float x, y, w, h, ox, oy, sw, sh;
    // The order matters: w and h must be read before the original size, which falls back to them
    // when it is not given and so makes the frame untrimmed.
    if (!number(d, "x", true, 0, x) || !number(d, "y", true, 0, y) ||
        !number(d, "width", true, 0, w) || !number(d, "height", true, 0, h) ||
        !number(d, "offsetX", false, 0, ox) || !number(d, "offsetY", false, 0, oy) ||
        !number(d, "originalWidth", false, w, sw) || !number(d, "originalHeight", false, h, sh)) {
        return false;
    }
    f.rect = Rect(x, y, w, h);
    f.offset = Vec2(ox, oy);
    // The sign of the original size is dropped, so -64 is read as 64 and does not trip the
    // negative size test in checkFrame.
    f.sourceSize = Size(std::fabs(sw), std::fabs(sh));
    return true;
}

bool SheetReader::frameFormat1or2(const PlistValue& d, int format, SheetFrame& f) {
    bool found = false;
    Rect frame;
    if (!rect(d, "frame", true, frame, found)) return false;
    if (!point(d, "offset", f.offset)) return false;
    if (!size(d, "sourceSize", false, f.sourceSize, found)) return false;
    // Without a source size the frame counts as untrimmed.
    if (!found) f.sourceSize = frame.size;
    f.rect = frame;
    if (format == 2) {
        if (!flag(d, "rotated", f.rotated)) return false;
        // Writers disagree on whether a rotated frame's size is written turned; the colour
        // rectangle's size never is.
        Rect color;
        if (!rect(d, "sourceColorRect", false, color, found)) return false;
        if (found) {
            // The origin still comes from "frame", only the size is replaced. For a rotated frame
            // written as 40x60 with a colour rectangle of 60x40, the stored size is 60x40, the
            // upright one that outsideOf and the sprite code expect.
            f.rect.size = color.size;
        } else if (f.rotated) {
            return fail("a rotated frame needs \"sourceColorRect\" to know its size");
        }
    }
    return true;
}

bool SheetReader::frameFormat3(const PlistValue& d, SheetFrame& f) {
    bool found = false;
    Rect textureRect;
    if (!rect(d, "textureRect", true, textureRect, found)) return false;
    if (!flag(d, "textureRotated", f.rotated)) return false;
    Size spriteSize;
    if (!size(d, "spriteSize", false, spriteSize, found)) return false;
    if (!found) {
        // The size in textureRect may or may not be turned, so it cannot stand in for the upright
        // size of a rotated frame. An unrotated frame has no such doubt and uses it below.
        if (f.rotated) return fail("a rotated frame needs \"spriteSize\" to know its size");
        spriteSize = textureRect.size;
    }
    // Position and size come from different keys: textureRect gives the corner in the texture,
    // spriteSize the upright size.
    f.rect = Rect(textureRect.origin.x, textureRect.origin.y, spriteSize.width, spriteSize.height);
    if (!point(d, "spriteOffset", f.offset)) return false;
    if (!size(d, "spriteSourceSize", false, f.sourceSize, found)) return false;
    if (!found) f.sourceSize = spriteSize;
    if (const PlistValue* aliases = d.find("aliases")) {
        if (!aliases->isArray()) return fail("\"aliases\" is not an array");
        for (const PlistValue& a : aliases->asArray()) {
            if (!a.isString()) return fail("\"aliases\" holds a non-string entry");
            f.aliases.push_back(a.asString());
        }
    }
    return true;
}

// "" when the frame's region lies inside the texture (or the texture's size is not known).
std::string outsideOf(const SheetFrame& f, const Size& texture) {
    if (texture.width <= 0 || texture.height <= 0) return "";
    // A rotated frame covers its height across and its width down. A 60x40 frame at x 470 in a 512
    // wide texture ends at 510 and fits, while the unswapped width would reach 530.
    const float w = f.rotated ? f.rect.size.height : f.rect.size.width;
    const float h = f.rotated ? f.rect.size.width : f.rect.size.height;
    const float slack = 0.01f;  // sizes written as reals may round
    if (f.rect.origin.x < -slack || f.rect.origin.y < -slack ||
        f.rect.origin.x + w > texture.width + slack ||
        f.rect.origin.y + h > texture.height + slack) {
        char buffer[200];
        std::snprintf(buffer, sizeof buffer,
                      "region %gx%g at (%g, %g) lies outside the %gx%g texture", double(w),
                      double(h), double(f.rect.origin.x), double(f.rect.origin.y),
                      double(texture.width), double(texture.height));
        return buffer;
    }
    return "";
}

bool SheetReader::checkFrame(const SheetFrame& f, const Size& texture) {
    // Tested before the bounds, since a negative width pulls the right edge back and could pass
    // them: x 10 with width -5 ends at 5. Zero sizes are let through.
    if (f.rect.size.width < 0 || f.rect.size.height < 0 || f.sourceSize.width < 0 ||
        f.sourceSize.height < 0) {
        return fail("has a negative size");
    }
    const std::string outside = outsideOf(f, texture);
    return outside.empty() || fail(outside);
}

// A dict that holds none of the keys a frame of formats 0 to 3 is written with.
bool noFrameKeys(const PlistValue& d) {
    for (const char* key :
         {"x", "y", "width", "height", "offsetX", "offsetY", "originalWidth", "originalHeight",
          "frame", "offset", "sourceSize", "rotated", "sourceColorRect", "textureRect",
          "textureRotated", "spriteSize", "spriteOffset", "spriteSourceSize", "aliases"}) {
        // One known key is enough: the dict then goes to its format's reader, which can say
        // exactly which key is missing or wrong.
        if (d.find(key)) return false;
    }
    return true;
}

std::string baseNameWithoutExtension(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = base.find_last_of('.');
    // Only the last extension goes, so "a.b.plist" gives "a.b", and a name whose only dot comes
    // first, like ".plist", is kept whole. The npos test is needed because npos is also greater
    // than 0 and erase would throw on it.
    if (dot != std::string::npos && dot > 0) base.erase(dot);
    return base;
}

}  // namespace

// A stated size that differs from the real one is only a warning as long as the frames still fit;
// a frame outside the real texture is an error.
bool checkSheetTexture(const SheetData& sheet, const std::string& plistPath, const Size& real,
                       std::string& warning, std::string& error) {
    warning.clear();
    error.clear();
    const Size& stated = sheet.textureSize;
    // A stated size with a zero side counts as unknown and never differs. The half pixel of
    // tolerance lets 512.4 match 512.
    const bool differs = stated.width > 0 && stated.height > 0 &&
                         (std::fabs(stated.width - real.width) > 0.5f ||
                          std::fabs(stated.height - real.height) > 0.5f);
    char sizes[160] = "";
    if (differs) {
        std::snprintf(sizes, sizeof sizes, "states a %gx%g texture but %s is %gx%g",
                      double(stated.width), double(stated.height), sheet.texturePath.c_str(),
                      double(real.width), double(real.height));
        warning = plistPath + ": " + sizes;
    }
    for (const SheetFrame& f : sheet.frames) {
        const std::string outside = outsideOf(f, real);
        if (!outside.empty()) {
            error = plistPath + ": frame \"" + f.name + "\": " + outside + " " + sheet.texturePath +
                    (differs ? std::string(" (the sheet ") + sizes + ")" : "");
            // The error text already includes the size difference, so the warning would only
            // repeat it.
            warning.clear();
            return false;
        }
    }
    return true;
}

// Returns the image named after the plist when the stated one does not exist, or "" when there is
// nothing to substitute. If ui/hero.plist names a missing old.png, the result is ui/hero.png,
// provided that is a regular file.
std::string fallbackTexturePath(const SheetData& sheet, const std::string& plistPath) {
    struct stat st {};
    // errno is read only after stat has failed. Errors other than ENOENT, such as a denied
    // permission, do not prove the file is absent, so they bring no substitute.
    if (stat(sheet.texturePath.c_str(), &st) == 0 || errno != ENOENT) return "";
    const std::string own = directoryOf(plistPath) + baseNameWithoutExtension(plistPath) + ".png";
    if (own == sheet.texturePath || stat(own.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "";
    return own;
}

// Keeps the trailing slash, so a name can be appended directly: "ui/hero.plist" gives "ui/", and a
// bare file name gives "".
std::string directoryOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// base is the path of a file, not of a directory: its last part is dropped before name is added.
// An absolute name is returned unchanged.
std::string resolveRelativeTo(const std::string& base, const std::string& name) {
    if (!name.empty() && name[0] == '/') return name;
    return directoryOf(base) + name;
}

bool parseSpriteSheet(const PlistValue& root, const std::string& plistPath, SheetData& out,
                      std::string& error) {
    SheetReader r(plistPath, error);
    error.clear();
    if (!root.isDict()) return r.fail("the root is not a dict, so this is not a sprite sheet");
    const PlistValue* frames = root.find("frames");
    const PlistValue* metadata = root.find("metadata");
    if (metadata && !metadata->isDict()) return r.fail("\"metadata\" is not a dict");

    SheetData sheet;
    if (metadata) {
        const PlistValue* format = metadata->find("format");
        // isNumber has to come before the calls to number. Fractions such as 2.5 are refused, and
        // so is NaN, which is unequal to its own floor, so the later conversion to int is exact.
        if (!format || !format->isNumber() || format->number() != std::floor(format->number()) ||
            format->number() < 0 || format->number() > 3) {
            char written[64] = "no format";
            if (format && format->isNumber()) {
                std::snprintf(written, sizeof written, "format %g", format->number());
            } else if (format) {
                std::snprintf(written, sizeof written, "a format that is not a number");
            }
            return r.fail(std::string("metadata has ") + written +
                          "; only sprite-sheet formats 0 to 3 are read");
        }
        sheet.format = int(format->number());
    }
    // Reported only after the format check, so a sheet in an unsupported format is told about its
    // format first.
    if (!frames) {
        return r.fail("has no \"frames\" dict; not a sprite sheet this game reads");
    }
    if (!frames->isDict()) return r.fail("\"frames\" is not a dict");

    // The texture: its size and its file.
    const PlistValue* sizeOwner = metadata;
    const char* sizeKey = "size";
    bool found = false;
    if (!metadata) {
        if (const PlistValue* texture = root.find("texture")) {
            if (!texture->isDict()) return r.fail("\"texture\" is not a dict");
            // A missing width or height stays 0, which outsideOf takes as an unknown size. The
            // frames are then not held against the texture until checkSheetTexture has the real
            // one.
            float w = 0, h = 0;
            if (!r.number(*texture, "width", false, 0, w) ||
                !r.number(*texture, "height", false, 0, h)) {
                return false;
            }
            sheet.textureSize = Size(w, h);
        }
        sizeOwner = nullptr;
    }
    if (sizeOwner && !r.size(*sizeOwner, sizeKey, false, sheet.textureSize, found)) return false;

    std::string textureName;
    if (metadata) {
        // The first non-empty name wins, so textureFileName goes before realTextureFileName, and
        // an empty string counts as absent.
        for (const char* key : {"textureFileName", "realTextureFileName"}) {
            const PlistValue* v = r.text(*metadata, key, false);
            // The returned pointer is null for an absent key too, so only the error shows that the
            // value had a wrong type.
            if (!error.empty()) return false;
            if (v && !v->asString().empty()) {
                textureName = v->asString();
                break;
            }
        }
        if (textureName.empty()) {
            if (const PlistValue* target = metadata->find("target")) {
                if (!target->isDict()) return r.fail("metadata's \"target\" is not a dict");
                const PlistValue* name = r.text(*target, "name", false);
                if (!error.empty()) return false;
                const PlistValue* ext = target->find("extension");
                if (!ext) ext = target->find("textureFileExtension");
                if (name && !name->asString().empty()) {
                    // A missing or non-string extension becomes ".png", and "png" gains its dot.
                    // An extension given as an empty string adds nothing to the name.
                    std::string extension = ext && ext->isString() ? ext->asString() : ".png";
                    if (!extension.empty() && extension[0] != '.') extension = "." + extension;
                    textureName = name->asString() + extension;
                }
            }
        }
    }
    // The last resort is the plist's own name: ui/hero.plist leads to hero.png, resolved on the
    // next line to ui/hero.png.
    if (textureName.empty()) textureName = baseNameWithoutExtension(plistPath) + ".png";
    sheet.texturePath = resolveRelativeTo(plistPath, textureName);

    sheet.frames.reserve(frames->size());
    for (size_t i = 0; i < frames->size(); ++i) {
        SheetFrame f;
        f.name = frames->keys()[i];
        r.setFrame(f.name);
        const PlistValue& d = frames->at(i);
        if (!d.isDict())
            return r.fail("is " + std::string(PlistValue::describe(d.type())) +
                          ", expected a dict");
        if (noFrameKeys(d)) {
            // The message below names the frame itself, so the reader's copy is cleared to keep
            // the name from appearing twice.
            r.setFrame("");
            return r.fail("not a sprite sheet this engine reads: frame \"" + f.name +
                          "\" has none of the keys of sheet formats 0 to 3");
        }
        bool ok = false;
        switch (sheet.format) {
            case 0:
                ok = r.frameFormat0(d, f);
                break;
            case 1:
            case 2:
                ok = r.frameFormat1or2(d, sheet.format, f);
                break;
            default:
                ok = r.frameFormat3(d, f);
                break;
        }
        // checkFrame needs the fields the format reader has just filled in, and tests them against
        // the size stated in the sheet.
        if (!ok || !r.checkFrame(f, sheet.textureSize)) return false;
        sheet.frames.push_back(std::move(f));
    }
    out = std::move(sheet);
    return true;
}

}  // namespace engine
