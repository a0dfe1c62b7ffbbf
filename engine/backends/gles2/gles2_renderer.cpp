#include "engine_gles2/gles2_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "engine/director.h"
#include "engine/glview.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/particle_system.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "engine/texture_cache.h"
#include "page_curl.h"

namespace engine {
namespace gles2 {

namespace {

// With a buffer bound, GL reads its pointer arguments as byte offsets into that buffer; this makes
// such an offset look like a pointer.
const void* byteOffset(std::size_t bytes) {
    return reinterpret_cast<const void*>(bytes);
}

void transformQuad(const Quad& in, const AffineTransform& t, Quad& out) {
    out = in;
    for (QuadVertex* v : {&out.bl, &out.br, &out.tl, &out.tr}) {
        // Both coordinates are copied first, because the second row of the matrix needs the x from
        // before the move.
        const float x = v->x, y = v->y;
        v->x = t.a * x + t.c * y + t.tx;
        v->y = t.b * x + t.d * y + t.ty;
    }
}

// Of the parallelogram a quad is: the two triangles' areas.
double quadArea(const Quad& q) {
    const double ax = q.br.x - q.bl.x, ay = q.br.y - q.bl.y, bx = q.tl.x - q.bl.x,
                 by = q.tl.y - q.bl.y, cx = q.tr.x - q.bl.x, cy = q.tr.y - q.bl.y;
    return 0.5 * (std::fabs(ax * cy - ay * cx) + std::fabs(cx * by - cy * bx));
}

// Only big quads pay for the bands; each band then still covers a good many pixels.
constexpr double kLeastTrimmedArea = 128.0 * 128.0;
// The least pixels an opaque middle must hide before the quads under it are drawn around it
// (each of their batches then costs up to four draw calls).
constexpr double kLeastHiddenPixels = 256.0 * 256.0;

bool sameColor(const QuadVertex& a, const QuadVertex& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

}  // namespace

// The hook tells the renderer when a texture dies, so that its GL copy can be deleted; the
// destructor takes the hook away before `this` becomes invalid.
GlesRenderer::GlesRenderer() {
    Texture2D::setReleaseHook(&GlesRenderer::textureDied, this);
}

GlesRenderer::~GlesRenderer() {
    // Finished uploads are adopted, so that they are deleted with the others below.
    stopBackgroundUploads(true);
    Texture2D::setReleaseHook(nullptr, nullptr);
    // The context may be gone already (a host tearing down); deleting into no context is harmless.
    if (!ready_) return;
    // Textures that outlive the renderer are uploaded again by the next one.
    for (auto& entry : uploads_) {
        glDeleteTextures(1, &entry.second.name);
        // The map's keys are const because the release hook hands over const pointers. The name is
        // cleared so that a surviving texture does not carry a deleted one.
        const_cast<Texture2D*>(entry.first)->setName(0);
    }
    uploads_.clear();
    pageTarget_.destroy(state_);
    glDeleteBuffers(1, &indexBuffer_);
    for (VertexBuffer& buffer : quadBuffers_)
        glDeleteBuffers(1, &buffer.name);
    programs_.destroy();
}

bool GlesRenderer::init() {
    ready_ = false;
    state_.invalidate();
    if (!programs_.loadBuiltIns()) return false;
    if (!makeBuffers()) return false;
    texturedColor_ = programs_.find(ProgramKey::PositionTextureColor);
    textured_ = programs_.find(ProgramKey::PositionTexture);
    color_ = programs_.find(ProgramKey::PositionColor);
    state_.applyDefaults();
    const auto* driver = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    llvmpipe_ = driver && std::strstr(driver, "llvmpipe");
    // Each saving has a variable that switches it off for a whole run, to time it.
    const auto off = [](const char* name) {
        const char* value = std::getenv(name);
        return value && std::strcmp(value, "1") == 0;
    };
    if (off("JUICESTORM_BLEND_ALL")) opaqueWithoutBlending_ = false;
    if (off("JUICESTORM_FULL_QUADS")) trimTransparentEdges_ = false;
    if (off("JUICESTORM_SAMPLE_ALL")) uniformPicturesAsColour_ = false;
    if (off("JUICESTORM_MULTIPLY_ALL")) untintedWithoutMultiply_ = false;
    if (off("JUICESTORM_FILTER_ALL")) flatPageNearest_ = false;
    ready_ = true;
    return true;
}

// Overwrites the old names without deleting them, since initPrimitives() also calls this once the
// context that owned them is gone. Resetting each VertexBuffer sets its size to 0, so its first
// use allocates storage.
bool GlesRenderer::makeBuffers() {
    indexBuffer_ = 0;
    glGenBuffers(1, &indexBuffer_);
    for (VertexBuffer& buffer : quadBuffers_) {
        buffer = VertexBuffer{};
        glGenBuffers(1, &buffer.name);
    }
    nextQuadBuffer_ = 0;
    // Two triangles a quad, corners in the order bottom-left, bottom-right, top-left, top-right.
    std::vector<GLushort> indices(kMaxQuadsPerBatch * 6);
    for (std::size_t i = 0; i < kMaxQuadsPerBatch; ++i) {
        // Quad 1 has base 4 and gets the indices 4, 5, 6 and 6, 5, 7. The last quad, 16383, has
        // base 65532 and reaches 65535, the largest value a GLushort holds.
        const auto base = static_cast<GLushort>(i * 4);
        GLushort* q = &indices[i * 6];
        q[0] = base;
        q[1] = static_cast<GLushort>(base + 1);
        q[2] = static_cast<GLushort>(base + 2);
        q[3] = static_cast<GLushort>(base + 2);
        q[4] = static_cast<GLushort>(base + 1);
        q[5] = static_cast<GLushort>(base + 3);
    }
    state_.bindElementBuffer(indexBuffer_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.size() * sizeof(GLushort)), indices.data(),
                 GL_STATIC_DRAW);
    // glBufferData() returns nothing, so a failed allocation shows only here.
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        logError("the renderer's buffers could not be made (GL error 0x%04x)", error);
        return false;
    }
    return true;
}

// Makes no GL call: beginFrame() binds the framebuffer. The full size is kept apart from base_,
// which beginFrame() may narrow to the letterboxed area.
void GlesRenderer::setFramebuffer(GLuint framebuffer, int width, int height) {
    base_.framebuffer = framebuffer;
    base_.width = width;
    base_.height = height;
    framebufferWidth_ = width;
    framebufferHeight_ = height;
}

// --- frames ---

void GlesRenderer::beginFrame() {
    drawCalls_ = 0;
    filledArea_ = 0;
    unblendedArea_ = 0;
    if (!ready_) return;
    if (!pendingAhead_.empty()) adoptFinishedUploads();
    quadCount_ = 0;
    batches_.clear();
    targets_.clear();
    clips_.clear();
    savedClips_.clear();

    // A letterboxed view draws the design area into the middle of the framebuffer; the clear
    // below fills the bars.
    const GLView* view = Director::getInstance()->getOpenGLView();
    const Rect area = view ? view->viewportIn(static_cast<float>(framebufferWidth_),
                                              static_cast<float>(framebufferHeight_))
                           : Rect(0, 0, static_cast<float>(framebufferWidth_),
                                  static_cast<float>(framebufferHeight_));
    base_.x = static_cast<int>(area.minX());
    base_.y = static_cast<int>(area.minY());
    base_.width = static_cast<int>(area.size.width);
    base_.height = static_cast<int>(area.size.height);
    Size design = Director::getInstance()->getWinSize();
    if (design.width <= 0 || design.height <= 0) {
        design = Size(static_cast<float>(base_.width), static_cast<float>(base_.height));
    }
    if (design != design_) {
        design_ = design;
        // Orthographic: design units (origin bottom left) onto the whole viewport.
        std::fill(std::begin(projection_), std::end(projection_), 0.0f);
        projection_[0] = 2.0f / design.width;
        projection_[5] = 2.0f / design.height;
        projection_[10] = -1.0f;
        projection_[12] = -1.0f;
        projection_[13] = -1.0f;
        projection_[15] = 1.0f;
        ++projectionSerial_;
    }
    bindTarget(base_);
    state_.scissor(nullptr);
    glClearColor(clear_.r, clear_.g, clear_.b, clear_.a);
    glClear(GL_COLOR_BUFFER_BIT);
}

void GlesRenderer::endFrame() {
    if (ready_) {
        flush();
        // The page turn's picture is a whole frame of texels: it goes when a frame draws none.
        if (!pageTurnDrawn_ && pageTarget_.valid()) {
            pageTarget_.destroy(state_);
            retireAfterFrame_ = true;
        }
        pageTurnDrawn_ = false;
        if (retireAfterFrame_) {
            retireAfterFrame_ = false;
            if (llvmpipe_) retireDriverWork();
        }
        if (background_) background_->resume();
        const GLenum error = glGetError();
        if (error != GL_NO_ERROR && firstTime("gles2-frame-error")) {
            logError("the GL reported error 0x%04x while drawing a frame", error);
        }
    }
    lastDrawCalls_ = drawCalls_;
    lastFilledArea_ = filledArea_;
    lastUnblendedArea_ = unblendedArea_;
}

// GL keeps the viewport when another framebuffer is bound, so the two are set together.
void GlesRenderer::bindTarget(const Target& target) {
    state_.bindFramebuffer(target.framebuffer);
    state_.viewport(PixelRect{target.x, target.y, target.width, target.height});
}

// The matrix is a uniform, stored in the program object, so it is loaded once per program and
// serial. glUniformMatrix4fv() writes to the program in use, so the caller must have made this one
// current.
void GlesRenderer::loadProjection(Program& program) {
    if (program.projectionSerial == projectionSerial_ || program.mvp < 0) return;
    glUniformMatrix4fv(program.mvp, 1, GL_FALSE, projection_);
    program.projectionSerial = projectionSerial_;
}

Program* GlesRenderer::useProgram(const std::string& key) {
    Program* program = programs_.find(key);
    // A program with id 0 has no GL object to draw with and is treated like an unknown key.
    if (!program || program->id == 0) {
        if (firstTime("gles2-no-program-" + key)) {
            logError("no shader program has the key \"%s\"; what uses it is not drawn",
                     key.c_str());
        }
        return nullptr;
    }
    state_.useProgram(program->id);
    loadProjection(*program);
    return program;
}

// --- batching ---

Quad* GlesRenderer::reserveQuads(GLuint texture, Program* program, const BlendFunc& blend,
                                 std::size_t count, bool opaque, bool separate) {
    if (quadCount_ + count > kMaxQuadsPerBatch) flush();
    if (quadCount_ + count > quads_.size()) {
        // Grown to what frames use (a level draws a few hundred quads), not to the most a flush
        // may hold.
        quads_.resize(std::min(kMaxQuadsPerBatch, std::max(quads_.size() * 2, quadCount_ + count)));
    }
    // An untinted quad and a tinted one of the same texture share a batch drawn with the colour
    // multiply, which draws the untinted exactly too, rather than cost a draw call each.
    const auto sampling = [this](const Program* p) {
        return p == texturedColor_ || p == textured_;
    };
    if (batches_.empty() || batches_.back().texture != texture ||
        (batches_.back().program != program &&
         !(sampling(batches_.back().program) && sampling(program))) ||
        batches_.back().blend != blend || (separate && batches_.back().opaque != opaque) ||
        batches_.back().nearest) {
        batches_.push_back(
            Batch{texture, program, blend, static_cast<uint32_t>(quadCount_), 0, opaque});
    } else {
        // A blended quad joins a batch of opaque ones rather than costing a draw call of its own:
        // blending draws the opaque ones exactly too.
        batches_.back().opaque = batches_.back().opaque && opaque;
        if (batches_.back().program != program) batches_.back().program = texturedColor_;
    }
    batches_.back().quadCount += static_cast<uint32_t>(count);
    Quad* first = &quads_[quadCount_];
    quadCount_ += count;
    return first;
}

void GlesRenderer::flush() {
    flushOutside(nullptr);
}

void GlesRenderer::flushOutside(const PixelRect* hidden) {
    if (quadCount_ == 0) {
        batches_.clear();
        return;
    }
    // What is left of the target around the hidden rectangle, as up to four scissor rectangles
    // that share no pixel, so each pixel is drawn as often as without them.
    PixelRect around[4];
    int pieces = 0;
    if (hidden) {
        const Target& t = targets_.empty() ? base_ : targets_.back();
        const int x0 = t.x, y0 = t.y, x1 = t.x + t.width, y1 = t.y + t.height;
        const int hx0 = std::clamp(hidden->x, x0, x1),
                  hx1 = std::clamp(hidden->x + hidden->width, x0, x1);
        const int hy0 = std::clamp(hidden->y, y0, y1),
                  hy1 = std::clamp(hidden->y + hidden->height, y0, y1);
        const PixelRect all[4] = {{x0, y0, x1 - x0, hy0 - y0},
                                  {x0, hy1, x1 - x0, y1 - hy1},
                                  {x0, hy0, hx0 - x0, hy1 - hy0},
                                  {hx1, hy0, x1 - hx1, hy1 - hy0}};
        for (const PixelRect& r : all)
            if (r.width > 0 && r.height > 0) around[pieces++] = r;
    }
    for (std::size_t i = 0; i < quadCount_; ++i)
        filledArea_ += quadArea(quads_[i]);
    VertexBuffer& buffer = quadBuffers_[nextQuadBuffer_];
    nextQuadBuffer_ = (nextQuadBuffer_ + 1) % kQuadBuffers;
    sendToBuffer(buffer, quads_.data(), quadCount_ * sizeof(Quad));
    state_.bindElementBuffer(indexBuffer_);
    constexpr GLsizei stride = sizeof(QuadVertex);
    glVertexAttribPointer(kAttribPosition, 2, GL_FLOAT, GL_FALSE, stride,
                          byteOffset(offsetof(QuadVertex, x)));
    glVertexAttribPointer(kAttribTexCoord, 2, GL_FLOAT, GL_FALSE, stride,
                          byteOffset(offsetof(QuadVertex, u)));
    glVertexAttribPointer(kAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          byteOffset(offsetof(QuadVertex, r)));
    for (const Batch& batch : batches_) {
        if (batch.quadCount == 0) continue;
        Program& program = *batch.program;
        state_.useProgram(program.id);
        loadProjection(program);
        state_.enableAttributes(program.attributes);
        if (program.sampler >= 0) state_.bindTexture(batch.texture);
        if (batch.opaque) {
            for (uint32_t i = 0; i < batch.quadCount; ++i)
                unblendedArea_ += quadArea(quads_[batch.firstQuad + i]);
            state_.noBlending();
        } else {
            state_.blendFunc(batch.blend.src, batch.blend.dst);
        }
        const auto draw = [&] {
            if (batch.nearest) {
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            }
            glDrawElements(
                GL_TRIANGLES, static_cast<GLsizei>(batch.quadCount * 6), GL_UNSIGNED_SHORT,
                byteOffset(static_cast<std::size_t>(batch.firstQuad) * 6 * sizeof(GLushort)));
            if (batch.nearest) {
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            }
            ++drawCalls_;
        };
        if (!hidden) {
            draw();
            continue;
        }
        for (int i = 0; i < pieces; ++i) {
            state_.scissor(&around[i]);
            draw();
        }
    }
    if (hidden) applyClip();
    quadCount_ = 0;
    batches_.clear();
}

void GlesRenderer::sendToBuffer(VertexBuffer& buffer, const void* data, std::size_t bytes) {
    state_.bindArrayBuffer(buffer.name);
    if (bytes > buffer.bytes) {
        // A little room beyond this flush, so a scene that grows slowly does not grow it often.
        buffer.bytes = bytes + bytes / 4;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(buffer.bytes), nullptr,
                     GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

// --- what nodes draw ---

Program* GlesRenderer::programFor(const Quad& q) const {
    // Every vertex colour 1: the texel times it is the texel, so the program without the multiply
    // draws the same pixels for less work a pixel.
    const auto white = [](const QuadVertex& v) { return (v.r & v.g & v.b & v.a) == 255; };
    if (untintedWithoutMultiply_ && textured_ && textured_->id != 0 && white(q.bl) && white(q.br) &&
        white(q.tl) && white(q.tr))
        return textured_;
    return texturedColor_;
}

bool GlesRenderer::replacesWhatIsUnder(const BlendFunc& blend, const Quad& quad) const {
    // Every texel of a picture without alpha has alpha 1; times a vertex alpha of 255 that stays
    // 1, and both "over" blends then keep nothing of the destination (colour times 1 plus the
    // destination times 0; alpha 1 + 0): bit for bit what blending off writes.
    if (!opaqueWithoutBlending_ || lastUpload_.format != PixelLayout::RGB565) return false;
    if (blend.dst != gl::ONE_MINUS_SRC_ALPHA ||
        (blend.src != gl::ONE && blend.src != gl::SRC_ALPHA))
        return false;
    return quad.bl.a == 255 && quad.br.a == 255 && quad.tl.a == 255 && quad.tr.a == 255;
}

bool GlesRenderer::drawTrimmed(GLuint name, const BlendFunc& blend, const Quad& q) {
    const Coverage* coverage = lastUpload_.coverage.get();
    if (!trimTransparentEdges_ || !coverage) return false;
    // A texel of all zeros must leave what is under it as it is.
    if ((blend.src != gl::ONE && blend.src != gl::SRC_ALPHA) ||
        (blend.dst != gl::ONE_MINUS_SRC_ALPHA && blend.dst != gl::ONE))
        return false;
    if (quadArea(q) < kLeastTrimmedArea) return false;
    // A frame as the sheet holds it, not turned: u runs along the bottom edge, v up the sides.
    if (q.bl.u != q.tl.u || q.br.u != q.tr.u || q.bl.v != q.br.v || q.tl.v != q.tr.v) return false;
    if (!sameColor(q.bl, q.br) || !sameColor(q.bl, q.tl) || !sameColor(q.bl, q.tr)) return false;
    const float texelsWide = (q.br.u - q.bl.u) * static_cast<float>(coverage->width);
    const float texelsHigh = (q.tl.v - q.bl.v) * static_cast<float>(coverage->height);
    if (std::fabs(texelsWide) < 1.0f || std::fabs(texelsHigh) < 1.0f) return false;

    // Bands of about 12 texel rows, at most 32.
    constexpr int kMostBands = 32;
    const int bands = std::clamp(static_cast<int>(std::fabs(texelsHigh) / 12.0f), 1, kMostBands);
    const auto lerp = [](const QuadVertex& a, const QuadVertex& b, float t) {
        QuadVertex v = a;
        v.x = a.x + (b.x - a.x) * t;
        v.y = a.y + (b.y - a.y) * t;
        v.u = a.u + (b.u - a.u) * t;
        v.v = a.v + (b.v - a.v) * t;
        return v;
    };
    const float u0 = q.bl.u * static_cast<float>(coverage->width);
    const float v0 = q.bl.v * static_cast<float>(coverage->height);
    // The frame's own columns of the sheet, and one more each side that the filter reaches.
    const int left = static_cast<int>(std::floor(std::min(u0, u0 + texelsWide))) - 1;
    const int right = static_cast<int>(std::ceil(std::max(u0, u0 + texelsWide))) + 1;
    // What each band needs, as a range of the quad's parameter along its bottom edge.
    struct Span {
        float s0 = 1, s1 = 0;  // empty
        bool empty() const { return s0 >= s1; }
    };
    Span need[kMostBands];
    // Each band's texel rows, and one more each side for the bilinear filter's reach.
    int row0[kMostBands], row1[kMostBands];
    for (int b = 0; b < bands; ++b) {
        const float t0 = static_cast<float>(b) / static_cast<float>(bands);
        const float t1 = static_cast<float>(b + 1) / static_cast<float>(bands);
        const float ya = v0 + texelsHigh * t0, yb = v0 + texelsHigh * t1;
        row0[b] = static_cast<int>(std::floor(std::min(ya, yb))) - 1;
        row1[b] = static_cast<int>(std::ceil(std::max(ya, yb))) + 1;
        int x0 = 0, x1 = 0;
        if (!coverage->visibleColumns(left, right, row0[b], row1[b], x0, x1)) continue;
        // A texel of reach each side of the columns that hold anything.
        float s0 = (static_cast<float>(x0 - 1) - u0) / texelsWide;
        float s1 = (static_cast<float>(x1 + 2) - u0) / texelsWide;
        if (s0 > s1) std::swap(s0, s1);
        need[b] = Span{std::max(s0, 0.0f), std::min(s1, 1.0f)};
    }
    // The middle of a band whose texels are all opaque replaces what is under it, so it is drawn
    // with blending off. Only for a quad with level bottom and top and upright sides: its pieces
    // then meet on lines of the very same x or y, so no pixel between them is drawn twice or left
    // out.
    const bool axisAligned =
        q.bl.y == q.br.y && q.tl.y == q.tr.y && q.bl.x == q.tl.x && q.br.x == q.tr.x;
    const bool mayReplace = opaqueWithoutBlending_ && axisAligned && q.bl.a == 255 &&
                            blend.dst == gl::ONE_MINUS_SRC_ALPHA &&
                            (blend.src == gl::ONE || blend.src == gl::SRC_ALPHA);
    // The frame's own texel columns.
    const int ownLeft = static_cast<int>(std::ceil(std::min(u0, u0 + texelsWide)));
    const int ownRight = static_cast<int>(std::floor(std::max(u0, u0 + texelsWide))) - 1;
    Span solid[kMostBands];
    if (mayReplace) {
        for (int b = 0; b < bands; ++b) {
            if (need[b].empty()) continue;
            int x0 = 0, x1 = 0;
            if (!coverage->opaqueColumns(ownLeft, ownRight, row0[b], row1[b], x0, x1)) continue;
            // Pixels whose filter reads only those columns: a texel in from each end.
            float s0 = (static_cast<float>(x0 + 1) - u0) / texelsWide;
            float s1 = (static_cast<float>(x1) - u0) / texelsWide;
            if (s0 > s1) std::swap(s0, s1);
            solid[b] = Span{std::max(s0, need[b].s0), std::min(s1, need[b].s1)};
        }
    }
    // Neighbouring bands share the line between them with the very same vertices (the span both
    // need), so no pixel on it is drawn twice or left out: each band is the trapezoid from its
    // lower line's span to its upper line's, which holds the rectangle it needs.
    const auto vertexAt = [&](int line, float s) {
        const float t = static_cast<float>(line) / static_cast<float>(bands);
        const QuadVertex l = line == 0 ? q.bl : line == bands ? q.tl : lerp(q.bl, q.tl, t);
        const QuadVertex r = line == 0 ? q.br : line == bands ? q.tr : lerp(q.br, q.tr, t);
        return s <= 0.0f ? l : s >= 1.0f ? r : lerp(l, r, s);
    };
    const auto lineSpan = [&](int line) {
        Span span;
        for (int b : {line - 1, line}) {
            if (b < 0 || b >= bands || need[b].empty()) continue;
            span.s0 = std::min(span.s0, need[b].s0);
            span.s1 = std::max(span.s1, need[b].s1);
        }
        return span;
    };
    const auto piece = [&](int b, float bottom0, float bottom1, float top0, float top1) {
        Quad p;
        p.bl = vertexAt(b, bottom0);
        p.br = vertexAt(b, bottom1);
        p.tl = vertexAt(b + 1, top0);
        p.tr = vertexAt(b + 1, top1);
        return p;
    };
    // A band is one piece, or three: blended, opaque and blended, side by side.
    Quad pieces[kMostBands * 2];
    Quad opaquePieces[kMostBands];
    int opaqueBands[kMostBands];
    int count = 0, opaqueCount = 0;
    Span below = lineSpan(0);
    for (int b = 0; b < bands; ++b) {
        const Span above = lineSpan(b + 1);
        if (!need[b].empty()) {
            const Span& middle = solid[b];
            if (middle.empty() || middle.s0 < std::max(below.s0, above.s0) ||
                middle.s1 > std::min(below.s1, above.s1)) {
                pieces[count++] = piece(b, below.s0, below.s1, above.s0, above.s1);
            } else {
                pieces[count++] = piece(b, below.s0, middle.s0, above.s0, middle.s0);
                opaqueBands[opaqueCount] = b;
                opaquePieces[opaqueCount++] = piece(b, middle.s0, middle.s1, middle.s0, middle.s1);
                pieces[count++] = piece(b, middle.s1, below.s1, middle.s1, above.s1);
            }
        }
        below = above;
    }
    // What the opaque middles cover need not be drawn under them: the quads still waiting are
    // drawn only around the rectangle the longest run of neighbouring middles holds.
    if (opaqueCount > 0 && quadCount_ > 0 && clips_.empty() && design_.width > 0 &&
        design_.height > 0) {
        const Target& target = targets_.empty() ? base_ : targets_.back();
        int bestFirst = 0, bestLength = 0;
        for (int i = 0, run = 0; i < opaqueCount; ++i) {
            run = i > 0 && opaqueBands[i] == opaqueBands[i - 1] + 1 ? run + 1 : 1;
            if (run > bestLength) {
                bestLength = run;
                bestFirst = i - run + 1;
            }
        }
        float x0 = -1e30f, x1 = 1e30f, y0 = 1e30f, y1 = -1e30f;
        for (int i = bestFirst; i < bestFirst + bestLength; ++i) {
            const Quad& p = opaquePieces[i];
            x0 = std::max(x0, std::min(p.bl.x, p.br.x));
            x1 = std::min(x1, std::max(p.bl.x, p.br.x));
            y0 = std::min(y0, std::min(p.bl.y, p.tl.y));
            y1 = std::max(y1, std::max(p.bl.y, p.tl.y));
        }
        // The pixels whose centres lie inside, less one more each side for the driver's rounding
        // of the pieces' corners.
        const float sx = static_cast<float>(target.width) / design_.width;
        const float sy = static_cast<float>(target.height) / design_.height;
        const int px0 = static_cast<int>(std::floor(target.x + x0 * sx - 0.5f)) + 2;
        const int px1 = static_cast<int>(std::ceil(target.x + x1 * sx - 0.5f)) - 2;
        const int py0 = static_cast<int>(std::floor(target.y + y0 * sy - 0.5f)) + 2;
        const int py1 = static_cast<int>(std::ceil(target.y + y1 * sy - 0.5f)) - 2;
        if (px1 >= px0 && py1 >= py0 &&
            static_cast<double>(px1 - px0 + 1) * (py1 - py0 + 1) >= kLeastHiddenPixels) {
            const PixelRect hidden{px0, py0, px1 - px0 + 1, py1 - py0 + 1};
            flushOutside(&hidden);
        }
    }
    // The opaque middles first, in a batch of their own, and the blended edges after them (they
    // do not overlap), so that the sprites after this one join the blended batch.
    Program* program = programFor(q);
    if (opaqueCount > 0) {
        Quad* out =
            reserveQuads(name, program, blend, static_cast<std::size_t>(opaqueCount), true, true);
        std::copy(opaquePieces, opaquePieces + opaqueCount, out);
    }
    if (count > 0) {
        Quad* out = reserveQuads(name, program, blend, static_cast<std::size_t>(count), false,
                                 opaqueCount > 0);
        std::copy(pieces, pieces + count, out);
    }
    return true;
}

void GlesRenderer::drawSprite(const Sprite& sprite, const AffineTransform& transform) {
    if (!ready_) return;
    const GLuint name = textureName(sprite.getTexture());
    if (name == 0) return;
    const BlendFunc& blend = sprite.getBlendFunc();
    if (uniformPicturesAsColour_ && lastUpload_.coverage && lastUpload_.coverage->uniform) {
        drawUniformSprite(sprite, transform, lastUpload_.coverage->uniformTexel);
        return;
    }
    // Most sprites continue the batch before them: the quad goes straight into its slot.
    if (!batches_.empty() && quadCount_ < quads_.size()) {
        Batch& last = batches_.back();
        if (last.texture == name && (last.program == texturedColor_ || last.program == textured_) &&
            last.blend == blend) {
            Quad& slot = quads_[quadCount_];
            sprite.buildQuad(transform, slot);
            Program* program = programFor(slot);
            // A batch drawn with the multiply takes untinted quads as they are.
            const bool joins = program == last.program || last.program == texturedColor_;
            if (joins && (!lastUpload_.coverage || !trimTransparentEdges_ ||
                          quadArea(slot) < kLeastTrimmedArea)) {
                ++quadCount_;
                ++last.quadCount;
                if (last.opaque) last.opaque = replacesWhatIsUnder(blend, slot);
                return;
            }
            const Quad quad = slot;
            if (drawTrimmed(name, blend, quad)) return;
            *reserveQuads(name, program, blend, 1, replacesWhatIsUnder(blend, quad)) = quad;
            return;
        }
    }
    Quad quad;
    sprite.buildQuad(transform, quad);
    if (drawTrimmed(name, blend, quad)) return;
    *reserveQuads(name, programFor(quad), blend, 1, replacesWhatIsUnder(blend, quad)) = quad;
}

void GlesRenderer::drawUniformSprite(const Sprite& sprite, const AffineTransform& transform,
                                     const uint8_t texel[4]) {
    // The fragment program would multiply the texel by the vertex colour, each channel a number
    // from 0 to 1; the vertices carry that product instead, rounded as the driver rounds its
    // result to eight bits. Filtering a picture of one texel value gives that value everywhere.
    Quad& q = *reserveQuads(0, color_, sprite.getBlendFunc(), 1);
    sprite.buildQuad(transform, q);
    for (QuadVertex* v : {&q.bl, &q.br, &q.tl, &q.tr}) {
        uint8_t* channels[4] = {&v->r, &v->g, &v->b, &v->a};
        for (int c = 0; c < 4; ++c)
            *channels[c] = static_cast<uint8_t>((*channels[c] * texel[c] + 127) / 255);
        v->u = v->v = 0;
    }
}

void GlesRenderer::drawColorRect(const Size& size, const Color4B& color, uint8_t opacity,
                                 const AffineTransform& t) {
    if (!ready_ || opacity == 0 || color.a == 0) return;
    // Colours are premultiplied in whole numbers, rounding down: alpha 128 at opacity 128 gives
    // 16384 / 255 = 64, and a red of 200 becomes 200 * 64 / 255 = 50.
    const unsigned a = static_cast<unsigned>(color.a) * opacity / 255;
    const auto r = static_cast<uint8_t>(color.r * a / 255),
               g = static_cast<uint8_t>(color.g * a / 255),
               b = static_cast<uint8_t>(color.b * a / 255);
    // Rectangles share texture 0, program and blend function, so neighbours in draw order join one
    // batch.
    Quad& q = *reserveQuads(0, color_, BlendFunc::ALPHA_PREMULTIPLIED, 1);
    const float w = size.width, h = size.height;
    // Same corner order as `vertices` below; the two arrays are paired by index.
    const Vec2 corners[4] = {t.apply(Vec2(0, 0)), t.apply(Vec2(w, 0)), t.apply(Vec2(0, h)),
                             t.apply(Vec2(w, h))};
    QuadVertex* vertices[4] = {&q.bl, &q.br, &q.tl, &q.tr};
    for (int i = 0; i < 4; ++i) {
        QuadVertex& v = *vertices[i];
        v.x = corners[i].x;
        v.y = corners[i].y;
        v.u = v.v = 0;
        v.r = r;
        v.g = g;
        v.b = b;
        v.a = static_cast<uint8_t>(a);
    }
}

void GlesRenderer::drawParticles(const ParticleSystem& system, const AffineTransform& transform) {
    if (!ready_) return;
    const GLuint name = textureName(system.getTexture());
    if (name == 0) return;
    const Quad* source = system.quads();
    std::size_t left = system.quadCount();
    while (left > 0) {
        // 20000 particles go as 16384 and then 3616; the second request makes reserveQuads() flush
        // the first. The transform is applied here on the CPU, so particles can share a batch with
        // sprites.
        const std::size_t n = std::min(left, kMaxQuadsPerBatch);
        Quad* out = reserveQuads(name, texturedColor_, system.getBlendFunc(), n);
        for (std::size_t i = 0; i < n; ++i)
            transformQuad(source[i], transform, out[i]);
        source += n;
        left -= n;
    }
}

void GlesRenderer::drawTriangleStrip(const TriangleStrip& strip, const AffineTransform& t) {
    if (!ready_ || !strip.positions || strip.vertexCount < 3) return;
    const std::string key = strip.program ? strip.program : ProgramKey::PositionTexture;
    Program* program = programs_.find(key);
    if (!program || program->id == 0) {
        // Called just for its log line, as the lookup has already failed.
        useProgram(key);  // logs once
        return;
    }
    GLuint name = 0;
    if (program->sampler >= 0) {
        name = textureName(strip.texture);
        if (name == 0) {
            if (!strip.texture && firstTime("gles2-strip-no-texture")) {
                logWarning(
                    "a triangle strip with the textured program %s has no texture; not drawn",
                    key.c_str());
            }
            return;
        }
    }
    // What was queued before the strip has to be drawn beneath it.
    flush();
    // Positions in world space and texture coordinates, interleaved.
    stripVertices_.resize(strip.vertexCount * 4);
    for (std::size_t i = 0; i < strip.vertexCount; ++i) {
        const Vec2 p = t.apply(strip.positions[i]);
        // Four floats a vertex, 16 bytes: the position at byte 0 and the texture coordinates at
        // byte 8, as the pointers below expect. Positions are already transformed, so u_mvp stays
        // the plain projection shared with the quads.
        float* v = &stripVertices_[i * 4];
        v[0] = p.x;
        v[1] = p.y;
        v[2] = strip.texCoords ? strip.texCoords[i].x : 0.0f;
        v[3] = strip.texCoords ? strip.texCoords[i].y : 0.0f;
    }
    // Strips take the next buffer of the quads' ring, so none waits for the draw before it.
    VertexBuffer& buffer = quadBuffers_[nextQuadBuffer_];
    nextQuadBuffer_ = (nextQuadBuffer_ + 1) % kQuadBuffers;
    sendToBuffer(buffer, stripVertices_.data(), stripVertices_.size() * sizeof(float));
    constexpr GLsizei stride = 4 * sizeof(float);
    glVertexAttribPointer(kAttribPosition, 2, GL_FLOAT, GL_FALSE, stride, byteOffset(0));
    glVertexAttribPointer(kAttribTexCoord, 2, GL_FLOAT, GL_FALSE, stride,
                          byteOffset(2 * sizeof(float)));
    state_.useProgram(program->id);
    loadProjection(*program);
    // A program that also reads colours sees plain white: the strip carries none.
    const uint32_t arrays = attributeBit(kAttribPosition) | attributeBit(kAttribTexCoord);
    // The colour array is masked out because the buffer holds no colours; a disabled array makes
    // GL use the constant set below for each vertex.
    state_.enableAttributes(program->attributes & arrays);
    if (program->attributes & attributeBit(kAttribColor))
        glVertexAttrib4f(kAttribColor, 1, 1, 1, 1);
    if (program->sampler >= 0) state_.bindTexture(name);
    state_.blendFunc(strip.blend.src, strip.blend.dst);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(strip.vertexCount));
    ++drawCalls_;
}

// --- clipping ---

void GlesRenderer::pushClip(const Rect& designRect) {
    if (!ready_) return;
    // Quads already queued belong to the clip in force until now.
    flush();
    const Target& target = targets_.empty() ? base_ : targets_.back();
    const float sx = design_.width > 0 ? static_cast<float>(target.width) / design_.width : 1.0f;
    const float sy = design_.height > 0 ? static_cast<float>(target.height) / design_.height : 1.0f;
    // Edges are rounded rather than the width, so clips that touch in design units touch in
    // pixels. At a scale of 1.2 the edges 101 and 202 fall on 121 and 242, and a neighbour
    // starting at 202 also starts at 242.
    int x0 = target.x + static_cast<int>(std::floor(designRect.minX() * sx + 0.5f));
    int y0 = target.y + static_cast<int>(std::floor(designRect.minY() * sy + 0.5f));
    int x1 = target.x + static_cast<int>(std::floor(designRect.maxX() * sx + 0.5f));
    int y1 = target.y + static_cast<int>(std::floor(designRect.maxY() * sy + 0.5f));
    if (!clips_.empty()) {
        // Nested clips show only what both let through.
        const PixelRect& outer = clips_.back();
        x0 = std::max(x0, outer.x);
        y0 = std::max(y0, outer.y);
        x1 = std::min(x1, outer.x + outer.width);
        y1 = std::min(y1, outer.y + outer.height);
    }
    // Clips that do not overlap give a size of 0, which lets nothing through; glScissor() rejects
    // negative sizes. An empty clip is pushed all the same, so its popClip() finds its match.
    clips_.push_back(PixelRect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)});
    applyClip();
}

void GlesRenderer::popClip() {
    if (!ready_) return;
    if (clips_.empty()) {
        if (firstTime("gles2-pop-clip")) logWarning("popClip without a matching pushClip; ignored");
        return;
    }
    // Drawn while the clip still holds; afterwards these quads would show outside it.
    flush();
    clips_.pop_back();
    applyClip();
}

void GlesRenderer::applyClip() {
    // The cache copies the rectangle, so the pointer into clips_ need not outlive this call.
    state_.scissor(clips_.empty() ? nullptr : &clips_.back());
}

// --- the page turn ---

void GlesRenderer::drawPageTurn(Node& behind, Node& page, float curl, const AffineTransform& t) {
    // A curl of 0 or less shows the page flat over the scene behind; at 1 or more only the scene
    // behind appears.
    if (!ready_ || curl <= 0.0f) {
        behind.visit(*this, t);
        page.visit(*this, t);
        return;
    }
    // Refers into targets_, so it must not be used after the push_back() below, which may move the
    // elements.
    const Target& outer = targets_.empty() ? base_ : targets_.back();
    // Tells endFrame() to keep the picture for the next frame.
    pageTurnDrawn_ = true;
    std::string error;
    if (!pageTarget_.resize(outer.width, outer.height, state_, error)) {
        if (firstTime("gles2-page-target"))
            logError("the page turn is drawn flat: %s", error.c_str());
        behind.visit(*this, t);
        page.visit(*this, t);
        return;
    }
    // The page is drawn into its own picture, then the scene behind, then the picture curled.
    flush();
    // The clips are in pixels of the outer target and would cut the picture in the wrong places,
    // so the page starts with none.
    savedClips_.push_back(clips_);
    clips_.clear();
    applyClip();
    // The offset stays 0: the picture has the size of the drawn area, without the letterbox bars.
    targets_.push_back(
        Target{pageTarget_.framebuffer(), pageTarget_.width(), pageTarget_.height()});
    bindTarget(targets_.back());
    // Cleared to transparent, so parts the page leaves empty show the scene behind once the
    // picture is composed over it.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    page.visit(*this, t);
    // The page's quads must reach the picture before the outer framebuffer is bound again.
    flush();
    targets_.pop_back();
    bindTarget(targets_.empty() ? base_ : targets_.back());
    clips_ = savedClips_.back();
    savedClips_.pop_back();
    applyClip();

    behind.visit(*this, t);
    // Queued after the scene behind, so the curled page lies over it.
    if (curl < 1.0f) drawCurledPage(pageTarget_.texture(), curl);
}

void GlesRenderer::drawCurledPage(GLuint texture, float curl) {
    static thread_local std::vector<Quad> cells;
    const std::size_t flat = buildCurledPage(design_, curl, PageCurlGrid{}, cells);
    // The flat part comes first, unshaded; each run of cells that take the same program at most a
    // batch's worth at a time.
    std::size_t done = 0;
    while (done < cells.size()) {
        Program* program = programFor(cells[done]);
        // The flat cells at the front are a run of their own, sampled nearest.
        const bool nearest = flatPageNearest_ && done < flat;
        std::size_t n = 1;
        while (done + n < cells.size() && n < kMaxQuadsPerBatch &&
               programFor(cells[done + n]) == program && (done + n < flat) == (done < flat))
            ++n;
        Quad* out = reserveQuads(texture, program, BlendFunc::ALPHA_PREMULTIPLIED, n);
        // Only a batch of these cells alone (the scene behind drew other textures).
        if (nearest && batches_.back().firstQuad == static_cast<uint32_t>(out - quads_.data()))
            batches_.back().nearest = true;
        std::copy(cells.begin() + static_cast<std::ptrdiff_t>(done),
                  cells.begin() + static_cast<std::ptrdiff_t>(done + n), out);
        done += n;
    }
}

// --- the driver workaround ---

void GlesRenderer::retireDriverWork() {
    // Mesa's software driver lets go of the textures a finished batch of drawing used only when
    // it takes that batch's slot again, and it takes its second slot only while the first is
    // still busy. A page turn draws into two framebuffers a frame, so what it drew stayed in
    // memory after it was deleted, until the next page turn: the title's sheet, 15 MB, through
    // the whole theme choice. Two tiny offscreen clears, back to back, make it take both slots.
    ++driverRetirements_;
    RenderTarget first, second;
    std::string error;
    if (first.resize(4, 4, state_, error) && second.resize(4, 4, state_, error)) {
        state_.scissor(nullptr);
        for (RenderTarget* target : {&first, &second}) {
            state_.bindFramebuffer(target->framebuffer());
            glClear(GL_COLOR_BUFFER_BIT);
            glFlush();
        }
    }
    first.destroy(state_);
    second.destroy(state_);
    bindTarget(targets_.empty() ? base_ : targets_.back());
}

// --- a lost context ---

void GlesRenderer::invalidateStateCache() {
    state_.invalidate();
}

bool GlesRenderer::reloadDefaultPrograms() {
    if (programs_.find(ProgramKey::PositionTextureColor) == nullptr) {
        if (!programs_.loadBuiltIns()) return false;
    } else if (!programs_.reload()) {
        return false;
    }
    texturedColor_ = programs_.find(ProgramKey::PositionTextureColor);
    textured_ = programs_.find(ProgramKey::PositionTexture);
    color_ = programs_.find(ProgramKey::PositionColor);
    return texturedColor_ && color_ && texturedColor_->id && color_->id;
}

// Expects the state cache to be invalidated already: a new context may give out the same names,
// and binding the new index buffer would then be skipped. The programs must be compiled before
// this too, as ready_ depends on their ids.
bool GlesRenderer::initPrimitives() {
    // Comes before uploads_ is cleared, because adopting the outcomes may write to it.
    stopBackgroundUploads(false);
    quadCount_ = 0;
    // Queued quads name textures of the dead context, so they are dropped rather than drawn.
    batches_.clear();
    pageTarget_.forget();
    uploads_.clear();
    lastTexture_ = nullptr;
    const bool ok = makeBuffers();
    ready_ = ok && texturedColor_ && color_ && texturedColor_->id && color_->id;
    return ok;
}

void GlesRenderer::applyDefaultGLState() {
    state_.applyDefaults();
}

bool GlesRenderer::recoverLostContext() {
    invalidateStateCache();
    bool ok = reloadDefaultPrograms();
    // The call stands before `ok`, so the buffers are made even when a program failed to compile.
    ok = initPrimitives() && ok;
    const int failed = TextureCache::getInstance().reloadAllTextures();
    applyDefaultGLState();
    if (failed > 0)
        logWarning("%d texture(s) could not be read again after the GL context was lost", failed);
    // Textures that could not be read again are only logged; the result covers programs and
    // buffers.
    return ok;
}

void GlesRenderer::abandonContext() {
    stopBackgroundUploads(false);
    for (auto& entry : uploads_)
        const_cast<Texture2D*>(entry.first)->setName(0);
    uploads_.clear();
    batches_.clear();
    quadCount_ = 0;
    pageTarget_.forget();
    lastTexture_ = nullptr;
    ready_ = false;
}

bool GlesRenderer::readPixels(Image& out) {
    if (!ready_) return false;
    flush();
    // The whole framebuffer is read, letterbox bars included, although base_ may cover just its
    // middle.
    bindTarget(base_);
    return readFramebuffer(framebufferWidth_, framebufferHeight_, out);
}

}  // namespace gles2
}  // namespace engine
