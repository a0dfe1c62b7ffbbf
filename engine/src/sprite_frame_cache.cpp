#include "engine/sprite_frame_cache.h"

#include "engine/formats/plist.h"
#include "engine/formats/sprite_sheet_data.h"
#include "engine/log.h"
#include "engine/texture_cache.h"

namespace engine {

SpriteFrameCache& SpriteFrameCache::getInstance() {
    static SpriteFrameCache instance;
    return instance;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistPath) {
    if (sheets_.count(plistPath)) return true;
    const std::string full = assetPath(plistPath);
    PlistValue root;
    SheetData sheet;
    std::string error;
    if (!loadPlistFile(full, root, error) || !parseSpriteSheet(root, full, sheet, error)) {
        logError("%s", error.c_str());
        return false;
    }
    // Has to be settled before addSpriteFramesWithData, which loads whatever texturePath names.
    const std::string fallback = fallbackTexturePath(sheet, full);
    if (!fallback.empty()) {
        logWarning("%s names its texture %s, which is not beside it; %s is used instead",
                   full.c_str(), sheet.texturePath.c_str(), fallback.c_str());
        sheet.texturePath = fallback;
    }
    return addSpriteFramesWithData(plistPath, sheet);
}

bool SpriteFrameCache::addSpriteFramesWithData(const std::string& plistPath,
                                               const SheetData& sheet) {
    if (sheets_.count(plistPath)) return true;
    std::string error;
    Texture2D* texture = TextureCache::getInstance().addImage(sheet.texturePath, error);
    if (!texture) {
        logError("%s: its texture could not be loaded: %s", assetPath(plistPath).c_str(),
                 error.c_str());
        return false;
    }
    std::string warning;
    // Parsing could test the frames only against the size the sheet states; here the loaded
    // texture gives the real one.
    if (!checkSheetTexture(sheet, assetPath(plistPath), texture->getContentSize(), warning,
                           error)) {
        logError("%s", error.c_str());
        return false;
    }
    if (!warning.empty()) logWarning("%s", warning.c_str());
    for (const SheetFrame& f : sheet.frames) {
        SpriteFrame* frame =
            SpriteFrame::create(texture, f.rect, f.rotated, f.offset, f.sourceSize);
        addSpriteFrame(frame, f.name);
        // An alias leads to the same frame object, so a sprite made through it reports the main
        // name.
        for (const std::string& alias : f.aliases)
            frames_[alias] = frame;
    }
    sheets_[plistPath] = texture;
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    frame->setName(name);
    frames_[name] = frame;
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    // find adds no empty entry on a miss, as operator[] would.
    auto it = frames_.find(name);
    if (it == frames_.end()) {
        if (firstTime("missing-frame:" + name))
            logError("sprite frame \"%s\" is not in any loaded sheet", name.c_str());
        return nullptr;
    }
    return it->second.get();
}

bool SpriteFrameCache::isSheetLoaded(const std::string& plistPath) const {
    return sheets_.count(plistPath) != 0;
}

Texture2D* SpriteFrameCache::sheetTexture(const std::string& plistPath) const {
    auto it = sheets_.find(plistPath);
    return it == sheets_.end() ? nullptr : it->second.get();
}

// Both tables must go together: a path left in sheets_ would make the next load return early
// without restoring its frames.
void SpriteFrameCache::removeAll() {
    frames_.clear();
    sheets_.clear();
}

}  // namespace engine
