// What a sprite-sheet property list says, as plain data: the texture it packs and, for every
// frame, where the picture sits in it and how it was trimmed. Reads the common packer formats 0
// to 3; the sprite-frame cache turns the result into sprite frames.
#pragma once

#include <string>
#include <vector>

#include "engine/formats/plist.h"
#include "engine/geometry.h"

namespace engine {

struct SheetFrame {
    std::string name;
    // In texture pixels with the origin at the texture's top-left corner, y down. The origin is
    // the top-left corner of the frame's region in the texture; the size is the trimmed picture's
    // size as shown, before any turn (a rotated frame occupies size.height x size.width).
    Rect rect;
    // Stored turned 90 degrees clockwise in the texture.
    bool rotated = false;
    // Centre of the trimmed picture minus centre of the untrimmed one, in pixels, y up.
    Vec2 offset;
    // The untrimmed picture's size.
    Size sourceSize;
    // Other names for the very same picture (format 3); each should resolve to this frame.
    std::vector<std::string> aliases;
};

struct SheetData {
    int format = 0;
    // The texture's file, resolved relative to the property list's folder.
    std::string texturePath;
    // As the property list states it; (0, 0) when it does not, and then frames are not checked
    // against it.
    Size textureSize;
    std::vector<SheetFrame> frames;  // in document order
};

// Fills `out` from a parsed sheet property list; `plistPath` resolves the texture name and labels
// errors. False with one line naming the file, the frame and the key on anything unreadable.
bool parseSpriteSheet(const PlistValue& root, const std::string& plistPath, SheetData& out,
                      std::string& error);

// The sheet against the size of the texture it was given. A size the property list states that
// differs from the real one gives a warning naming both; a frame outside the real texture is an
// error (it would be cut from outside the picture). True unless there is an error.
bool checkSheetTexture(const SheetData& sheet, const std::string& plistPath, const Size& real,
                       std::string& warning, std::string& error);
// Where the sheet's texture is not beside it (packers leave a stale target name) but a picture
// named after the property list is ("fruit.plist", "fruit.png"): that picture's path. Empty when
// the named texture is there, or when neither is.
std::string fallbackTexturePath(const SheetData& sheet, const std::string& plistPath);

// The folder part of a path including its trailing '/', or "" when there is none.
std::string directoryOf(const std::string& path);
// `name` relative to the folder of `base` (absolute names are kept).
std::string resolveRelativeTo(const std::string& base, const std::string& name);

}  // namespace engine
