/*
 * Turns UTF-8 text into sampled distance fields with stb_truetype and wraps the fields as Shapes
 * that the canvas can fill, outline and shade. Font::load has to succeed before anything is
 * measured or drawn. Font::line then merges the glyphs of a text into one Field, and the two
 * fieldShape functions place that field, while arcText builds a small field for each visible glyph
 * and bends the row round a circle. Each Shape holds its own copy of the field, so the Field it
 * came from may go. loadFonts must run before fonts(), which dereferences the pointer that
 * loadFonts sets.
 */
#include "text.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace ag {

// stb keeps pointers into the font bytes instead of copying them, so data must live as long as
// info and must not be resized after a load.
struct Font::Impl {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
};

Font::Font() : impl_(new Impl) {}
// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares that type.
Font::~Font() = default;

// On failure error begins with the path. The old bytes are replaced before the new ones are
// parsed, so a failed parse does not leave the earlier font usable.
bool Font::load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open the font";
        return false;
    }
    impl_->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!stbtt_InitFont(&impl_->info, impl_->data.data(),
                        stbtt_GetFontOffsetForIndex(impl_->data.data(), 0))) {
        error = path + ": not a TrueType font";
        return false;
    }
    return true;
}

// The lead byte tells how many continuation bytes follow, and each of those adds six bits. For C3
// A9, cp starts as 3 with n = 1 and becomes (3 << 6) | 0x29 = 233, which is é. A sequence cut off
// by the end of the string yields the bits read so far.
static std::vector<int> decodeUtf8(const std::string& s) {
    std::vector<int> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = s[i];
        int cp = c, n = 0;
        if (c >= 0xF0)
            cp = c & 7, n = 3;
        else if (c >= 0xE0)
            cp = c & 15, n = 2;
        else if (c >= 0xC0)
            cp = c & 31, n = 1;
        ++i;
        for (int k = 0; k < n && i < s.size(); ++k, ++i)
            cp = (cp << 6) | (s[i] & 63);
        out.push_back(cp);
    }
    return out;
}

// Samples sit at pixel centres, hence the half-pixel shift. Beyond the grid the result is pad plus
// the distance to the outermost samples, so it keeps growing: with w = 100 and pad = 12, p.x =
// 105.5 gives x = 105, dx = 6 and a result of 18 when y is inside.
float Field::sample(V2 p) const {
    float x = p.x - 0.5f, y = p.y - 0.5f;
    if (x < 0 || y < 0 || x > w - 1 || y > h - 1) {
        float dx = std::max({-x, x - (w - 1), 0.f}), dy = std::max({-y, y - (h - 1), 0.f});
        return pad + std::sqrt(dx * dx + dy * dy);
    }
    // Stopping at w - 2 and h - 2 keeps the right and lower neighbours inside the array. At x = w
    // - 1 the weight fx becomes 1 and the last column is still read exactly. The grid needs at
    // least two columns and two rows.
    int ix = std::min(int(x), w - 2), iy = std::min(int(y), h - 2);
    float fx = x - ix, fy = y - iy;
    const float* r0 = &d[size_t(iy) * w + ix];
    const float* r1 = r0 + w;
    return (r0[0] * (1 - fx) + r0[1] * fx) * (1 - fy) + (r1[0] * (1 - fx) + r1[1] * fx) * fy;
}

float Font::advance(const std::string& text, float px, float tracking) const {
    float sc = stbtt_ScaleForPixelHeight(&impl_->info, px);
    auto cps = decodeUtf8(text);
    float x = 0;
    for (size_t i = 0; i < cps.size(); ++i) {
        int adv, lsb;
        stbtt_GetCodepointHMetrics(&impl_->info, cps[i], &adv, &lsb);
        x += adv * sc + tracking;
        if (i + 1 < cps.size())
            x += stbtt_GetCodepointKernAdvance(&impl_->info, cps[i], cps[i + 1]) * sc;
    }
    // The loop adds tracking after the last glyph too, and here it comes off, so three glyphs have
    // two gaps.
    return x - tracking;
}

// Lays the glyphs along a pen, renders a distance bitmap for each, then merges the bitmaps into
// one grid. pad must be above zero because it divides the distance scale; it is also the largest
// distance the grid can hold.
Field Font::line(const std::string& text, float px, float tracking, float pad) const {
    const stbtt_fontinfo* info = &impl_->info;
    float sc = stbtt_ScaleForPixelHeight(info, px);
    int asc, desc, gap;
    stbtt_GetFontVMetrics(info, &asc, &desc, &gap);
    auto cps = decodeUtf8(text);
    struct G {
        unsigned char* bmp;
        int w, h, xo, yo;
        float pen;
    };
    std::vector<G> gs;
    float pen = 0;
    int ipad = int(std::ceil(pad));
    // Maps a distance to a byte with 128 on the outline. For pad = 12 a pixel is worth about 10.7
    // steps, so byte 0 decodes to 12 outside and byte 255 to about 11.9 inside.
    float pds = 128.f / pad;
    for (size_t i = 0; i < cps.size(); ++i) {
        int gi = stbtt_FindGlyphIndex(info, cps[i]);
        G g{nullptr, 0, 0, 0, 0, pen};
        // Fractional pen positions are rounded; the field is smooth enough to hide it.
        g.bmp = stbtt_GetGlyphSDF(info, sc, gi, ipad, 128, pds, &g.w, &g.h, &g.xo, &g.yo);
        gs.push_back(g);
        int adv, lsb;
        stbtt_GetGlyphHMetrics(info, gi, &adv, &lsb);
        pen += adv * sc + tracking;
        if (i + 1 < cps.size()) pen += stbtt_GetCodepointKernAdvance(info, cps[i], cps[i + 1]) * sc;
    }
    // stb gives the descent as a negative number below the baseline, so its sign is turned to make
    // it a height.
    float ascent = asc * sc, descent = -desc * sc;
    Field f;
    f.pad = pad;
    f.w = int(std::ceil(pen + 2 * ipad + px * 0.2f)) + 2;
    f.h = int(std::ceil(ascent + descent + 2 * ipad)) + 2;
    f.baseline = ipad + ascent;
    // Starting at pad, the farthest value a glyph byte can decode to, lets the minimum below work
    // and makes untouched pixels read as far outside.
    f.d.assign(size_t(f.w) * f.h, pad);
    f.ink = {1e9f, 1e9f, -1e9f, -1e9f};
    for (const G& g : gs) {
        // A glyph without an outline, such as a space, has no bitmap. It has already moved the
        // pen.
        if (!g.bmp) continue;
        int ox = int(std::lround(ipad + g.pen)) + g.xo;
        int oy = int(std::lround(f.baseline)) + g.yo;
        for (int y = 0; y < g.h; ++y)
            for (int x = 0; x < g.w; ++x) {
                int fx = ox + x, fy = oy + y;
                if (fx < 0 || fy < 0 || fx >= f.w || fy >= f.h) continue;
                float dist = (128.f - g.bmp[y * g.w + x]) / pds;
                float& dst = f.d[size_t(fy) * f.w + fx];
                // The padded bitmaps of neighbours overlap. Keeping the smaller distance gives the
                // union of the glyphs, where plain overwriting would cut into the one before.
                dst = std::min(dst, dist);
                if (dist < 0) {
                    f.ink.x0 = std::min(f.ink.x0, float(fx));
                    f.ink.y0 = std::min(f.ink.y0, float(fy));
                    f.ink.x1 = std::max(f.ink.x1, float(fx + 1));
                    f.ink.y1 = std::max(f.ink.y1, float(fy + 1));
                }
            }
        stbtt_FreeSDF(g.bmp, nullptr);
    }
    // Text with no inside pixel would keep the inverted box, so the whole field stands in and the
    // centre taken in fieldShape stays finite.
    if (f.ink.empty()) f.ink = {0, 0, float(f.w), float(f.h)};
    return f;
}

Shape fieldShape(const Field& f, V2 c, float scale, float ang) {
    V2 mid{(f.ink.x0 + f.ink.x1) * 0.5f, (f.ink.y0 + f.ink.y1) * 0.5f};
    // The closure shares ownership of this copy, so copying the Shape's function does not copy the
    // samples again.
    auto fp = std::make_shared<Field>(f);
    Shape local{[fp](V2 p) { return fp->sample(p); }, Box{0, 0, float(f.w), float(f.h)}};
    return transform(local, mid, ang, scale, c - mid);
}

Shape fieldShapeAtBaseline(const Field& f, V2 p, float scale) {
    V2 org{f.pad, f.baseline};
    auto fp = std::make_shared<Field>(f);
    Shape local{[fp](V2 q) { return fp->sample(q); }, Box{0, 0, float(f.w), float(f.h)}};
    return transform(local, org, 0, scale, p - org);
}

// A first pass measures the advances and a second places the glyphs by arc length, with angle =
// length / radius. At radius 100, a glyph centred 50 before the middle sits at mid - 0.5 on the
// upper arc and at mid + 0.5 on the lower one, where reading left to right runs anticlockwise.
Shape arcText(const Font& font, const std::string& text, float px, V2 centre, float radius,
              float mid, float tracking, float bottom) {
    auto cps = decodeUtf8(text);
    const stbtt_fontinfo* info = &font.impl_->info;
    float sc = stbtt_ScaleForPixelHeight(info, px);
    std::vector<float> adv;
    float total = 0;
    for (size_t i = 0; i < cps.size(); ++i) {
        int a, l;
        stbtt_GetCodepointHMetrics(info, cps[i], &a, &l);
        float w = a * sc + tracking;
        if (i + 1 < cps.size()) w += stbtt_GetCodepointKernAdvance(info, cps[i], cps[i + 1]) * sc;
        adv.push_back(w);
        total += w;
    }
    total -= tracking;
    std::vector<Shape> parts;
    float along = -total * 0.5f;
    for (size_t i = 0; i < cps.size(); ++i) {
        // Font::line takes UTF-8, so the code point is encoded again as a string of one character.
        std::string one;
        int cp = cps[i];
        if (cp < 0x80)
            one.push_back(char(cp));
        else if (cp < 0x800)
            one += {char(0xC0 | (cp >> 6)), char(0x80 | (cp & 63))};
        else
            one += {char(0xE0 | (cp >> 12)), char(0x80 | ((cp >> 6) & 63)), char(0x80 | (cp & 63))};
        float centreAlong = along + adv[i] * 0.5f;
        along += adv[i];
        if (cp == ' ') continue;
        Field g = font.line(one, px, 0, 10);
        // Angle on the circle of the glyph's middle; 0 is straight up, clockwise positive.
        float a = bottom > 0 ? mid - centreAlong / radius : mid + centreAlong / radius;
        V2 dir{std::sin(a), -std::cos(a)};
        // Baseline-centre of the glyph sits on the circle; glyph's up points outward (top) or
        // towards the centre (bottom arc).
        float w = g.ink.x1 - g.ink.x0;
        (void)w;
        // The pivot is the glyph's middle on the baseline. Half the tracking comes off because adv
        // includes the gap after the glyph. This must be read from g before g is moved away below.
        V2 org{g.pad + adv[i] * 0.5f - tracking * 0.5f, g.baseline};
        auto fp = std::make_shared<Field>(std::move(g));
        Shape local{[fp](V2 q) { return fp->sample(q); }, Box{0, 0, float(fp->w), float(fp->h)}};
        V2 at = centre + dir * radius;
        // The half turn makes lower letters point their tops at the centre: at the lowest point a
        // is pi, the turn is a full circle and the letter stands upright.
        float turn = bottom > 0 ? a + kPi : a;
        parts.push_back(transform(local, org, turn, 1.f, at - org));
    }
    return uniteAll(parts);
}

// Loading stops at the first font that fails, so error names that font and the ones after it are
// not loaded.
bool Fonts::load(const std::string& dir, std::string& error) {
    return bold.load(dir + "/DejaVuSans-Bold.ttf", error) &&
           condensed.load(dir + "/DejaVuSansCondensed-Bold.ttf", error) &&
           serif.load(dir + "/DejaVuSerif-Bold.ttf", error) &&
           sans.load(dir + "/DejaVuSans.ttf", error) &&
           mono.load(dir + "/DejaVuSansMono-Bold.ttf", error);
}

static Fonts* gFonts = nullptr;
const Fonts& fonts() {
    return *gFonts;
}
// The set is a function static, so references from fonts() stay valid across a second call, which
// reloads the same object. The pointer is set even when loading fails, so callers must check the
// result.
bool loadFonts(const std::string& dir, std::string& error) {
    static Fonts f;
    gFonts = &f;
    return f.load(dir, error);
}

// Paints from back to front: shadow, outline, gradient, gloss, inner line. The outline is a grown
// copy of the whole ink, and just its rim shows because the gradient fill covers the rest.
// Swapping those two would bury the letters.
void drawWord(Canvas& cv, const Shape& ink, const WordStyle& st) {
    float top = ink.box.y0 + 4, bot = ink.box.y1 - 4;
    // The shadow is cast by the ink grown to the outline's width. Cast by the bare ink, it would
    // mostly hide beneath a thick outline.
    if (st.shadow.a > 0)
        cv.fill(transform(offset(ink, st.outlineWidth), V2(0, 0), 0, 1, st.shadowOffset), st.shadow,
                Blend::Over, 1.f, 2.5f);
    if (st.outlineWidth > 0) cv.fill(offset(ink, st.outlineWidth), st.outline);
    cv.fill(ink, linear(V2(0, top), V2(0, bot), st.top, st.bottom));
    if (st.gloss > 0) {
        // The sheen ends a little above the middle: with top = 10 and bot = 110, midY is 58. Its
        // alpha falls from st.gloss to 0.05 on the way down.
        float midY = lerpf(top, bot, 0.48f);
        Shape upper = intersect(offset(ink, -1.5f), halfPlane(V2(0, midY), V2(0, 1)));
        cv.fill(upper,
                linear(V2(0, top), V2(0, midY), Col(1, 1, 1, st.gloss), Col(1, 1, 1, 0.05f)));
    }
    if (st.inner.a > 0) cv.stroke(offset(ink, -2.f), 1.2f, st.inner);
}

}  // namespace ag
