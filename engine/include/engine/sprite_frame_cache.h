// Every sprite frame the game draws, by name. Sheets are loaded into it once (loading the same
// sheet again is harmless) and stay for the run; a missing name gives null and one log line.
#pragma once

#include <map>
#include <string>

#include "engine/formats/sprite_sheet_data.h"
#include "engine/retained.h"
#include "engine/sprite_frame.h"

namespace engine {

class SpriteFrameCache {
public:
    static SpriteFrameCache& getInstance();

    // Loads a sheet property list and its texture (next to it). False, with one log line naming
    // the file and the reason, when either cannot be read.
    bool addSpriteFramesWithFile(const std::string& plistPath);
    // The same for a sheet already read and parsed elsewhere (read ahead at start-up), with its
    // texture already in the texture cache.
    bool addSpriteFramesWithData(const std::string& plistPath, const SheetData& sheet);
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    bool hasFrame(const std::string& name) const { return frames_.count(name) != 0; }
    bool isSheetLoaded(const std::string& plistPath) const;
    // The texture of a loaded sheet; null when the sheet is not loaded.
    Texture2D* sheetTexture(const std::string& plistPath) const;
    void removeAll();
    std::size_t size() const { return frames_.size(); }

private:
    std::map<std::string, Retained<SpriteFrame>> frames_;
    std::map<std::string, Retained<Texture2D>> sheets_;
};

}  // namespace engine
