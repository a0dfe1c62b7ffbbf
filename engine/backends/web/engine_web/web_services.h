// The browser's sound and settings store.
//
// Sound: Web Audio. Every file is read from the preloaded asset package and decoded once by the
// browser (decodeAudioData plays the game's MP3s); music loops on one source and resumes from
// where it was paused; effects are known by ids. A file missing from the package or one the
// browser cannot decode is logged once and then ignored. Browsers start audio only after a user
// gesture: the page resumes the audio context on the first touch or click.
//
// Store: the desktop's store file format in a folder the page mounts on IndexedDB (IDBFS) before
// the game starts; every flush writes the file and syncs the folder to IndexedDB, and the page
// syncs again when it is hidden, so progress survives a reload and a browser restart.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/audio.h"
#include "engine/key_value_store.h"

namespace engine {
namespace web {

// The folder the page mounts on IndexedDB (hosts/web/pre.js mounts it and loads it).
constexpr const char* kStoreFolder = "/juicestorm";

std::unique_ptr<AudioBackend> makeAudio();

class IndexedDbStore : public KeyValueBackend {
public:
    explicit IndexedDbStore(std::string path = std::string(kStoreFolder) + "/settings.store");
    // Reads the file the page loaded from IndexedDB; a damaged one is reported once, what could
    // be read is kept and written back.
    void load(std::map<std::string, StoredValue>& into) override;
    // Writes the file (a temporary file renamed over it) and starts syncing it to IndexedDB.
    bool save(const std::map<std::string, StoredValue>& values) override;
    const char* describe() const override { return path_.c_str(); }

private:
    std::string path_;
};

// Starts writing the store's folder to IndexedDB (one sync at a time; a request during a sync
// runs once it ends).
void syncStore();

}  // namespace web
}  // namespace engine
