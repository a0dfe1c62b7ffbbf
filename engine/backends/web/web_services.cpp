#include "engine_web/web_services.h"

#include <cstdio>
#include <vector>

#include "engine/host/audio_output.h"
#include "engine/host/file_store.h"
#include "engine/log.h"
#include "engine/texture_cache.h"

extern "C" {
// web_audio.js
void js_audio_play_music(const char* file, int loop, float gain);
void js_audio_pause_music();
void js_audio_resume_music();
void js_audio_stop_music();
int js_audio_music_playing();
int js_audio_play_effect(const char* file, uint32_t id, float gain);
void js_audio_stop_effect(uint32_t id);
void js_audio_stop_all_effects();
void js_audio_preload(const char* file);
void js_audio_unload(const char* file);
void js_store_sync();
}

namespace engine {
namespace web {

namespace {

class WebAudio : public AudioBackend {
public:
    void playMusic(const std::string& file, bool loop) override {
        js_audio_play_music(assetPath(file).c_str(), loop ? 1 : 0, AudioOutput::kMusicGain);
    }
    void pauseMusic() override { js_audio_pause_music(); }
    void resumeMusic() override { js_audio_resume_music(); }
    void stopMusic() override { js_audio_stop_music(); }
    bool isMusicPlaying() const override { return js_audio_music_playing() != 0; }
    uint32_t playEffect(const std::string& file, float gain) override {
        if (++lastId_ == 0) ++lastId_;
        const float level = gain * AudioOutput::kEffectGain;
        return js_audio_play_effect(assetPath(file).c_str(), lastId_, level) ? lastId_ : 0;
    }
    void stopEffect(uint32_t id) override { js_audio_stop_effect(id); }
    void stopAllEffects() override { js_audio_stop_all_effects(); }
    void preloadEffect(const std::string& file) override {
        js_audio_preload(assetPath(file).c_str());
    }
    void unloadEffect(const std::string& file) override {
        js_audio_unload(assetPath(file).c_str());
    }
    void preloadMusic(const std::string& file) override {
        js_audio_preload(assetPath(file).c_str());
    }

private:
    uint32_t lastId_ = 0;
};

// Appends to `into` without clearing it; false means the file could not be opened.
bool readFile(const std::string& path, std::string& into) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        into.append(buffer, n);
    std::fclose(file);
    return true;
}

}  // namespace

std::unique_ptr<AudioBackend> makeAudio() {
    return std::make_unique<WebAudio>();
}

IndexedDbStore::IndexedDbStore(std::string path) : path_(std::move(path)) {}

void IndexedDbStore::load(std::map<std::string, StoredValue>& into) {
    std::string text;
    // `into` is left as it was in this case; once a file has been read, its contents are replaced.
    if (!readFile(path_, text)) return;  // a first visit: an empty store
    StoreParseResult parsed = parseStoreText(text.data(), text.size());
    into = std::move(parsed.values);
    if (parsed.error.empty()) return;
    logWarning("settings in IndexedDB (%s) are damaged: %s; kept %zu values", path_.c_str(),
               parsed.error.c_str(), into.size());
    // Writes the surviving values back, so that the next load does not meet the same damage.
    save(into);
}

// Writes a second file and renames it over the first, so the old settings stay in place until the
// new ones are complete. True covers the file alone: syncStore() reports no result.
bool IndexedDbStore::save(const std::map<std::string, StoredValue>& values) {
    const std::string text = formatStoreText(values);
    const std::string temporary = path_ + ".new";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        logError("settings: cannot write %s", temporary.c_str());
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose() comes first so that it runs even after a short write. It also flushes the buffer,
    // so a write error may show up only there. The rename happens only when both succeeded.
    if (std::fclose(file) != 0 || !written || std::rename(temporary.c_str(), path_.c_str()) != 0) {
        logError("settings: cannot write %s", path_.c_str());
        std::remove(temporary.c_str());
        return false;
    }
    // Reached only after the rename, so a failed save does not trigger a sync.
    syncStore();
    return true;
}

void syncStore() {
    js_store_sync();
}

}  // namespace web
}  // namespace engine
