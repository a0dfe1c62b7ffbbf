#include "desktop_app.h"

#include "GameApplication.h"
#include "GameAssets.h"

namespace desktop {

ReadAheadList readAheadList(const DesktopOptions&) {
    setGameTextureKey();
    return ReadAheadList{launchSheets(), launchPictures()};
}

std::unique_ptr<engine::Application> makeDesktopApplication(const DesktopOptions& options) {
    GameApplication::setStartLevel(options.level > 0 ? options.level : 1);
    GameApplication::setFixedSeed(options.seed);
    return std::make_unique<GameApplication>();
}

}  // namespace desktop
