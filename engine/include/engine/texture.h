// A texture: a picture in GPU memory (when a renderer is present) plus where it came from, so it
// can be loaded again after the GL context is lost. Sizes are in pixels, which are design units.
#pragma once

#include <cstdint>
#include <string>

#include "engine/geometry.h"
#include "engine/image.h"
#include "engine/ref.h"

namespace engine {

class Texture2D : public Ref {
public:
    // Takes the pixels of an image; `source` is the file it can be loaded from again.
    static Texture2D* createWithImage(const Image& image, const std::string& source);
    bool init(const Image& image, const std::string& source);
    ~Texture2D() override;

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Size getContentSize() const { return Size(static_cast<float>(width_), static_cast<float>(height_)); }
    bool hasPremultipliedAlpha() const { return premultiplied_; }
    const std::string& getSource() const { return source_; }

    // The renderer's handle (0 = not uploaded). Pixels stay on the CPU side until a renderer
    // uploads them and says they may go.
    uint32_t getName() const { return name_; }
    void setName(uint32_t name) { name_ = name; }
    const Image& pixels() const { return pixels_; }
    void dropPixels();
    // Replaces the pixels, as after a reload from the source file.
    void replacePixels(const Image& image);
    // Bumped whenever the pixels change, so the renderer knows to upload again.
    uint32_t generation() const { return generation_; }

private:
    Image pixels_;
    std::string source_;
    int width_ = 0, height_ = 0;
    bool premultiplied_ = true;
    uint32_t name_ = 0;
    uint32_t generation_ = 1;
};

}  // namespace engine
