#include "engine/texture_cache.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/formats/image.h"
#include "engine/formats/read_file.h"
#include "engine/log.h"
#include "engine/texture_container.h"

namespace engine {
namespace {
std::string& root() {
    static std::string r;
    return r;
}
}  // namespace

// Keeps the rule that the root is empty or ends in a slash: "assets" becomes "assets/". assetPath
// needs this to join names and to stop "assets2/a.png" from matching the root.
void setAssetRoot(const std::string& folder) {
    root() = folder;
    if (!root().empty() && root().back() != '/') root() += '/';
}

const std::string& assetRoot() {
    return root();
}

// With the root "data/", "a.png" gives "data/a.png", and passing that result in again returns it
// unchanged. Empty names and absolute paths also come back as they are.
std::string assetPath(const std::string& name) {
    if (name.empty() || name[0] == '/') return name;
    // Names resolved next to an asset (a sheet's texture) already carry the root.
    if (!root().empty() && name.compare(0, root().size(), root()) == 0) return name;
    return root() + name;
}

namespace {

uint32_t bigEndian(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
uint32_t littleEndian(const unsigned char* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// The size of a picture from its header alone, for the formats whose header says it (the texture
// container and PNG). False with no error for other formats: the caller decodes them.
bool probeSize(const std::string& path, int& width, int& height, std::string& error) {
    unsigned char head[32] = {};
    const int fd = openRegularFile(path, FileKind::Picture, nullptr, error);
    if (fd < 0) return false;
    ssize_t got = 0;
    do {
        got = read(fd, head, sizeof head);
    } while (got < 0 && errno == EINTR);
    close(fd);
    // A failed read counts as zero bytes, so it ends in the plain false below and sets no error
    // here.
    const std::size_t n = got > 0 ? std::size_t(got) : 0;
    uint32_t w = 0, h = 0;
    if (n >= 32 && std::memcmp(head, kTextureContainerMagic, 4) == 0) {
        if ((head[4] | (head[5] << 8)) != kTextureContainerVersion) {
            error = path + ": a texture container of another version";
            return false;
        }
        w = littleEndian(head + 8);
        h = littleEndian(head + 12);
    } else if (n >= 24 && std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) == 0 &&
               std::memcmp(head + 12, "IHDR", 4) == 0) {
        // The PNG signature takes 8 bytes, the chunk length 4 and the name IHDR 4, so the width
        // starts at byte 16. Bytes 00 00 02 00 read as 512.
        w = bigEndian(head + 16);
        h = bigEndian(head + 20);
    } else {
        return false;
    }
    if (w == 0 || h == 0 || w > 16384 || h > 16384) {
        error = path + ": the picture's size " + std::to_string(w) + "x" + std::to_string(h) +
                " is not usable";
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

}  // namespace

TextureCache& TextureCache::getInstance() {
    static TextureCache instance;
    return instance;
}

Texture2D* TextureCache::addImage(const std::string& path) {
    std::string error;
    Texture2D* texture = addImage(path, error);
    if (!texture) logError("%s", error.c_str());
    return texture;
}

Texture2D* TextureCache::addImage(const std::string& path, std::string& error) {
    // By full path, so an asset name and the path a particle file resolves meet in one texture.
    const std::string full = assetPath(path);
    auto it = textures_.find(full);
    if (it != textures_.end()) return it->second.get();
    Image image;
    // After probeSize, a non-empty error is what tells a real failure from a format it cannot
    // size, so a stale message from the caller must be gone first.
    error.clear();
    if (!decodeOnLoad_) {
        int w = 0, h = 0;
        if (probeSize(full, w, h, error)) {
            return keep(full, Texture2D::createUnloaded(full, w, h));
        }
        if (!error.empty()) return nullptr;
    }
    if (!loadImageFile(full, image, error)) return nullptr;
    Texture2D* texture = Texture2D::createWithImage(std::move(image), full);
    if (!texture) {
        error = full + ": the picture is empty";
        return nullptr;
    }
    return keep(full, texture);
}

// The key is used as given, without assetPath, and no remembered pixel format is applied. If the
// key is already taken, the new image is ignored.
Texture2D* TextureCache::addImage(const Image& image, const std::string& key) {
    auto it = textures_.find(key);
    if (it != textures_.end()) return it->second.get();
    Texture2D* texture = Texture2D::createWithImage(image, "");
    if (!texture) return nullptr;
    textures_[key] = texture;
    return texture;
}

Texture2D* TextureCache::adoptImage(Image&& image, const std::string& path) {
    const std::string full = assetPath(path);
    auto it = textures_.find(full);
    if (it != textures_.end()) return it->second.get();
    // image is moved from only here, so a caller whose path was already cached still has its
    // pixels.
    return keep(full, Texture2D::createWithImage(std::move(image), full));
}

Texture2D* TextureCache::keep(const std::string& key, Texture2D* texture) {
    // Lets callers pass a creation result straight in; a null is never stored.
    if (!texture) return nullptr;
    auto format = formats_.find(key);
    if (format != formats_.end()) texture->setPixelFormat(format->second);
    textures_[key] = texture;
    return texture;
}

// Works before or after the picture is loaded: the choice is remembered for keep and also applied
// to a texture already in the map. Automatic forgets the remembered choice.
void TextureCache::setPixelFormat(const std::string& path, TexturePixelFormat format) {
    const std::string full = assetPath(path);
    if (format == TexturePixelFormat::Automatic) {
        formats_.erase(full);
    } else {
        formats_[full] = format;
    }
    auto it = textures_.find(full);
    if (it != textures_.end()) it->second->setPixelFormat(format);
}

TexturePixelFormat TextureCache::pixelFormatFor(const std::string& path) const {
    auto it = formats_.find(assetPath(path));
    return it == formats_.end() ? TexturePixelFormat::Automatic : it->second;
}

std::vector<std::string> TextureCache::keys() const {
    std::vector<std::string> out;
    out.reserve(textures_.size());
    for (const auto& entry : textures_)
        out.push_back(entry.first);
    return out;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto it = textures_.find(key);
    // Tries the key as given first, for pictures stored from memory, and then as an asset name.
    if (it == textures_.end()) it = textures_.find(assetPath(key));
    return it == textures_.end() ? nullptr : it->second.get();
}

// Goes on after a failure and returns how many files could not be read. With decodeOnLoad_ off
// nothing is read here, so the result is 0.
int TextureCache::reloadAllTextures() {
    int failed = 0;
    for (auto& entry : textures_) {
        Texture2D* texture = entry.second.get();
        texture->setName(0);
        if (texture->getSource().empty()) {
            // Pictures from memory keep their pixels on the CPU side; nothing to read again.
            continue;
        }
        if (!decodeOnLoad_) {
            // Read again when the renderer next uploads it.
            texture->dropPixels();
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

void TextureCache::removeAllTextures() {
    // formats_ is kept, so a picture loaded again later gets its chosen format back.
    textures_.clear();
}

}  // namespace engine
