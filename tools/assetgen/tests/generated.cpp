#include "generated.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/formats/plist.h"
#include "files.h"

namespace agtest {

std::string tempDir(const std::string& tag) {
    std::string t = (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
    std::string dir = t + "/assetgen_test_" + tag + "_XXXXXX";
    // mkdtemp writes the chosen name over the X characters, so it needs a writable buffer ending
    // in a zero byte.
    std::vector<char> buf(dir.begin(), dir.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data())) return "";
    return buf.data();
}

void listFiles(const std::string& root, const std::string& rel, std::vector<std::string>& out) {
    DIR* d = opendir((root + "/" + rel).c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n == "." || n == "..") continue;
        std::string r = rel.empty() ? n : rel + "/" + n;
        // Zeroed so that an entry stat cannot read has mode 0 and is listed as a file instead of
        // being entered.
        struct stat st {};
        stat((root + "/" + r).c_str(), &st);
        if (S_ISDIR(st.st_mode))
            listFiles(root, r, out);
        else
            out.push_back(r);
    }
    closedir(d);
    // readdir promises no order. The outermost call sorts last, over the full list, which lets the
    // lists of two runs be compared directly.
    std::sort(out.begin(), out.end());
}

bool readText(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

void removeTree(const std::string& dir) {
    std::vector<std::string> files;
    listFiles(dir, "", files);
    for (auto& f : files)
        std::remove((dir + "/" + f).c_str());
    // Folders, deepest first.
    std::vector<std::string> dirs;
    // Collects the parent folders of every file: "a/b/c.png" gives "a/b" and then "a". Repeats do
    // no harm, since a second rmdir of the same folder just fails and is ignored.
    for (auto& f : files)
        for (size_t p = f.rfind('/'); p != std::string::npos && p > 0; p = f.rfind('/', p - 1))
            dirs.push_back(f.substr(0, p));
    // A folder's path is longer than its parent's, so sorting by length empties children before
    // rmdir reaches the parent.
    std::sort(dirs.begin(), dirs.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    for (auto& d : dirs)
        ::rmdir((dir + "/" + d).c_str());
    ::rmdir(dir.c_str());
}

namespace {

bool runGenerator(const std::string& out, std::string& error) {
    return ag::runProgram({ASSETGEN_BIN, "--manifest", ASSETGEN_MANIFEST, "--out", out, "--key",
                           ASSETGEN_KEY, "--fonts", ASSETGEN_FONTS, "--lame", ASSETGEN_LAME},
                          error);
}

}  // namespace

void Generated::SetUpTestSuite() {
    std::string err;
    // Every suite of generated assets sets up again in the same process: start from an empty
    // manifest, or the second suite sees every entry twice.
    manifest() = ag::Manifest{};
    ASSERT_TRUE(ag::loadManifest(ASSETGEN_MANIFEST, manifest(), err)) << err;
    // The CTest fixture leaves two finished runs (each with its stamp); otherwise make them.
    std::string runs = ASSETGEN_RUNS_DIR;
    std::vector<uint8_t> stamp;
    if (ag::readFile(runs + "/run_a.stamp", stamp, err) &&
        ag::readFile(runs + "/run_b.stamp", stamp, err)) {
        dirA() = runs + "/run_a";
        dirB() = runs + "/run_b";
        ASSERT_TRUE(ag::readTextureKey(ASSETGEN_KEY, key(), err)) << err;
        return;
    }
    dirA() = tempDir("a");
    dirB() = tempDir("b");
    ownDirs() = true;
    ASSERT_TRUE(runGenerator(dirA(), err)) << err;
    ASSERT_TRUE(runGenerator(dirB(), err)) << err;
    ASSERT_TRUE(ag::readTextureKey(ASSETGEN_KEY, key(), err)) << err;
}

void Generated::TearDownTestSuite() {
    if (!ownDirs()) return;
    // An empty name means tempDir failed. removeTree would then start at "/", so this check must
    // stay.
    if (!dirA().empty()) removeTree(dirA());
    if (!dirB().empty()) removeTree(dirB());
}

bool& Generated::ownDirs() {
    static bool own = false;
    return own;
}

ag::Manifest& Generated::manifest() {
    static ag::Manifest m;
    return m;
}

std::string& Generated::dirA() {
    static std::string d;
    return d;
}

std::string& Generated::dirB() {
    static std::string d;
    return d;
}

engine::TextureKey& Generated::key() {
    static engine::TextureKey k;
    return k;
}

// Each sheet is decoded on first use and kept. The map entry is made before loading, so a failed
// load is reported once and later calls return whatever was filled in. Map references survive
// later insertions, which lets tests hold several sheets.
const Sheet& Generated::sheet(const std::string& name) {
    static std::map<std::string, Sheet> cache;
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    Sheet& s = cache[name];
    std::string path = dirA() + "/" + name + ".plist", err;
    engine::PlistValue root;
    EXPECT_TRUE(engine::loadPlistFile(path, root, err)) << err;
    EXPECT_TRUE(engine::parseSpriteSheet(root, path, s.data, err)) << err;
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(ag::readFile(s.data.texturePath, bytes, err)) << err;
    EXPECT_TRUE(engine::decodeTextureContainer(bytes.data(), bytes.size(), key(), s.texture, err))
        << name << ": " << err;
    return s;
}

// The pointer leads into s.data.frames, so it lasts as long as the sheet does; nullptr means there
// is no such frame.
const engine::SheetFrame* Generated::frame(const Sheet& s, const std::string& name) {
    for (const auto& f : s.data.frames)
        if (f.name == name) return &f;
    return nullptr;
}

}  // namespace agtest
