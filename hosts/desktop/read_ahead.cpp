#include "read_ahead.h"

#include <algorithm>

#include "engine/formats/plist.h"
#include "engine/sprite_frame_cache.h"
#include "engine/texture_cache.h"

namespace desktop {

// Covers leaving before finish was called: destroying a std::thread that is still joinable ends
// the program.
ReadAhead::~ReadAhead() {
    for (std::thread& t : workers_) {
        if (t.joinable()) t.join();
    }
}

unsigned ReadAhead::threadsForThisMachine() {
    // Beyond four the threads only slow the driver's start, which runs beside them.
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the count is unknown, which gives one thread, as one
    // or two cores do; four cores give three, and eight give four.
    return std::min(cores > 1 ? cores - 1 : 1u, 4u);
}

void ReadAhead::start(const std::vector<std::string>& sheets,
                      const std::vector<std::string>& pictures, unsigned threads) {
    jobs_.clear();
    formats_ = engine::TextureCache::getInstance().pixelFormats();
    jobs_.reserve(sheets.size() + pictures.size());
    for (const std::string& sheet : sheets) {
        jobs_.emplace_back();
        jobs_.back().name = sheet;
        jobs_.back().sheet = true;
    }
    for (const std::string& picture : pictures) {
        jobs_.emplace_back();
        jobs_.back().name = picture;
    }
    next_ = 0;
    // No more threads than jobs: three jobs with threads at 4 start three, and an empty list
    // starts none. A threads value of 0 counts as 1.
    const size_t count = std::min<size_t>(std::max(threads, 1u), jobs_.size());
    for (size_t i = 0; i < count; ++i)
        workers_.emplace_back([this] { work(); });
}

void ReadAhead::work() {
    for (;;) {
        // The atomic increment gives each index to one worker, so a Job needs no lock. An index
        // past the end is that worker's signal to stop.
        const size_t index = next_.fetch_add(1);
        if (index >= jobs_.size()) return;
        Job& job = jobs_[index];
        std::string error;
        if (job.sheet) {
            const std::string plist = engine::assetPath(job.name);
            engine::PlistValue root;
            if (!engine::loadPlistFile(plist, root, error) ||
                !engine::parseSpriteSheet(root, plist, job.data, error) ||
                !engine::loadImageFile(job.data.texturePath, job.image, error)) {
                // ok stays false, and finish passes over the job.
                continue;
            }
            job.texturePath = job.data.texturePath;
        } else {
            if (!engine::loadImageFile(engine::assetPath(job.name), job.image, error)) continue;
            job.texturePath = engine::assetPath(job.name);
        }
        engine::premultiplyAlpha(job.image);
        // Looked up with find because the map is shared by the workers; operator[] could insert a
        // missing key while another thread reads.
        auto format = formats_.find(job.texturePath);
        engine::packPixels(
            job.image, engine::chooseLayout(job.image, format == formats_.end()
                                                           ? engine::TexturePixelFormat::Automatic
                                                           : format->second));
        job.ok = true;
    }
}

std::vector<engine::Texture2D*> ReadAhead::finish() {
    for (std::thread& t : workers_)
        t.join();
    workers_.clear();
    std::vector<engine::Texture2D*> handed;
    for (Job& job : jobs_) {
        if (!job.ok) continue;
        // Kept with its file as the source: the renderer drops the pixels once uploaded and
        // reads the file again after a lost context.
        engine::Texture2D* texture =
            engine::TextureCache::getInstance().adoptImage(std::move(job.image), job.texturePath);
        if (!texture) continue;
        // Frames are added only once their texture has been adopted.
        if (job.sheet)
            engine::SpriteFrameCache::getInstance().addSpriteFramesWithData(job.name, job.data);
        handed.push_back(texture);
    }
    jobs_.clear();
    return handed;
}

}  // namespace desktop
