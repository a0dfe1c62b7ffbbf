// The desktop game's asset lookup: which folder wins, which are skipped, and what the message
// names when none holds the assets.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "asset_lookup.h"

namespace {

class AssetLookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/js_asset_lookup_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + root_ + "'").c_str()); }

    // Makes root/relative (and its parents); with `assets`, puts the title sheet in it.
    std::string folder(const std::string& relative, bool assets) {
        const std::string path = root_ + "/" + relative;
        EXPECT_EQ(std::system(("mkdir -p '" + path + "'").c_str()), 0);
        if (assets) std::ofstream(path + "/ktwelcome.plist") << "<plist/>";
        return path;
    }

    std::string root_;
};

TEST_F(AssetLookupTest, PicksTheFirstFolderThatHoldsTheAssets) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, bool>> folders;  // made under the root, assets or not
        const char* program;                                // the program's folder
        std::vector<const char*> xdg;  // XDG_DATA_DIRS entries under the root ("" stays empty)
        const char* expected;          // under the root; "" for none
    };
    const Case cases[] = {
        {"build tree: assets beside the program", {{"bin/assets", true}}, "bin", {}, "bin/assets"},
        {"installed: share/games beside games/",
         {{"usr/games", false}, {"usr/share/games/juicestorm", true}},
         "usr/games",
         {},
         "usr/games/../share/games/juicestorm"},
        {"beside the program wins over XDG_DATA_DIRS",
         {{"usr/games", false},
          {"usr/share/games/juicestorm", true},
          {"xdg/games/juicestorm", true}},
         "usr/games",
         {"xdg"},
         "usr/games/../share/games/juicestorm"},
        {"XDG_DATA_DIRS in order, empty entries skipped",
         {{"usr/games", false}, {"one/games/juicestorm", false}, {"two/games/juicestorm", true}},
         "usr/games",
         {"one", "", "two"},
         "two/games/juicestorm"},
        {"a folder without the title sheet does not count",
         {{"usr/games", false}, {"usr/share/games/juicestorm", false}},
         "usr/games",
         {},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        for (const auto& [relative, assets] : c.folders)
            folder(relative, assets);
        std::string xdg = c.xdg.empty() ? "/nonexistent-share" : "";
        for (std::size_t i = 0; i < c.xdg.size(); ++i)
            xdg += (i ? ":" : "") + (*c.xdg[i] ? root_ + "/" + c.xdg[i] : std::string());
        const desktop::AssetLookup found =
            desktop::findAssets("", root_ + "/" + c.program, xdg.c_str());
        EXPECT_EQ(found.folder, *c.expected ? root_ + "/" + c.expected : "");
    }
}

TEST_F(AssetLookupTest, TheNamedFolderIsTheOnlyPlaceLookedIn) {
    const std::string named = folder("named", false);
    folder("bin/assets", true);
    const desktop::AssetLookup found = desktop::findAssets(named, root_ + "/bin", nullptr);
    EXPECT_EQ(found.folder, "");
    ASSERT_EQ(found.tried.size(), 1u);
    EXPECT_EQ(desktop::assetsNotFoundMessage(found),
              "--assets " + named + ": no game assets (ktwelcome.plist) there");
    folder("named", true);
    EXPECT_EQ(desktop::findAssets(named, root_ + "/bin", nullptr).folder, named);
}

TEST_F(AssetLookupTest, TheMessageNamesEveryPlaceLookedIn) {
    const desktop::AssetLookup found =
        desktop::findAssets("", root_ + "/games", "relative/share:/opt/share/");
    EXPECT_EQ(desktop::assetsNotFoundMessage(found),
              "no game assets (ktwelcome.plist) in " + root_ + "/games/assets, " + root_ +
                  "/games/../share/games/juicestorm or /opt/share/games/juicestorm; --assets DIR "
                  "names another folder");
    // Without XDG_DATA_DIRS the standard folders stand in.
    const desktop::AssetLookup standard = desktop::findAssets("", "", nullptr);
    EXPECT_EQ(standard.tried, (std::vector<std::string>{"/usr/local/share/games/juicestorm",
                                                        "/usr/share/games/juicestorm"}));
}

TEST(ProgramFolder, IsWhereThisTestRuns) {
    const std::string dir = desktop::programFolder();
    ASSERT_FALSE(dir.empty());
    struct stat info {};
    EXPECT_EQ(stat((dir + "/install_tests").c_str(), &info), 0) << dir;
}

}  // namespace
