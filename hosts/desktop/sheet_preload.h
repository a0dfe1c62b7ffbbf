// Reads the pictures of the first sprite sheets on worker threads while the window and the GL
// driver start, which take about as long; decoding six large sheets one after another would
// otherwise double the wait for the first frame.
#pragma once

#include <string>
#include <thread>
#include <vector>

#include "engine/image.h"
#include "engine/sprite_sheet_data.h"

namespace desktop {

class SheetPreloader {
public:
    SheetPreloader() = default;
    ~SheetPreloader();
    SheetPreloader(const SheetPreloader&) = delete;
    SheetPreloader& operator=(const SheetPreloader&) = delete;

    // Starts decoding the textures of these sheet property lists (asset names), one thread each.
    // The texture key must be set already.
    void start(const std::vector<std::string>& sheets);
    // Waits for the workers, gives each decoded picture to the texture cache under the name its
    // sheet will ask for and the parsed frames to the sprite-frame cache. A sheet that failed is
    // left to the normal loading, which reports it. Returns how many sheets were handed over.
    int finish();

private:
    struct Job {
        std::string sheet;
        std::string texturePath;
        engine::SheetData data;
        engine::Image image;
        bool ok = false;
    };
    std::vector<Job> jobs_;
    std::vector<std::thread> workers_;
};

}  // namespace desktop
