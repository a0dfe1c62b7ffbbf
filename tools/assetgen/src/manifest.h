// The list of every asset the game asks for by name: which kind it is (a frame in one of the six
// sheets, a picture file, a particle file or a sound) and the recipe that makes it. The generator
// and its tests read the same file.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace ag {

enum class Kind { Frame, Image, Particle, Sound };

struct Entry {
    Kind kind = Kind::Image;
    std::string sheet;    // frames only: "ktfruits" (the sheet file is "ktfruits.plist")
    std::string name;     // the name the game uses, pattern already applied
    std::string pattern;  // as written in the manifest ("ktbomb%d.png")
    int index = 0;        // the number put into the pattern (0 without a range)
    std::string recipe;
    std::map<std::string, std::string> params;
    int line = 0;

    std::string str(const std::string& key, const std::string& def = "") const;
    float num(const std::string& key, float def = 0) const;
};

struct Manifest {
    std::vector<std::string> sheets;    // in declaration order
    std::vector<Entry> entries;         // in file order
    std::vector<std::string> patterns;  // every pattern with a range, as written
};

// Applies a printf-style pattern with one %d (or none) literally: "yellow00%d.png" with 10
// gives "yellow0010.png".
std::string expandPattern(const std::string& pattern, int n);

bool parseManifest(const std::string& text, const std::string& fileName, Manifest& out,
                   std::string& error);
bool loadManifest(const std::string& path, Manifest& out, std::string& error);

}  // namespace ag
