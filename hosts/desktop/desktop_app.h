// What the desktop program runs: the command-line options it was started with, and the factory
// that makes the application object for them. main() knows nothing of the game beyond this.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/application.h"

namespace desktop {

struct DesktopOptions {
    bool fullscreen = false;
    bool letterbox = false;  // keep the game 16:9 with bars instead of stretching it
    int width = 1280, height = 720;
    bool seedGiven = false;
    long seed = 0;
    std::string dataDir;   // where the settings file lives; empty = the user's data folder
    std::string assetDir;  // where the game's assets were built; empty = this build's assets
    bool mute = false;
    int level = 0;  // 1..40 opens that level directly; 0 starts at the first screen
    bool vsync = true;
    std::string recordFile;  // write a recording of the session here (juicestorm-sim --replay)
    std::string replayFile;  // watch this recording in the window (replay.h)

    // Automation, not shown in --help: run a short scripted session, check that it drew and took
    // input, print one summary line and exit (0 when all was well).
    bool smokeTest = false;
    std::string smokeShot;  // write the last frame of the smoke test here (PNG)
    int smokeFrames = 90;
};

// What the application loads before its first frame (asset names): sprite sheets and loose
// pictures, so they can be read while the window opens.
struct ReadAheadList {
    std::vector<std::string> sheets;
    std::vector<std::string> pictures;
};
// Called first, before the window opens. Sets the texture key the sheets need.
ReadAheadList readAheadList(const DesktopOptions& options);
// The pixel formats the game's sheets are uploaded in (engine/texture_cache.h); before the
// read-ahead starts, which packs them.
void chooseTextureFormats();

// The application the desktop runs. Called once, after the window and the engine's services are
// up and before the frame loop starts.
std::unique_ptr<engine::Application> makeDesktopApplication(const DesktopOptions& options);

}  // namespace desktop
