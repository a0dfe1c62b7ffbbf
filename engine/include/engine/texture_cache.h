// Textures by path. An image file (PNG, JPEG, or the game's encrypted container) is decoded once;
// after a lost GL context every texture is loaded again from its file.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/retained.h"
#include "engine/texture.h"

namespace engine {

class TextureCache {
public:
    static TextureCache& getInstance();

    // Relative paths are taken from the asset root, and files are kept by their full path, so
    // two names of one file share a texture. Null, with one log line naming the file and the
    // reason, when it cannot be loaded.
    Texture2D* addImage(const std::string& path);
    // The same, leaving the reason in `error` instead of logging it (for callers that name the
    // file that wanted the picture).
    Texture2D* addImage(const std::string& path, std::string& error);
    // Under a key of the caller's choosing, for pictures that come from memory (embedded particle
    // textures); reload() skips them unless they have a file.
    Texture2D* addImage(const Image& image, const std::string& key);
    // A picture already decoded from the file at `path` (read ahead on another thread): kept
    // under that path with the file as its source, so the renderer may drop its pixels.
    Texture2D* adoptImage(Image&& image, const std::string& path);
    // A file's texture by its name or full path, or a picture from memory by its key.
    Texture2D* getTextureForKey(const std::string& key) const;
    // Reads every texture's file again (the GL context was lost). Returns how many failed.
    int reloadAllTextures();
    // Off: files are only checked and measured when added, and their pixels read when a renderer
    // uploads them. Headless platforms switch decoding off; nothing there draws pixels.
    void setDecodeOnLoad(bool on) { decodeOnLoad_ = on; }
    bool isDecodeOnLoad() const { return decodeOnLoad_; }
    void removeAllTextures();
    // The pixel format the texture of a file (asset name or full path) is uploaded in, for the
    // textures held and those made later; Automatic forgets the choice.
    void setPixelFormat(const std::string& path, TexturePixelFormat format);
    TexturePixelFormat pixelFormatFor(const std::string& path) const;
    // Every choice made, by full path.
    const std::map<std::string, TexturePixelFormat>& pixelFormats() const { return formats_; }
    std::size_t size() const { return textures_.size(); }
    // The keys of every texture held, in order.
    std::vector<std::string> keys() const;

private:
    std::map<std::string, Retained<Texture2D>> textures_;
    bool decodeOnLoad_ = true;
    std::map<std::string, TexturePixelFormat> formats_;  // by full path
    Texture2D* keep(const std::string& key, Texture2D* texture);
};

// Where asset file names are resolved: the folder the game's assets were built into.
void setAssetRoot(const std::string& folder);
const std::string& assetRoot();
// The full path of an asset name ("sounds/btnsnd.mp3"); absolute paths are kept.
std::string assetPath(const std::string& name);

}  // namespace engine
