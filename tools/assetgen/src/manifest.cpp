/*
 * Turns the manifest text into a flat list of entries, one per asset name. loadManifest reads the
 * whole file and passes it to parseManifest, which cuts comments, splits each line at whitespace
 * and repeats an asset line for each number of its range. Errors return false with a message.
 * Results are appended as parsing goes, so after a failure the output still holds what came before
 * the bad line.
 */
#include "manifest.h"

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace ag {

std::string Entry::str(const std::string& key, const std::string& def) const {
    auto it = params.find(key);
    return it == params.end() ? def : it->second;
}

// The default covers only a missing key: a value that is not a number gives 0, and "3x" gives 3.
float Entry::num(const std::string& key, float def) const {
    auto it = params.find(key);
    return it == params.end() ? def : std::strtof(it->second.c_str(), nullptr);
}

std::string expandPattern(const std::string& pattern, int n) {
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        // Only the exact pair %d is replaced; %02d is copied as it stands.
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 'd') {
            out += std::to_string(n);
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

// Both ends are inclusive. "1..73/3" gives a = 1, b = 73 and step = 3, so the caller's loop runs
// 1, 4, 7 and so on up to 73 itself.
static bool parseRange(const std::string& s, int& a, int& b, int& step) {
    // "1..73/3" or "0..9" or "-".
    if (s == "-") {
        a = b = 0;
        step = 1;
        return true;
    }
    size_t dots = s.find("..");
    if (dots == std::string::npos) return false;
    size_t slash = s.find('/', dots);
    char* end = nullptr;
    a = int(std::strtol(s.c_str(), &end, 10));
    // The first number must end right at the dots, so "1x..5" is refused.
    if (end != s.c_str() + dots) return false;
    std::string rest =
        s.substr(dots + 2, slash == std::string::npos ? std::string::npos : slash - dots - 2);
    b = int(std::strtol(rest.c_str(), &end, 10));
    if (*end) return false;
    // atoi turns "/x" into 0, which the check below refuses; a zero step would keep the caller's
    // loop running forever.
    step = slash == std::string::npos ? 1 : std::atoi(s.c_str() + slash + 1);
    return step > 0 && b >= a;
}

bool parseManifest(const std::string& text, const std::string& fileName, Manifest& out,
                   std::string& error) {
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    std::set<std::string> names;
    auto fail = [&](const std::string& why) {
        error = fileName + ":" + std::to_string(lineNo) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream ls(line);
        std::vector<std::string> tok;
        // Whitespace includes the '\r' of Windows line ends, which the binary mode in loadManifest
        // leaves in the text.
        for (std::string t; ls >> t;)
            tok.push_back(t);
        if (tok.empty()) continue;
        if (tok[0] == "sheet") {
            if (tok.size() != 2) return fail("expected: sheet <name>");
            out.sheets.push_back(tok[1]);
            continue;
        }
        if (tok.size() < 4)
            return fail("expected: <kind> <name> <range|-> <recipe> [key=value...]");
        Entry e;
        e.line = lineNo;
        std::string kind = tok[0];
        if (kind.rfind("frame@", 0) == 0) {
            e.kind = Kind::Frame;
            e.sheet = kind.substr(6);
            // Only sheets declared on earlier lines are known here, so the order of lines matters.
            bool known = false;
            for (auto& s : out.sheets)
                known = known || s == e.sheet;
            if (!known) return fail("frame in undeclared sheet \"" + e.sheet + "\"");
        } else if (kind == "image") {
            e.kind = Kind::Image;
        } else if (kind == "particle") {
            e.kind = Kind::Particle;
        } else if (kind == "sound") {
            e.kind = Kind::Sound;
        } else {
            return fail("unknown kind \"" + kind + "\"");
        }
        e.pattern = tok[1];
        e.recipe = tok[3];
        for (size_t i = 4; i < tok.size(); ++i) {
            size_t eq = tok[i].find('=');
            if (eq == std::string::npos || eq == 0) return fail("bad parameter \"" + tok[i] + "\"");
            // The split is at the first '=', so a value may hold more of them. A repeated key
            // keeps its last value.
            e.params[tok[i].substr(0, eq)] = tok[i].substr(eq + 1);
        }
        int a, b, step;
        if (!parseRange(tok[2], a, b, step)) return fail("bad range \"" + tok[2] + "\"");
        bool hasPattern = e.pattern.find("%d") != std::string::npos;
        if (hasPattern != (tok[2] != "-"))
            return fail("a %d pattern needs a range and a range needs a %d pattern");
        if (hasPattern) out.patterns.push_back(e.pattern);
        for (int n = a; n <= b; n += step) {
            Entry x = e;
            x.index = n;
            x.name = expandPattern(e.pattern, n);
            // Frames and files have separate name spaces: a frame may share its name with an
            // image, but not with a frame of another sheet.
            std::string key =
                (x.kind == Kind::Frame ? std::string("frame:") : std::string("file:")) + x.name;
            if (!names.insert(key).second) return fail("\"" + x.name + "\" listed twice");
            out.entries.push_back(std::move(x));
        }
    }
    return true;
}

bool loadManifest(const std::string& path, Manifest& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open the manifest";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return parseManifest(ss.str(), path, out, error);
}

}  // namespace ag
