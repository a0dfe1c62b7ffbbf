// ShowcaseApp: a stand-in for the game on the desktop until the game's own application class
// lands. It exercises everything the renderer and the platform offer: hundreds of spinning,
// tossed sprites (fruit frames from the generated sheets when they are built, drawn shapes
// otherwise), colour layers, a glowing trail that follows the mouse or a finger, a burst of
// particles, fades and page turns between two scenes, sound, the back and menu keys.
#pragma once

#include "desktop_app.h"

namespace desktop {

class ShowcaseApp : public engine::Application {
public:
    explicit ShowcaseApp(const DesktopOptions& options);
    // The six sheets, when they are built (and the texture key they are enciphered with is set).
    static std::vector<std::string> sheetsToReadAhead(const DesktopOptions& options);

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // Sheets found and loaded at start-up (0 when the assets are not built).
    int sheetsLoaded() const { return sheets_; }

private:
    DesktopOptions options_;
    int sheets_ = 0;
};

}  // namespace desktop
