#include "sheet_preload.h"

#include "engine/plist.h"
#include "engine/sprite_frame_cache.h"
#include "engine/sprite_sheet_data.h"
#include "engine/texture_cache.h"

namespace desktop {

SheetPreloader::~SheetPreloader() {
    for (std::thread& t : workers_) {
        if (t.joinable()) t.join();
    }
}

void SheetPreloader::start(const std::vector<std::string>& sheets) {
    jobs_.resize(sheets.size());
    for (size_t i = 0; i < sheets.size(); ++i)
        jobs_[i].sheet = sheets[i];
    for (Job& job : jobs_) {
        // Only plain data is touched here: the engine's objects stay on the main thread.
        workers_.emplace_back([&job] {
            const std::string plist = engine::assetPath(job.sheet);
            engine::PlistValue root;
            std::string error;
            if (!engine::loadPlistFile(plist, root, error) ||
                !engine::parseSpriteSheet(root, plist, job.data, error) ||
                !engine::loadImageFile(job.data.texturePath, job.image, error)) {
                return;
            }
            engine::premultiplyAlpha(job.image);
            job.texturePath = job.data.texturePath;
            job.ok = true;
        });
    }
}

int SheetPreloader::finish() {
    for (std::thread& t : workers_)
        t.join();
    workers_.clear();
    int handed = 0;
    for (Job& job : jobs_) {
        if (!job.ok) continue;
        // Kept with its file as the source: the renderer drops the pixels once uploaded and
        // reads the file again after a lost context.
        if (engine::TextureCache::getInstance().adoptImage(std::move(job.image), job.texturePath))
            ++handed;
        job.image = engine::Image();
    }
    jobs_.clear();
    return handed;
}

}  // namespace desktop
