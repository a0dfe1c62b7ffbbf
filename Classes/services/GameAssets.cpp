#include "services/GameAssets.h"

#include <algorithm>

#include "data/LevelTable.h"
#include "engine/director.h"
#include "engine/renderer.h"
#include "engine/sprite_frame_cache.h"
#include "engine/texture_container.h"
#include "juicestorm_config.h"

void setGameTextureKey() {
    for (int i = 0; i < 4; ++i)
        engine::setTextureKeyPart(jsconfig::textureKeyPart(i), i);
}

const std::vector<std::string>& launchSheets() {
    static const std::vector<std::string> sheets = {"ktwelcome.plist",  "ktscenes.plist",
                                                    "ktfruits.plist",   "ktgamebg.plist",
                                                    "ktgameover.plist", "kteffect.plist"};
    return sheets;
}

const std::vector<std::string>& launchPictures() {
    // The spark and the trail of the blade, the level's progress bar and the backdrop of its
    // prompt.
    static const std::vector<std::string> pictures = {"firestar.png", "kteffect1.png", "hb2.png",
                                                      "hb1.png", "exit/bgbg.png"};
    return pictures;
}

std::vector<std::string> sheetsDrawnBy(ScreenSheets screen, int level) {
    switch (screen) {
        case ScreenSheets::TitleAndHelp:
            return {"ktwelcome.plist", "ktfruits.plist", "kteffect.plist"};
        case ScreenSheets::Menus:
            return {"ktgameover.plist", "ktfruits.plist", "kteffect.plist"};
        case ScreenSheets::Level:
            // The backgrounds of the first two ranges share a sheet, and so do the last two.
            return {"ktgameover.plist", "ktfruits.plist", "kteffect.plist",
                    levelRange(level) >= 3 ? "ktscenes.plist" : "ktgamebg.plist"};
    }
    return {};
}

void releaseSheetsNotDrawnBy(ScreenSheets screen, int level) {
    const std::vector<std::string> drawn = sheetsDrawnBy(screen, level);
    engine::Renderer& renderer = engine::Director::getInstance()->renderer();
    for (const std::string& plist : launchSheets()) {
        if (std::find(drawn.begin(), drawn.end(), plist) != drawn.end()) continue;
        if (engine::Texture2D* sheet = engine::SpriteFrameCache::getInstance().sheetTexture(plist))
            renderer.releaseTexture(sheet);
    }
}

void prepareSheetsFor(ScreenSheets screen, int level) {
    engine::Renderer& renderer = engine::Director::getInstance()->renderer();
    for (const std::string& plist : sheetsDrawnBy(screen, level)) {
        if (engine::Texture2D* sheet = engine::SpriteFrameCache::getInstance().sheetTexture(plist))
            renderer.prepareTexture(sheet);
    }
}

bool loadGameSheets() {
    setGameTextureKey();
    bool all = true;
    for (const std::string& sheet : launchSheets())
        all = engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(sheet) && all;
    return all;
}
