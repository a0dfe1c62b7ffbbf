#include "desktop_app.h"

#include "showcase_app.h"

namespace desktop {

std::vector<std::string> sheetsToReadAhead(const DesktopOptions& options) {
    return ShowcaseApp::sheetsToReadAhead(options);
}

std::unique_ptr<engine::Application> makeDesktopApplication(const DesktopOptions& options) {
    // The showcase stands in for the game until the game's application class is written; then
    // this returns that class, made from the same options.
    return std::make_unique<ShowcaseApp>(options);
}

}  // namespace desktop
