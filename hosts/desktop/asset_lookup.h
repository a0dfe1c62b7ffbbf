// Where the desktop game finds its assets: the folder named by --assets when given, else beside
// the program (a build tree's "assets", or "../share/games/juicestorm" of an installed or
// unpacked package, wherever it was moved), else "games/juicestorm" under each folder of
// XDG_DATA_DIRS.
#pragma once

#include <string>
#include <vector>

namespace desktop {

struct AssetLookup {
    std::string folder;              // the first folder holding the assets; empty when none
    std::vector<std::string> tried;  // every folder looked in, in order
    bool named = false;              // the one folder looked in was named by --assets
};

// A folder holds the game's assets when the title screen's sheet is in it.
bool isAssetFolder(const std::string& folder);

// `explicitFolder` is --assets ("" when not given; then it is the only place looked in),
// `programFolder` the running program's folder, `xdgDataDirs` the value of XDG_DATA_DIRS
// (null or empty for the standard /usr/local/share:/usr/share; relative entries are skipped).
AssetLookup findAssets(const std::string& explicitFolder, const std::string& programFolder,
                       const char* xdgDataDirs);

// The folder of the running program ("" when the system does not say).
std::string programFolder();

// One line for when no folder held the assets: what is missing and every place looked in.
std::string assetsNotFoundMessage(const AssetLookup& lookup);

}  // namespace desktop
