#include "GameAssets.h"

#include "engine/sprite_frame_cache.h"
#include "engine/texture_container.h"
#include "juicestorm_config.h"

bool loadGameSheets() {
    for (int i = 0; i < 4; ++i)
        engine::setTextureKeyPart(jsconfig::textureKeyPart(i), i);
    static const char* const kSheets[] = {"ktwelcome.plist", "ktscenes.plist",   "ktfruits.plist",
                                          "ktgamebg.plist",  "ktgameover.plist", "kteffect.plist"};
    bool all = true;
    for (const char* sheet : kSheets)
        all = engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(sheet) && all;
    return all;
}
