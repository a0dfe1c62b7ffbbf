// Reads the pictures the game needs for its first frame on worker threads while the window and
// the GL driver start, which take about as long: the sprite sheets (property list, frames and
// texture) and a few loose pictures. Decoding them one after another on the main thread would
// more than double the wait for the first frame.
#pragma once

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/formats/image.h"
#include "engine/formats/sprite_sheet_data.h"
#include "engine/texture.h"

namespace engine {
class Texture2D;
}

namespace desktop {

class ReadAhead {
public:
    ReadAhead() = default;
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Starts reading sheet property lists and pictures (asset names) on at most `threads` worker
    // threads, in the order given. The texture key must be set already. Only plain data is touched
    // there; the engine's objects stay on the main thread. The pictures are packed there too, in
    // the pixel format the texture cache has for their files (engine/texture_cache.h), so a sheet
    // uploaded in 16 bits never holds 32 a texel.
    void start(const std::vector<std::string>& sheets, const std::vector<std::string>& pictures,
               unsigned threads);
    // Waits for the workers, then gives each picture to the texture cache under the name the game
    // will ask for, and each sheet's frames to the sprite-frame cache. Whatever failed is left to
    // the game's own loading, which reports it. Returns the textures handed over, in the order
    // they were asked for.
    std::vector<engine::Texture2D*> finish();

    // How many worker threads suit this machine: one core stays with the main thread.
    static unsigned threadsForThisMachine();

private:
    struct Job {
        std::string name;  // the asset name
        bool sheet = false;
        engine::SheetData data;
        engine::Image image;
        std::string texturePath;  // the picture's file
        bool ok = false;
    };
    void work();

    std::vector<Job> jobs_;
    std::map<std::string, engine::TexturePixelFormat> formats_;
    std::atomic<size_t> next_{0};
    std::vector<std::thread> workers_;
};

}  // namespace desktop
