#include "desktop_app.h"

#include "GameApplication.h"
#include "engine/texture_container.h"
#include "juicestorm_config.h"

namespace desktop {

std::vector<std::string> sheetsToReadAhead(const DesktopOptions&) {
    // The sheets the game loads at launch, read while the window opens.
    for (int i = 0; i < 4; ++i)
        engine::setTextureKeyPart(jsconfig::textureKeyPart(i), i);
    return {"ktwelcome.plist", "ktscenes.plist",   "ktfruits.plist",
            "ktgamebg.plist",  "ktgameover.plist", "kteffect.plist"};
}

std::unique_ptr<engine::Application> makeDesktopApplication(const DesktopOptions& options) {
    GameApplication::setStartLevel(options.level > 0 ? options.level : 1);
    GameApplication::setFixedSeed(options.seed);
    return std::make_unique<GameApplication>();
}

}  // namespace desktop
