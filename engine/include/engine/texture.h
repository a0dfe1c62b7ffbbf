// A texture: a picture in GPU memory (when a renderer is present) plus where it came from, so it
// can be loaded again after the GL context is lost. Sizes are in pixels, which are design units.
#pragma once

#include <cstdint>
#include <string>

#include "engine/formats/image.h"
#include "engine/geometry.h"
#include "engine/ref.h"

namespace engine {

class Texture2D;

// The pixel format a texture asks to be uploaded in. Automatic sends opaque pictures as 16-bit
// RGB565 and the rest as RGBA8888; RGBA4444 halves a translucent picture at the cost of 16 levels
// a channel, so it is only for pictures that stay clean in it.
enum class TexturePixelFormat : uint8_t { Automatic, RGBA8888, RGB565, RGBA4444 };

// The layout a picture goes to the GPU in for that choice (a packed picture keeps its own).
PixelLayout chooseLayout(const Image& image, TexturePixelFormat wanted);
// The layout a format names; false for Automatic, which needs the whole picture to tell whether
// it is opaque.
bool explicitLayout(TexturePixelFormat wanted, PixelLayout& layout);

// Told of a texture that dies while it holds a renderer handle, so the renderer can free its GPU
// copy. One renderer at a time installs it (null removes it). The texture is being destroyed: only
// its address may be used, as a key.
using TextureReleaseHook = void (*)(const Texture2D* texture, uint32_t name, void* context);

class Texture2D : public Ref {
public:
    static void setReleaseHook(TextureReleaseHook hook, void* context) {
        releaseHook() = ReleaseHook{hook, context};
    }

    // Takes the pixels of an image; `source` is the file it can be loaded from again.
    static Texture2D* createWithImage(const Image& image, const std::string& source);
    static Texture2D* createWithImage(Image&& image, const std::string& source);
    bool init(const Image& image, const std::string& source);
    // A texture known only by its file and size; its pixels are read when a renderer first
    // uploads it (headless runs never do).
    static Texture2D* createUnloaded(const std::string& source, int width, int height);
    ~Texture2D() override;

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Size getContentSize() const {
        return Size(static_cast<float>(width_), static_cast<float>(height_));
    }
    bool hasPremultipliedAlpha() const { return premultiplied_; }
    const std::string& getSource() const { return source_; }

    // The renderer's handle (0 = not uploaded). Pixels stay on the CPU side until a renderer
    // uploads them and says they may go.
    uint32_t getName() const { return name_.name; }
    void setName(uint32_t name) { name_.name = name; }
    const Image& pixels() const { return pixels_; }
    // For the renderer, which may pack them for upload (engine/image.h) just before they go.
    Image& pixelsForUpload() { return pixels_; }
    void dropPixels();
    // Moves the pixels out, for an upload on another thread that must not touch the texture;
    // putPixelsBack returns them unchanged when that upload does not happen.
    Image takePixels();
    void putPixelsBack(Image&& image) { pixels_ = std::move(image); }
    // Replaces the pixels, as after a reload from the source file.
    void replacePixels(const Image& image);
    void replacePixels(Image&& image);
    // Read by the renderer at the next upload.
    void setPixelFormat(TexturePixelFormat format) { format_ = format; }
    TexturePixelFormat getPixelFormat() const { return format_; }
    // Bumped whenever the pixels change, so the renderer knows to upload again.
    uint32_t generation() const { return generation_; }

private:
    struct ReleaseHook {
        TextureReleaseHook hook = nullptr;
        void* context = nullptr;
    };
    static ReleaseHook& releaseHook() {
        static ReleaseHook installed;
        return installed;
    }
    // Hands a live handle to the hook when the texture is destroyed.
    struct GpuName {
        explicit GpuName(const Texture2D* owner) : texture(owner) {}
        GpuName(const GpuName&) = delete;
        GpuName& operator=(const GpuName&) = delete;
        ~GpuName() {
            const ReleaseHook& h = releaseHook();
            if (name != 0 && h.hook) h.hook(texture, name, h.context);
        }
        const Texture2D* texture;
        uint32_t name = 0;
    };

    Image pixels_;
    std::string source_;
    int width_ = 0, height_ = 0;
    bool premultiplied_ = true;
    TexturePixelFormat format_ = TexturePixelFormat::Automatic;
    GpuName name_{this};
    uint32_t generation_ = 1;
};

}  // namespace engine
