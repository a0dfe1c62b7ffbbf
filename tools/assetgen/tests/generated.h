// Test support: temporary folders, file listings, and the two generated runs that most asset
// tests read (made once by the CTest fixture, or here when the test binary runs by hand).
#pragma once

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/formats/sprite_sheet_data.h"
#include "engine/texture_container.h"
#include "manifest.h"

namespace agtest {

// A new empty folder under $TMPDIR, or "" when none can be made.
std::string tempDir(const std::string& tag);
// Every file below root/rel, as paths relative to root, sorted.
void listFiles(const std::string& root, const std::string& rel, std::vector<std::string>& out);
bool readText(const std::string& path, std::string& out);
void removeTree(const std::string& dir);

struct Sheet {
    engine::SheetData data;
    engine::Image texture;
};

// Generates everything twice, once for the checks and once more for the comparison.
class Generated : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    static bool& ownDirs();
    static ag::Manifest& manifest();
    static std::string& dirA();
    static std::string& dirB();
    static engine::TextureKey& key();
    // Loads a sheet through the engine's sheet parser and texture container.
    static const Sheet& sheet(const std::string& name);
    static const engine::SheetFrame* frame(const Sheet& s, const std::string& name);
};

}  // namespace agtest
