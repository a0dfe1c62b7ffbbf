#include "asset_lookup.h"

#include <sys/stat.h>
#include <unistd.h>

namespace desktop {

namespace {

constexpr const char* kMarker = "ktwelcome.plist";

std::string joined(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

}  // namespace

bool isAssetFolder(const std::string& folder) {
    struct stat info {};
    return !folder.empty() && stat(joined(folder, kMarker).c_str(), &info) == 0 &&
           S_ISREG(info.st_mode);
}

AssetLookup findAssets(const std::string& explicitFolder, const std::string& programFolder,
                       const char* xdgDataDirs) {
    AssetLookup lookup;
    std::vector<std::string>& tried = lookup.tried;
    if (!explicitFolder.empty()) {
        tried.push_back(explicitFolder);
        lookup.named = true;
    } else {
        if (!programFolder.empty()) {
            tried.push_back(joined(programFolder, "assets"));
            tried.push_back(joined(programFolder, "../share/games/juicestorm"));
        }
        const std::string dirs =
            xdgDataDirs && *xdgDataDirs ? xdgDataDirs : "/usr/local/share:/usr/share";
        std::size_t start = 0;
        while (start <= dirs.size()) {
            std::size_t end = dirs.find(':', start);
            if (end == std::string::npos) end = dirs.size();
            const std::string dir = dirs.substr(start, end - start);
            if (!dir.empty() && dir[0] == '/') tried.push_back(joined(dir, "games/juicestorm"));
            start = end + 1;
        }
    }
    for (const std::string& folder : tried) {
        if (isAssetFolder(folder)) {
            lookup.folder = folder;
            break;
        }
    }
    return lookup;
}

std::string programFolder() {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "";
    const std::string path(self, static_cast<std::size_t>(n));
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash == 0 ? 1 : slash);
}

std::string assetsNotFoundMessage(const AssetLookup& lookup) {
    if (lookup.named && !lookup.tried.empty())
        return "--assets " + lookup.tried[0] + ": no game assets (" + kMarker + ") there";
    std::string message = std::string("no game assets (") + kMarker + ") in ";
    for (std::size_t i = 0; i < lookup.tried.size(); ++i) {
        if (i > 0) message += i + 1 == lookup.tried.size() ? " or " : ", ";
        message += lookup.tried[i];
    }
    return message + "; --assets DIR names another folder";
}

}  // namespace desktop
