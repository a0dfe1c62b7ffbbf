#include "engine/texture_cache.h"

#include "engine/image.h"
#include "engine/log.h"

namespace engine {
namespace {
std::string& root() {
    static std::string r;
    return r;
}
}  // namespace

void setAssetRoot(const std::string& folder) {
    root() = folder;
    if (!root().empty() && root().back() != '/') root() += '/';
}

const std::string& assetRoot() { return root(); }

std::string assetPath(const std::string& name) {
    if (name.empty() || name[0] == '/') return name;
    // Names resolved next to an asset (a sheet's texture) already carry the root.
    if (!root().empty() && name.compare(0, root().size(), root()) == 0) return name;
    return root() + name;
}

TextureCache& TextureCache::getInstance() {
    static TextureCache instance;
    return instance;
}

Texture2D* TextureCache::addImage(const std::string& path) {
    auto it = textures_.find(path);
    if (it != textures_.end()) return it->second.get();
    Image image;
    std::string error;
    const std::string full = assetPath(path);
    if (!loadImageFile(full, image, error)) {
        logError("%s", error.c_str());
        return nullptr;
    }
    Texture2D* texture = Texture2D::createWithImage(image, full);
    if (!texture) {
        logError("%s: the picture is empty", full.c_str());
        return nullptr;
    }
    textures_[path] = texture;
    return texture;
}

Texture2D* TextureCache::addImage(const Image& image, const std::string& key) {
    auto it = textures_.find(key);
    if (it != textures_.end()) return it->second.get();
    Texture2D* texture = Texture2D::createWithImage(image, "");
    if (!texture) return nullptr;
    textures_[key] = texture;
    return texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto it = textures_.find(key);
    return it == textures_.end() ? nullptr : it->second.get();
}

int TextureCache::reloadAllTextures() {
    int failed = 0;
    for (auto& entry : textures_) {
        Texture2D* texture = entry.second.get();
        texture->setName(0);
        if (texture->getSource().empty()) {
            // Pictures from memory keep their pixels on the CPU side; nothing to read again.
            continue;
        }
        Image image;
        std::string error;
        if (!loadImageFile(texture->getSource(), image, error)) {
            logError("reloading a texture after the GL context was lost: %s", error.c_str());
            ++failed;
            continue;
        }
        texture->replacePixels(image);
    }
    return failed;
}

void TextureCache::removeAllTextures() { textures_.clear(); }

}  // namespace engine
