// The GLES 2 renderer: draws what the scene graph hands it in one code path for the desktop
// window, the offscreen context and Android.
//
// What it supports:
//  - sprites, particle quads and colour rectangles, batched: consecutive quads in draw order that
//    share texture, program and blend function go out in one draw call through a dynamic vertex
//    buffer and a static index buffer;
//  - self-drawn triangle strips (the blade trail) with any program of the registry;
//  - clipping to design rectangles (scroll views), the exact-fit viewport;
//  - render targets for transitions: the page turn curls a picture of a scene over a grid mesh;
//  - textures uploaded on first use (CPU pixels of file-backed textures are then dropped and read
//    from the file again when needed), or ahead of use on an upload thread the host gives a shared
//    context to; freed when the texture dies;
//  - the lost-context path: invalidate the state cache, compile the programs again, remake the
//    buffers, reload textures and apply the default GL state.
// Needs a current GLES 2 (or later) context for every call from init() on.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/formats/image.h"
#include "engine/quad.h"
#include "engine/renderer.h"
#include "engine/texture.h"
#include "engine_gles2/background_uploads.h"
#include "engine_gles2/gl_state.h"
#include "engine_gles2/programs.h"
#include "engine_gles2/render_target.h"
#include "engine_gles2/texture_format.h"

namespace engine {
namespace gles2 {

class GlesRenderer : public Renderer {
public:
    // Quads one vertex upload (and so one draw call) can hold: 16-bit indices reach 65536 vertices.
    static constexpr std::size_t kMaxQuadsPerBatch = 16384;

    GlesRenderer();
    ~GlesRenderer() override;
    GlesRenderer(const GlesRenderer&) = delete;
    GlesRenderer& operator=(const GlesRenderer&) = delete;

    // Compiles the programs and makes the buffers in the current context. False, with a log line,
    // when that fails; the renderer then draws nothing.
    bool init();
    bool isReady() const { return ready_; }

    // The framebuffer frames are drawn into (0 = the window's) and its size in pixels. The design
    // area is stretched over all of it (exact fit).
    void setFramebuffer(GLuint framebuffer, int width, int height);
    int framebufferWidth() const { return base_.width; }
    int framebufferHeight() const { return base_.height; }
    void setClearColor(const Color4F& color) { clear_ = color; }

    // --- Renderer ---
    void beginFrame() override;
    void endFrame() override;
    void drawSprite(const Sprite& sprite, const AffineTransform& transform) override;
    void drawColorRect(const Size& size, const Color4B& color, uint8_t opacity,
                       const AffineTransform& transform) override;
    void drawParticles(const ParticleSystem& system, const AffineTransform& transform) override;
    void drawTriangleStrip(const TriangleStrip& strip, const AffineTransform& transform) override;
    void pushClip(const Rect& designRect) override;
    void popClip() override;
    void drawPageTurn(Node& behind, Node& page, float curl,
                      const AffineTransform& transform) override;
    std::size_t drawCalls() const override { return lastDrawCalls_; }
    void setTargetSize(int width, int height) override {
        setFramebuffer(base_.framebuffer, width, height);
    }
    // Draw calls issued so far in the frame under way.
    std::size_t drawCallsThisFrame() const { return drawCalls_; }

    // --- custom drawing ---
    // Code that issues GL calls of its own sends the pending quads first, sets state only through
    // state(), and counts its draw calls with countDrawCall().
    void flush();
    GlStateCache& state() { return state_; }
    ProgramRegistry& programs() { return programs_; }
    // Binds the program, loads its projection and returns it; null (logged once) for an unknown
    // key.
    Program* useProgram(const std::string& key);
    // The texture's GL name, uploading it first when needed; 0 when it has no pixels to upload.
    GLuint textureName(Texture2D* texture) {
        // Runs of sprites share a texture: the last one looked up is answered here, inline.
        if (texture && texture == lastTexture_ && texture->getName() == lastUpload_.name &&
            texture->generation() == lastUpload_.generation) {
            return lastUpload_.name;
        }
        return lookUpTexture(texture);
    }
    void countDrawCall() { ++drawCalls_; }

    // The format and texel bytes the texture went up in; false when it is not on the GPU.
    bool uploadedAs(const Texture2D* texture, PixelLayout& format, std::size_t& bytes) const;
    // Texel bytes of every texture on the GPU.
    std::size_t uploadedTexelBytes() const;
    // GL texture names the renderer holds for its textures.
    std::size_t liveTextureNames() const;
    // How many times the renderer made Mesa's software driver let go of what finished drawing
    // used (once after every frame in which a texture or the page turn's picture was deleted).
    uint64_t driverRetirements() const { return driverRetirements_; }
    // Whether the page turn's picture of its page is held (from its first frame to the first
    // frame without one).
    bool holdsPageTurnPicture() const { return pageTarget_.valid(); }

    // --- uploads ahead of use ---
    // Uploads ahead go through a thread with this context, which shares objects with the
    // renderer's; they begin once a frame has been drawn. A texture handed to uploadAhead() is
    // drawn from its upload once that ends; drawn before, it waits for the upload under way or is
    // uploaded at once if still queued.
    void startBackgroundUploads(std::unique_ptr<SharedContext> context);
    // False when there is no upload thread, the texture is on the GPU already, or it has neither
    // pixels nor a file to read them from. A texture with a file and no pixels is read there too.
    bool uploadAhead(Texture2D* texture);
    void prepareTexture(Texture2D* texture) override { uploadAhead(texture); }
    // Deletes the texture's GL copy, after the quads queued with it are drawn; its next draw
    // uploads it again, from its file (or the pixels it keeps). One still on the upload thread is
    // taken back first. Nothing happens to a texture that could not be uploaded again.
    void releaseTexture(Texture2D* texture) override;
    // Textures handed over whose uploads the renderer has not adopted yet.
    std::size_t uploadsAheadPending() const { return pendingAhead_.size(); }

    // --- a lost GL context, in the order the host calls them once a new context is current ---
    // Forgets every piece of GL state the cache remembers.
    void invalidateStateCache();
    // Compiles every program again; the old names died with the old context.
    bool reloadDefaultPrograms();
    // Makes the vertex, index and render-target objects again and forgets every texture handle of
    // the old context, so each texture is uploaded again when it is next drawn.
    bool initPrimitives();
    // The state frames start from (blending, no depth, unit 0, packing).
    void applyDefaultGLState();
    // All of the above plus TextureCache::reloadAllTextures(), for hosts that need nothing between.
    bool recoverLostContext();
    // The context went with its window: forgets every texture, buffer and program without a GL
    // call, and draws nothing more.
    void abandonContext() override;

    // Sprites of opaque pictures (those uploaded without alpha) drawn at full opacity with an
    // "over" blend replace what is under them exactly, so they are drawn with blending off: the
    // same pixels for less work a pixel. On by default; tests and benchmarks turn it off to
    // compare. The environment variable JUICESTORM_BLEND_ALL=1 turns it off at init().
    void setOpaqueWithoutBlending(bool on) { opaqueWithoutBlending_ = on; }
    bool opaqueWithoutBlending() const { return opaqueWithoutBlending_; }

    // Big sprites of pictures with alpha are drawn as a stack of bands, each cut to the columns
    // of its rows that hold anything: the texels left out are wholly transparent, so the picture
    // is the same and fewer pixels are filled. On by default; JUICESTORM_FULL_QUADS=1 turns it
    // off at init().
    void setTrimTransparentEdges(bool on) { trimTransparentEdges_ = on; }
    // A sprite of a picture whose texels are all the same (a dimming backdrop) is drawn as a
    // rectangle of that colour times the sprite's: the same pixels without sampling a texture,
    // which the software driver does several times faster. On by default;
    // JUICESTORM_SAMPLE_ALL=1 turns it off at init().
    void setUniformPicturesAsColour(bool on) { uniformPicturesAsColour_ = on; }
    // A quad whose four vertex colours are white and opaque (an untinted sprite at full opacity,
    // the flat part of a page turn) is drawn with the program that only samples its texture: the
    // texel times 1 is the texel, and the software driver fills about an eighth faster without
    // the multiply. On by default; JUICESTORM_MULTIPLY_ALL=1 turns it off at init().
    void setUntintedWithoutMultiply(bool on) { untintedWithoutMultiply_ = on; }
    // The flat part of a page turn's page maps each texel of its picture onto the pixel it was
    // drawn from, so nearest sampling reads the texel the bilinear filter would (to a level of
    // rounding) for less work a pixel. On by default; JUICESTORM_FILTER_ALL=1 turns it off at
    // init().
    void setFlatPageNearest(bool on) { flatPageNearest_ = on; }
    // The area of the quads the last frame drew, in design units squared (what the driver fills,
    // scaled from the framebuffer's pixels to the design's).
    double filledArea() const { return lastFilledArea_; }
    // The part of it drawn with blending off.
    double unblendedArea() const { return lastUnblendedArea_; }

    // The framebuffer's pixels as drawn in the last frame (top row first).
    bool readPixels(Image& out) override;

private:
    struct Target {
        GLuint framebuffer = 0;
        int width = 0, height = 0;  // of the area drawn into
        int x = 0, y = 0;           // where that area starts in the framebuffer
    };
    struct Batch {
        GLuint texture;
        Program* program;
        BlendFunc blend;
        uint32_t firstQuad;
        uint32_t quadCount;
        bool opaque;           // drawn with blending off
        bool nearest = false;  // its texture sampled nearest, for this batch only
    };
    struct Upload {
        GLuint name = 0;
        uint32_t generation = 0;
        PixelLayout format = PixelLayout::RGBA8888;
        std::size_t bytes = 0;               // texels as uploaded
        std::shared_ptr<Coverage> coverage;  // of a picture with alpha
    };
    static std::size_t texelBytes(int width, int height, PixelLayout format);

    // Quads joining the batch before them when it has the same texture, program and blend (an
    // opaque batch then turns blended, unless `separate` asks for a batch of their own when the
    // two differ in blending).
    Quad* reserveQuads(GLuint texture, Program* program, const BlendFunc& blend, std::size_t count,
                       bool opaque = false, bool separate = false);
    // The textured program that draws the quad: the one without the colour multiply when its
    // vertex colours would change nothing.
    Program* programFor(const Quad& q) const;
    // A sprite of a picture of one texel value, as a colour rectangle.
    void drawUniformSprite(const Sprite& sprite, const AffineTransform& transform,
                           const uint8_t texel[4]);
    // Whether a quad of the texture looked up last, drawn with this blend, covers what is under it
    // exactly as if it were drawn with blending off.
    bool replacesWhatIsUnder(const BlendFunc& blend, const Quad& quad) const;
    // Draws the quad of the texture looked up last as trimmed bands; false (nothing drawn) when
    // that does not apply or would not pay.
    bool drawTrimmed(GLuint name, const BlendFunc& blend, const Quad& quad);
    // Draws the quads waiting, but none of the pixels in `hidden` (of the target drawn into, with
    // no clip): what an opaque picture drawn next covers wholly.
    void flushOutside(const PixelRect* hidden);
    void bindTarget(const Target& target);
    void loadProjection(Program& program);
    void applyClip();
    bool makeBuffers();
    // Texture residency, in texture_residency.cpp: what is on the GPU, uploads, releases and the
    // adoption of uploads made ahead.
    GLuint lookUpTexture(Texture2D* texture);
    GLuint upload(Texture2D* texture, Upload* known);
    GLuint uploadFromFile(Texture2D* texture, Upload* known, PixelLayout layout);
    void adoptUpload(BackgroundUploads::Outcome&& outcome);
    void adoptFinishedUploads();
    void stopBackgroundUploads(bool contextAlive);
    void drawCurledPage(GLuint texture, float curl);
    static void textureDied(const Texture2D* texture, uint32_t name, void* self);

    GlStateCache state_;
    ProgramRegistry programs_;
    Program* texturedColor_ = nullptr;  // sprites and particles
    Program* textured_ = nullptr;       // sprites whose vertex colours are all white and opaque
    Program* color_ = nullptr;          // colour rectangles
    bool ready_ = false;
    bool opaqueWithoutBlending_ = true;
    bool trimTransparentEdges_ = true;
    bool uniformPicturesAsColour_ = true;
    bool untintedWithoutMultiply_ = true;
    bool flatPageNearest_ = true;
    double filledArea_ = 0, lastFilledArea_ = 0;
    double unblendedArea_ = 0, lastUnblendedArea_ = 0;

    // The quads go to a small ring of vertex buffers whose storage is kept from frame to frame:
    // specifying a buffer anew every flush had the driver free and allocate its storage each
    // time, and overwriting the one buffer a draw still reads would wait for that draw. Each
    // buffer grows to the largest flush it has had.
    static constexpr std::size_t kQuadBuffers = 4;
    struct VertexBuffer {
        GLuint name = 0;
        std::size_t bytes = 0;
    };
    void sendToBuffer(VertexBuffer& buffer, const void* data, std::size_t bytes);
    VertexBuffer quadBuffers_[kQuadBuffers];
    std::size_t nextQuadBuffer_ = 0;
    GLuint indexBuffer_ = 0;
    // Quads waiting for the next flush (the first quadCount_); every one is written in full
    // before it is sent.
    std::vector<Quad> quads_;
    std::size_t quadCount_ = 0;
    std::vector<Batch> batches_;
    std::vector<float> stripVertices_;

    Target base_;
    int framebufferWidth_ = 0,
        framebufferHeight_ = 0;     // base_ covers all of it or, letterboxed, its middle
    std::vector<Target> targets_;   // render targets being drawn into, innermost last
    std::vector<PixelRect> clips_;  // of the innermost target
    std::vector<std::vector<PixelRect>> savedClips_;
    RenderTarget pageTarget_;
    bool pageTurnDrawn_ = false;  // this frame
    // Mesa's llvmpipe, which keeps what it drew in the process until it reuses a batch's slot.
    void retireDriverWork();
    bool llvmpipe_ = false;
    bool retireAfterFrame_ = false;
    uint64_t driverRetirements_ = 0;  // a texture or the page's picture was deleted
    Size design_;
    float projection_[16] = {};
    uint64_t projectionSerial_ = 1;
    Color4F clear_{0, 0, 0, 1};

    // Texture residency (texture_residency.cpp).
    std::unordered_map<const Texture2D*, Upload> uploads_;
    std::unique_ptr<BackgroundUploads> background_;
    std::unordered_set<const Texture2D*> pendingAhead_;
    const Texture2D* lastTexture_ = nullptr;  // the last lookup, since runs of sprites share one
    Upload lastUpload_;

    std::size_t drawCalls_ = 0;
    std::size_t lastDrawCalls_ = 0;
};

}  // namespace gles2
}  // namespace engine
