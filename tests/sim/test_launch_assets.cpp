// The lists of what the game loads before its first frame (which the desktop reads ahead on other
// threads) against what the first screen really loads from the built assets: a picture missing
// from the lists would be decoded on the main thread at start-up, one listed but never used would
// be decoded for nothing. The same for the sound effects a level decodes ahead.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "GameApplication.h"
#include "engine/formats/plist.h"
#include "engine/formats/sprite_sheet_data.h"
#include "engine/texture_cache.h"
#include "engine_headless/headless.h"
#include "services/GameAssets.h"
#include "services/GameSound.h"

namespace {

TEST(LaunchAssets, TheListsNameWhatTheFirstScreenLoads) {
    engine::setAssetRoot(JS_ASSET_DIR);
    engine::headless::Platform platform(1280, 720);
    std::set<std::string> expected;
    for (const std::string& picture : launchPictures())
        expected.insert(engine::assetPath(picture));
    for (const std::string& sheet : launchSheets()) {
        const std::string path = engine::assetPath(sheet);
        engine::PlistValue root;
        engine::SheetData data;
        std::string error;
        ASSERT_TRUE(engine::loadPlistFile(path, root, error) &&
                    engine::parseSpriteSheet(root, path, data, error))
            << error;
        expected.insert(data.texturePath);
    }

    GameApplication app;
    GameApplication::setFixedSeed(1);
    GameApplication::setStartLevel(1);
    ASSERT_EQ(app.run(), 0);
    platform.step(2);

    const std::vector<std::string> keys = engine::TextureCache::getInstance().keys();
    const std::set<std::string> loaded(keys.begin(), keys.end());
    for (const std::string& key : loaded)
        EXPECT_TRUE(expected.count(key)) << key << " is loaded at launch but not read ahead";
    for (const std::string& key : expected)
        EXPECT_TRUE(loaded.count(key)) << key << " is read ahead but not loaded at launch";
}

// The effects a level decodes ahead are the built sounds but the music: one left out would be
// decoded on the main thread when first played, one not built would be a name the game plays
// silently.
TEST(LaunchAssets, ALevelDecodesEverySoundButTheMusicAhead) {
    std::set<std::string> built;
    DIR* folder = opendir((std::string(JS_ASSET_DIR) + "/sounds").c_str());
    ASSERT_NE(folder, nullptr);
    while (const dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".mp3") == 0)
            built.insert("sounds/" + name);
    }
    closedir(folder);
    for (int track = kTrackMenu; track <= kTrackLevels31To40; ++track)
        EXPECT_EQ(built.erase(musicTrackFile(track)), 1u) << musicTrackFile(track);
    const std::vector<std::string> listed = effectsPlayedBy(ScreenSheets::Level);
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), built);
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()).size(), listed.size())
        << "an effect is listed twice";
}

}  // namespace
