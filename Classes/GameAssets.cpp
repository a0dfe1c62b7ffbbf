#include "GameAssets.h"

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
    // Built once, on the first call, even if several threads arrive together; the returned
    // reference stays valid until the program exits.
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

void readResultSheetAhead() {
    // The results sheet, and the menus' sheet for the sound switches (held already unless the
    // game started in a level).
    for (const char* plist : {"ktgameover.plist", "ktwelcome.plist"}) {
        if (engine::Texture2D* sheet = engine::SpriteFrameCache::getInstance().sheetTexture(plist))
            engine::Director::getInstance()->renderer().prepareTexture(sheet);
    }
}

bool loadGameSheets() {
    // The key has to be in place before the loop reads the first enciphered texture.
    setGameTextureKey();
    bool all = true;
    // The load stands to the left of &&, so an earlier failure does not short-circuit the
    // remaining sheets.
    for (const std::string& sheet : launchSheets())
        all = engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(sheet) && all;
    return all;
}
