#include "desktop_app.h"

#include <algorithm>

#include "GameApplication.h"
#include "engine/texture_cache.h"
#include "services/GameAssets.h"

namespace desktop {

ReadAheadList readAheadList(const DesktopOptions& options) {
    setGameTextureKey();
    // Only what the first screen draws, whose loose pictures the title screen does not draw.
    // What is left out is read when first drawn.
    const bool startsInLevel = options.level > 0;
    const std::vector<std::string> drawn = startsInLevel
                                               ? sheetsDrawnBy(ScreenSheets::Level, options.level)
                                               : sheetsDrawnBy(ScreenSheets::TitleAndHelp);
    ReadAheadList list{{}, startsInLevel ? launchPictures() : std::vector<std::string>{}};
    for (const std::string& sheet : launchSheets()) {
        if (std::find(drawn.begin(), drawn.end(), sheet) != drawn.end())
            list.sheets.push_back(sheet);
    }
    return list;
}

void chooseTextureFormats() {
    engine::TextureCache& cache = engine::TextureCache::getInstance();
    for (const char* sheet : {"ktfruits.jstx", "kteffect.jstx"})
        cache.setPixelFormat(sheet, engine::TexturePixelFormat::RGBA4444);
    // The gameplay backgrounds, two to a sheet with nothing else: opaque.
    for (const char* sheet : {"ktgamebg.jstx", "ktscenes.jstx"})
        cache.setPixelFormat(sheet, engine::TexturePixelFormat::RGB565);
    // Named too, so that these are read straight into their textures when first drawn.
    for (const char* sheet : {"ktwelcome.jstx", "ktgameover.jstx"})
        cache.setPixelFormat(sheet, engine::TexturePixelFormat::RGBA8888);
}

std::unique_ptr<engine::Application> makeDesktopApplication(const DesktopOptions& options) {
    GameApplication::setStartLevel(options.level);
    GameApplication::setFixedSeed(options.seed);
    // A desktop game loses focus to a click elsewhere: the player comes back to a paused level.
    GameApplication::setPausesOnBackground(true);
    return std::make_unique<GameApplication>();
}

}  // namespace desktop
