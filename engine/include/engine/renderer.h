// What the scene graph asks of a renderer while it is visited: sprites, colour rectangles,
// particle quads and self-drawn triangle strips, each with its world transform. The GLES 2
// backend batches them into draw calls; the headless renderer takes the calls and draws nothing,
// so that nodes that do work while drawing (the blade trail shrinks per drawn frame) behave the
// same everywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/blend.h"
#include "engine/geometry.h"

namespace engine {

struct Image;
class Node;
class ParticleSystem;
class Sprite;
class Texture2D;

// A built-in shader program, looked up by key ("ShaderPositionTexture",
// "ShaderPositionTextureColor", "ShaderPositionColor").
struct ProgramKey {
    static constexpr const char* PositionTexture = "ShaderPositionTexture";
    static constexpr const char* PositionTextureColor = "ShaderPositionTextureColor";
    static constexpr const char* PositionColor = "ShaderPositionColor";
};

// A triangle strip drawn by a node itself (the blade trail): positions in node space and one
// texture coordinate per vertex, two floats each, tightly packed.
struct TriangleStrip {
    const char* program = ProgramKey::PositionTexture;
    Texture2D* texture = nullptr;
    BlendFunc blend;
    const Vec2* positions = nullptr;
    const Vec2* texCoords = nullptr;
    std::size_t vertexCount = 0;
};

class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void beginFrame() {}
    virtual void endFrame() {}
    virtual void drawSprite(const Sprite& sprite, const AffineTransform& transform) = 0;
    virtual void drawColorRect(const Size& size, const Color4B& color, uint8_t opacity,
                               const AffineTransform& transform) = 0;
    virtual void drawParticles(const ParticleSystem& system, const AffineTransform& transform) = 0;
    virtual void drawTriangleStrip(const TriangleStrip& strip,
                                   const AffineTransform& transform) = 0;
    // Drawing between these is cut to a rectangle of design units (a scroll view's window).
    virtual void pushClip(const Rect& designRect) {}
    virtual void popClip() {}
    // A page turn: `page` curled away over `behind` (curl 0 = lying flat over it, 1 = turned off
    // the screen). Renderers with render targets draw the page as a curled sheet; the default
    // (headless) visits `behind`, then `page`, so both scenes are drawn every frame anywhere.
    virtual void drawPageTurn(Node& behind, Node& page, float curl,
                              const AffineTransform& transform);
    // Draw calls issued in the last finished frame.
    virtual std::size_t drawCalls() const { return 0; }
    // The size in pixels of what frames are drawn into (a window's drawable); the design area is
    // stretched over all of it. Hosts call it at start and whenever it changes.
    virtual void setTargetSize(int width, int height) {}
    // The pixels of the last frame drawn, top row first; false when the renderer draws none.
    virtual bool readPixels(Image& out) { return false; }
    // A texture that will be drawn soon: a renderer that can reads and uploads it off the main
    // thread now, so its first draw does not wait for the file. Only a hint; drawing works without.
    virtual void prepareTexture(Texture2D* texture) {}
    // A texture the coming screens will not draw: a renderer that keeps a copy of it (on the GPU,
    // or, with a software driver, in the process) gives that copy up, and reads the texture from
    // its file again when it is drawn next. Pictures made in memory keep their pixels, so they
    // are uploaded again from those. Only a hint.
    virtual void releaseTexture(Texture2D* texture) {}
    // The window and its context are gone (another program destroyed the window): every GPU
    // object is forgotten without a call into the driver, which has nothing left to draw to.
    // Nothing is drawn after this; the textures keep their files for a renderer made later.
    virtual void abandonContext() {}
};

// A GL context on the renderer's upload thread that shares objects with the renderer's context,
// made by the host (it knows the platform: EGL on the desktop and on Android).
class UploadContext {
public:
    virtual ~UploadContext() = default;
    // Both are called on the upload thread: once before its first upload, once after its last.
    virtual bool makeCurrent() = 0;
    virtual void release() = 0;
};

// Draws nothing; counts what it was asked to draw.
class NullRenderer : public Renderer {
public:
    void beginFrame() override { items_ = 0; }
    void drawSprite(const Sprite&, const AffineTransform&) override { ++items_; }
    void drawColorRect(const Size&, const Color4B&, uint8_t, const AffineTransform&) override {
        ++items_;
    }
    void drawParticles(const ParticleSystem&, const AffineTransform&) override { ++items_; }
    void drawTriangleStrip(const TriangleStrip&, const AffineTransform&) override { ++items_; }
    std::size_t itemsDrawn() const { return items_; }

private:
    std::size_t items_ = 0;
};

}  // namespace engine
