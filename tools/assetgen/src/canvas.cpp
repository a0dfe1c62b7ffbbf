/*
 * Draws pictures from signed distances. A shape pairs a function giving a point's distance to its
 * edge, negative inside, with a box the shape must fit in; combining shapes combines both. A
 * canvas fill visits the pixels in that box, turns distance into coverage, asks a paint function
 * for the colour and hands both to the blender. Pixels are floats with colour premultiplied by
 * alpha, while the colours passed in and out are straight, so conversions sit at the blender, the
 * pixel reader and the image import and export.
 */
#include "canvas.h"

#include <algorithm>
#include <limits>

#define STB_PERLIN_IMPLEMENTATION
#include <stb/stb_perlin.h>

namespace ag {

Col hex(uint32_t rgb, float a) {
    return {((rgb >> 16) & 255) / 255.f, ((rgb >> 8) & 255) / 255.f, (rgb & 255) / 255.f, a};
}
Col mix(Col a, Col b, float t) {
    return {lerpf(a.r, b.r, t), lerpf(a.g, b.g, t), lerpf(a.b, b.b, t), lerpf(a.a, b.a, t)};
}
// Mixes towards a white that has the colour's own alpha, so transparency stays as it was; darken
// does the same with black.
Col lighten(Col c, float t) {
    return mix(c, Col(1, 1, 1, c.a), t);
}
Col darken(Col c, float t) {
    return mix(c, Col(0, 0, 0, c.a), t);
}
Col withAlpha(Col c, float a) {
    return {c.r, c.g, c.b, a};
}
// Hue is counted in turns and wraps, so -0.25 is the same as 0.75. Hue 0.5 gives hh = 3, sector 3
// and f = 0, hence q = v and the colour (p, v, v), a cyan.
Col hsv(float h, float s, float v, float a) {
    h = h - std::floor(h);
    float hh = h * 6.f;
    // A tiny negative hue can round up to exactly 1 after the wrap, making hh 6; the remainder
    // brings that back to sector 0.
    int i = int(hh) % 6;
    float f = hh - std::floor(hh);
    float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i) {
        case 0:
            return {v, t, p, a};
        case 1:
            return {q, v, p, a};
        case 2:
            return {p, v, t, a};
        case 3:
            return {p, q, v, a};
        case 4:
            return {t, p, v, a};
        default:
            return {v, p, q, a};
    }
}

// An empty box adds nothing. Taking the minimum and maximum with it would pull its meaningless
// corners into the result.
Box unite(Box a, Box b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}
// Boxes that do not meet give a result with its edges crossed over, so fill and draw ask empty()
// before they loop.
Box intersect(Box a, Box b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// The 2 units of margin leave room for the soft edge outside the outline.
static Box boxAround(V2 c, float rx, float ry) {
    return {c.x - rx - 2, c.y - ry - 2, c.x + rx + 2, c.y + ry + 2};
}
// Large but finite: transform adds and subtracts rotated corner coordinates, and infinities there
// could turn into NaN.
static const Box kHuge{-1e6f, -1e6f, 1e6f, 1e6f};

Shape circle(V2 c, float r) {
    return {[c, r](V2 p) { return len(p - c) - r; }, boxAround(c, r, r)};
}

// The point is turned by -a into the ellipse's own axes, where k0 is 1 on the edge. With radii 10
// and 5, a point 20 along the long axis has k0 = 2 and k1 = 0.2, giving 2 * 1 / 0.2 = 10. The box
// takes the larger radius both ways, so it holds at any angle.
Shape ellipse(V2 c, float rx, float ry, float a) {
    float ca = std::cos(-a), sa = std::sin(-a);
    float ext = std::max(rx, ry);
    return {[=](V2 p) {
                V2 q = p - c;
                V2 l{q.x * ca - q.y * sa, q.x * sa + q.y * ca};
                // First-order distance estimate: value over gradient length.
                float kx = l.x / rx, ky = l.y / ry;
                float k0 = std::sqrt(kx * kx + ky * ky);
                float gx = l.x / (rx * rx), gy = l.y / (ry * ry);
                float k1 = std::sqrt(gx * gx + gy * gy);
                // At the centre the gradient vanishes and the division would be 0 / 0; the nearest
                // edge there is the smaller radius away.
                if (k1 < 1e-9f) return -std::min(rx, ry);
                return k0 * (k0 - 1.f) / k1;
            },
            boxAround(c, ext, ext)};
}

// Folds the point into one quadrant and measures to a rectangle shrunk by the radius, then gives
// the radius back, which rounds the corners. With half size (10, 5) and radius 2, the point (13,
// 0) gives d = (5, -3) and a distance of 5 - 2 = 3.
Shape rect(V2 c, V2 half, float radius, float a) {
    float ca = std::cos(-a), sa = std::sin(-a);
    float ext = len(half);
    return {[=](V2 p) {
                V2 q = p - c;
                V2 l{std::fabs(q.x * ca - q.y * sa), std::fabs(q.x * sa + q.y * ca)};
                V2 d{l.x - half.x + radius, l.y - half.y + radius};
                V2 m{std::max(d.x, 0.f), std::max(d.y, 0.f)};
                // The first term counts outside the shrunken rectangle and the second only inside
                // it, so one of them is zero at any point.
                return len(m) + std::min(std::max(d.x, d.y), 0.f) - radius;
            },
            boxAround(c, ext, ext)};
}

Shape segment(V2 a, V2 b, float r) {
    return taperSegment(a, b, r, r);
}

Shape taperSegment(V2 a, V2 b, float ra, float rb) {
    float rm = std::max(ra, rb);
    Box box{std::min(a.x, b.x) - rm - 2, std::min(a.y, b.y) - rm - 2, std::max(a.x, b.x) + rm + 2,
            std::max(a.y, b.y) + rm + 2};
    return {[=](V2 p) {
                V2 pa = p - a, ba = b - a;
                float bb = dot(ba, ba);
                // h is how far along the segment the nearest point lies, clamped to the ends. When
                // both ends coincide it stays 0, leaving a dot of radius ra.
                float h = bb > 1e-9f ? sat(dot(pa, ba) / bb) : 0.f;
                return len(pa - ba * h) - lerpf(ra, rb, h);
            },
            box};
}

// Keeps the smallest squared distance to an edge and takes one root at the end; the sign comes
// from counting edge crossings, so the points may run in either direction.
Shape polygon(const std::vector<V2>& pts) {
    Box box{1e9f, 1e9f, -1e9f, -1e9f};
    for (V2 p : pts) {
        box.x0 = std::min(box.x0, p.x);
        box.y0 = std::min(box.y0, p.y);
        box.x1 = std::max(box.x1, p.x);
        box.y1 = std::max(box.y1, p.y);
    }
    box = box.grow(2);
    return {[pts](V2 p) {
                float d = std::numeric_limits<float>::max();
                bool inside = false;
                size_t n = pts.size();
                // Starting j at the last point supplies the closing edge, so the list must not
                // need its first point repeated.
                for (size_t i = 0, j = n - 1; i < n; j = i++) {
                    V2 a = pts[j], b = pts[i];
                    V2 e = b - a, w = p - a;
                    float ee = dot(e, e);
                    float t = ee > 1e-12f ? sat(dot(w, e) / ee) : 0.f;
                    V2 q = w - e * t;
                    d = std::min(d, dot(q, q));
                    // The height test includes one end of an edge and leaves out the other, so a
                    // corner level with the point is not counted twice and a horizontal edge does
                    // not count at all.
                    bool c1 = p.y >= a.y, c2 = p.y < b.y;
                    float cr = cross(e, w);
                    if ((c1 && c2 && cr > 0) || (!c1 && !c2 && cr < 0)) inside = !inside;
                }
                float s = std::sqrt(d);
                return inside ? -s : s;
            },
            box};
}

// Places 2n corners, outer and inner in turn, starting towards -y when a is 0; five points make
// ten corners 36 degrees apart. The radii are drawn in first because the final offset grows the
// outline by `round`, rounding the tips.
Shape star(V2 c, int n, float ro, float ri, float a, float round) {
    std::vector<V2> pts;
    for (int i = 0; i < 2 * n; ++i) {
        float ang = a - kPi / 2 + i * kPi / n;
        float r = (i % 2 == 0) ? ro - round : ri - round * 0.5f;
        pts.push_back(c + V2(std::cos(ang), std::sin(ang)) * r);
    }
    Shape s = polygon(pts);
    return round > 0 ? offset(s, round) : s;
}

Shape ring(V2 c, float r, float hw) {
    return {[c, r, hw](V2 p) { return std::fabs(len(p - c) - r) - hw; },
            boxAround(c, r + hw, r + hw)};
}

// Inside is the side that n points away from. The normal is brought to unit length so that the
// result is a true distance and the edge keeps its softness.
Shape halfPlane(V2 p0, V2 n) {
    V2 nn = norm(n);
    return {[p0, nn](V2 p) { return dot(p - p0, nn); }, kHuge};
}

// There is no edge to soften: fill gives full coverage to the pixels it visits, including the
// margin of soft + 1 that it adds around the box.
Shape everywhere(Box box) {
    return {[](V2) { return -1e6f; }, box};
}

// A Catmull-Rom curve through the points themselves, since t = 0 yields p1. Four points at 8 steps
// give 32 samples closed, with the start not repeated, or 25 open. An open curve needs at least
// one point.
std::vector<V2> catmull(const std::vector<V2>& pts, int per, bool closed) {
    std::vector<V2> out;
    int n = int(pts.size());
    int segs = closed ? n : n - 1;
    for (int i = 0; i < segs; ++i) {
        auto P = [&](int k) {
            // The remainder of a negative number is negative in C++, so n is added: k = -1 with n
            // = 4 becomes 3. An open curve repeats its end points instead.
            if (closed) return pts[((k % n) + n) % n];
            return pts[std::clamp(k, 0, n - 1)];
        };
        V2 p0 = P(i - 1), p1 = P(i), p2 = P(i + 1), p3 = P(i + 2);
        for (int s = 0; s < per; ++s) {
            float t = float(s) / per, t2 = t * t, t3 = t2 * t;
            V2 q = (p1 * 2.f + (p2 - p0) * t + (p0 * 2.f - p1 * 5.f + p2 * 4.f - p3) * t2 +
                    (p1 * 3.f - p0 - p2 * 3.f + p3) * t3) *
                   0.5f;
            out.push_back(q);
        }
    }
    if (!closed) out.push_back(pts.back());
    return out;
}

Shape smoothBlob(const std::vector<V2>& pts, int per) {
    return polygon(catmull(pts, per, true));
}

// The shapes are captured by value, here and in the other combiners, so a result can outlive its
// arguments.
Shape unite(const Shape& a, const Shape& b) {
    return {[a, b](V2 p) { return std::min(a.d(p), b.d(p)); }, unite(a.box, b.box)};
}
// Blends the two distances where they differ by less than k and dips below both to fill the
// crease. At equal distances h is 0.5 and the dip is k / 4, so k = 8 adds 2. k must be above 0, as
// it divides.
Shape smoothUnite(const Shape& a, const Shape& b, float k) {
    return {[a, b, k](V2 p) {
                float da = a.d(p), db = b.d(p);
                float h = sat(0.5f + 0.5f * (db - da) / k);
                return lerpf(db, da, h) - k * h * (1 - h);
            },
            unite(a.box, b.box).grow(k)};
}
Shape intersect(const Shape& a, const Shape& b) {
    return {[a, b](V2 p) { return std::max(a.d(p), b.d(p)); }, intersect(a.box, b.box)};
}
// Negating b's distance turns it inside out. Cutting cannot enlarge a, so a's box still serves.
Shape subtract(const Shape& a, const Shape& b) {
    return {[a, b](V2 p) { return std::max(a.d(p), -b.d(p)); }, a.box};
}
// A negative r shrinks the shape but leaves the box alone, which is larger than needed yet still
// correct.
Shape offset(const Shape& a, float r) {
    return {[a, r](V2 p) { return a.d(p) - r; }, a.box.grow(std::max(r, 0.f))};
}
Shape annulus(const Shape& a, float hw) {
    return {[a, hw](V2 p) { return std::fabs(a.d(p)) - hw; }, a.box.grow(hw)};
}
Shape uniteAll(const std::vector<Shape>& shapes) {
    Box box;
    for (auto& s : shapes)
        box = unite(box, s.box);
    return {[shapes](V2 p) {
                float d = 1e9f;
                for (auto& s : shapes) {
                    // The margin of 4 keeps the cheaper box distance away from the edge: it stands
                    // in only where it exceeds 4, which fill already treats as uncovered for any
                    // `soft` up to 8.
                    if (p.x < s.box.x0 - 4 || p.x > s.box.x1 + 4 || p.y < s.box.y0 - 4 ||
                        p.y > s.box.y1 + 4) {
                        // Outside a part's box its distance is at least the distance to the box.
                        float dx = std::max({s.box.x0 - p.x, p.x - s.box.x1, 0.f});
                        float dy = std::max({s.box.y0 - p.y, p.y - s.box.y1, 0.f});
                        d = std::min(d, std::sqrt(dx * dx + dy * dy));
                        continue;
                    }
                    d = std::min(d, s.d(p));
                }
                return d;
            },
            box};
}

// Moves the query point backwards through the transform rather than moving the shape. The distance
// is multiplied by scale again, or a shape drawn at 2 would get an edge twice as soft. Scale must
// be above 0.
Shape transform(const Shape& a, V2 pivot, float ang, float scale, V2 move) {
    float ca = std::cos(-ang), sa = std::sin(-ang);
    V2 corners[4] = {
        {a.box.x0, a.box.y0}, {a.box.x1, a.box.y0}, {a.box.x0, a.box.y1}, {a.box.x1, a.box.y1}};
    Box box{1e9f, 1e9f, -1e9f, -1e9f};
    for (V2 c : corners) {
        V2 q = rot(c - pivot, ang) * scale + pivot + move;
        box.x0 = std::min(box.x0, q.x);
        box.y0 = std::min(box.y0, q.y);
        box.x1 = std::max(box.x1, q.x);
        box.y1 = std::max(box.y1, q.y);
    }
    return {[=](V2 p) {
                V2 q = (p - pivot - move) / scale;
                V2 l{q.x * ca - q.y * sa, q.x * sa + q.y * ca};
                return a.d(l + pivot) * scale;
            },
            box.grow(2)};
}

PaintFn solid(Col c) {
    return [c](V2) { return c; };
}
PaintFn linear(V2 p0, V2 p1, Col c0, Col c1) {
    V2 d = p1 - p0;
    // The floor keeps coinciding end points from dividing by zero; the whole paint is then c0.
    float dd = std::max(dot(d, d), 1e-6f);
    return [=](V2 p) { return mix(c0, c1, sat(dot(p - p0, d) / dd)); };
}
PaintFn linear3(V2 p0, V2 p1, Col c0, Col c1, Col c2) {
    V2 d = p1 - p0;
    float dd = std::max(dot(d, d), 1e-6f);
    return [=](V2 p) {
        float t = sat(dot(p - p0, d) / dd);
        return t < 0.5f ? mix(c0, c1, t * 2) : mix(c1, c2, t * 2 - 1);
    };
}
PaintFn radial(V2 c, float r, Col inner, Col outer) {
    return [=](V2 p) { return mix(inner, outer, sat(len(p - c) / r)); };
}
// Shades from a light spot set off the centre, then darkens a rim whose width is 0.22 r. With r =
// 100 the rim is 22 deep, and at a depth of 11 `edge` is 0.5, so a quarter of `rim` applies.
PaintFn bodyShade(const Shape& s, V2 c, float r, Col base, float rim, float light) {
    V2 lc = c + V2(-0.35f * r, -0.4f * r);
    return [=](V2 p) {
        float d = -s.d(p);  // depth inside
        float l = sat(len(p - lc) / (1.45f * r));
        Col col = mix(lighten(base, light), darken(base, 0.28f), l);
        float edge = 1.f - sat(d / (0.22f * r));
        return darken(col, rim * edge * edge);
    };
}

Canvas::Canvas(int aw, int ah) : w(aw), h(ah), px(size_t(aw) * ah * 4, 0.f) {}

// Takes a straight colour and blends it into premultiplied storage, which is why the colour is
// multiplied by `a` here. Pixels off the canvas are ignored.
void Canvas::blendPixel(int x, int y, Col c, float cov, Blend mode) {
    if (x < 0 || y < 0 || x >= w || y >= h || cov <= 0) return;
    float* d = &px[(size_t(y) * w + x) * 4];
    float a = sat(c.a * cov);
    switch (mode) {
        case Blend::Over:
            d[0] = c.r * a + d[0] * (1 - a);
            d[1] = c.g * a + d[1] * (1 - a);
            d[2] = c.b * a + d[2] * (1 - a);
            d[3] = a + d[3] * (1 - a);
            break;
        // Paints only into what is still uncovered: over an alpha of 0.75, an opaque colour adds
        // 0.25 of itself.
        case Blend::Under: {
            float k = a * (1 - d[3]);
            d[0] += c.r * k;
            d[1] += c.g * k;
            d[2] += c.b * k;
            d[3] += k;
            break;
        }
        case Blend::Add:
            d[0] = std::min(1.f, d[0] + c.r * a);
            d[1] = std::min(1.f, d[1] + c.g * a);
            d[2] = std::min(1.f, d[2] + c.b * a);
            // Light adds colour; alpha rises only as far as the brightest channel needs.
            d[3] = std::max(d[3], std::max({d[0], d[1], d[2]}));
            break;
        // Colour is scaled along with alpha to stay premultiplied; of the colour passed in, only
        // its alpha matters.
        case Blend::Erase:
            for (int i = 0; i < 4; ++i)
                d[i] *= (1 - a);
            break;
        case Blend::Multiply: {
            // Darkens the colour already there without changing coverage.
            d[0] *= lerpf(1.f, c.r, a);
            d[1] *= lerpf(1.f, c.g, a);
            d[2] *= lerpf(1.f, c.b, a);
            break;
        }
    }
}

void Canvas::fill(const Shape& s, const PaintFn& paint, Blend mode, float alpha, float soft) {
    // Coverage reaches soft / 2 beyond the outline, so the box is widened before clipping or the
    // edge would be cut off.
    Box b = intersect(s.box.grow(soft + 1), Box{0, 0, float(w), float(h)});
    if (b.empty()) return;
    int x0 = std::max(0, int(std::floor(b.x0))), y0 = std::max(0, int(std::floor(b.y0)));
    int x1 = std::min(w, int(std::ceil(b.x1))), y1 = std::min(h, int(std::ceil(b.y1)));
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            V2 p{x + 0.5f, y + 0.5f};
            float d = s.d(p);
            // Coverage is one half on the outline and runs from 1 to 0 over `soft` pixels: at soft
            // = 1 a distance of -0.25 gives 0.75. `soft` must be above 0.
            float cov = sat(0.5f - d / soft);
            if (cov <= 0) continue;
            blendPixel(x, y, paint(p), cov * alpha, mode);
        }
    }
}

void Canvas::stroke(const Shape& s, float width, Col c, float alpha) {
    fill(annulus(s, width * 0.5f), c, Blend::Over, alpha);
}

// The outline is the whole enlarged shape laid underneath, so it shows through wherever the paint
// is translucent.
void Canvas::outlined(const Shape& s, const PaintFn& paint, Col outline, float ow) {
    fill(offset(s, ow), outline);
    fill(s, paint);
}

// Places the centre of `src` at `at`. It walks the target pixels and maps each back into the
// source, so turning or enlarging leaves no holes.
void Canvas::draw(const Canvas& src, V2 at, float scale, float ang, float alpha, Blend mode) {
    V2 half{src.w * 0.5f, src.h * 0.5f};
    V2 corners[4] = {{-half.x, -half.y}, {half.x, -half.y}, {-half.x, half.y}, {half.x, half.y}};
    Box b{1e9f, 1e9f, -1e9f, -1e9f};
    for (V2 c : corners) {
        V2 q = rot(c * scale, ang) + at;
        b.x0 = std::min(b.x0, q.x);
        b.y0 = std::min(b.y0, q.y);
        b.x1 = std::max(b.x1, q.x);
        b.y1 = std::max(b.y1, q.y);
    }
    b = intersect(b.grow(2), Box{0, 0, float(w), float(h)});
    if (b.empty()) return;
    auto sample = [&](float sx, float sy, float out[4]) {
        // Bilinear in premultiplied space, transparent outside.
        sx -= 0.5f;
        sy -= 0.5f;
        // Pixel centres lie at halves; with the half taken off, 0.5 becomes index 0 with fraction
        // 0 and reads that one pixel unblended.
        int ix = int(std::floor(sx)), iy = int(std::floor(sy));
        float fx = sx - ix, fy = sy - iy;
        for (int k = 0; k < 4; ++k)
            out[k] = 0;
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i) {
                int xx = ix + i, yy = iy + j;
                if (xx < 0 || yy < 0 || xx >= src.w || yy >= src.h) continue;
                float wgt = (i ? fx : 1 - fx) * (j ? fy : 1 - fy);
                const float* p = &src.px[(size_t(yy) * src.w + xx) * 4];
                for (int k = 0; k < 4; ++k)
                    out[k] += p[k] * wgt;
            }
    };
    // Downscaling by more than 2 averages several samples to avoid shimmer.
    int ss = scale < 0.5f ? std::min(4, int(std::ceil(0.5f / scale)) + 1) : 1;
    for (int y = int(b.y0); y < int(std::ceil(b.y1)); ++y)
        for (int x = int(b.x0); x < int(std::ceil(b.x1)); ++x) {
            float acc[4] = {0, 0, 0, 0};
            // At scale 0.25, ss is ceil(2) + 1 = 3, so nine points spread over the target pixel
            // are averaged; the cap makes 16 the limit.
            for (int sj = 0; sj < ss; ++sj)
                for (int si = 0; si < ss; ++si) {
                    V2 p{x + (si + 0.5f) / ss, y + (sj + 0.5f) / ss};
                    V2 q = rot(p - at, -ang) / scale + half;
                    float s[4];
                    sample(q.x, q.y, s);
                    for (int k = 0; k < 4; ++k)
                        acc[k] += s[k];
                }
            float n = float(ss * ss);
            float a = acc[3] / n;
            if (a <= 1e-6f) continue;
            // Divides the alpha back out because blendPixel expects a straight colour and
            // multiplies again.
            Col c{acc[0] / n / a, acc[1] / n / a, acc[2] / n / a, a};
            blendPixel(x, y, c, alpha, mode);
        }
}

// Slides a window of 2r + 1 pixels along rows into tmp and then along columns back into px, so the
// cost does not grow with the radius. A radius of 10 gives r = 6, a window of 13.
void Canvas::blur(float radius) {
    int r = std::max(1, int(radius / 1.7f + 0.5f));
    std::vector<float> tmp(px.size());
    for (int pass = 0; pass < 3; ++pass) {
        // Horizontal then vertical box blur; three passes approach a Gaussian.
        for (int y = 0; y < h; ++y)
            for (int k = 0; k < 4; ++k) {
                float acc = 0;
                int cnt = 0;
                for (int x = -r; x <= r; ++x)
                    if (x >= 0 && x < w) acc += px[(size_t(y) * w + x) * 4 + k], ++cnt;
                for (int x = 0; x < w; ++x) {
                    // Dividing by the full window even at the border counts the outside as
                    // transparent, so pictures fade there. Output goes to tmp because the running
                    // sum still needs the unblurred values in px.
                    tmp[(size_t(y) * w + x) * 4 + k] = acc / (2 * r + 1);
                    int xo = x - r, xi = x + r + 1;
                    if (xo >= 0) acc -= px[(size_t(y) * w + xo) * 4 + k];
                    if (xi < w) acc += px[(size_t(y) * w + xi) * 4 + k];
                }
            }
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < 4; ++k) {
                float acc = 0;
                for (int y = -r; y <= r; ++y)
                    if (y >= 0 && y < h) acc += tmp[(size_t(y) * w + x) * 4 + k];
                for (int y = 0; y < h; ++y) {
                    px[(size_t(y) * w + x) * 4 + k] = acc / (2 * r + 1);
                    int yo = y - r, yi = y + r + 1;
                    if (yo >= 0) acc -= tmp[(size_t(yo) * w + x) * 4 + k];
                    if (yi < h) acc += tmp[(size_t(yi) * w + x) * 4 + k];
                }
            }
    }
}

void Canvas::clear(Col c) {
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = c.r * c.a;
        px[i + 1] = c.g * c.a;
        px[i + 2] = c.b * c.a;
        px[i + 3] = c.a;
    }
}

void Canvas::multiplyAlpha(float a) {
    for (float& v : px)
        v *= a;
}

// Gives back a straight colour. The coordinates are not checked and must lie on the canvas.
Col Canvas::at(int x, int y) const {
    const float* p = &px[(size_t(y) * w + x) * 4];
    if (p[3] <= 1e-6f) return {0, 0, 0, 0};
    return {p[0] / p[3], p[1] / p[3], p[2] / p[3], p[3]};
}

// Averages blocks of f by f premultiplied pixels, so transparent ones do not tint the result.
// Leftover columns and rows are dropped: a width of 10 with f = 4 gives 2.
Canvas Canvas::downscaled(int f) const {
    Canvas out(w / f, h / f);
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x)
            for (int k = 0; k < 4; ++k) {
                float acc = 0;
                for (int j = 0; j < f; ++j)
                    for (int i = 0; i < f; ++i)
                        acc += px[(size_t(y * f + j) * w + (x * f + i)) * 4 + k];
                out.px[(size_t(y) * out.w + x) * 4 + k] = acc / (f * f);
            }
    return out;
}

Canvas Canvas::resized(int nw, int nh) const {
    Canvas out(nw, nh);
    // The width alone sets the scale. A 200 by 100 picture resized to 100 by 100 becomes 50 high,
    // centred between transparent bands.
    float sc = float(nw) / w;
    out.draw(*this, V2(nw * 0.5f, nh * 0.5f), sc);
    return out;
}

engine::Image Canvas::toImage() const {
    engine::Image img;
    img.width = w;
    img.height = h;
    img.premultiplied = false;
    img.rgba.resize(size_t(w) * h * 4);
    for (size_t i = 0; i < size_t(w) * h; ++i) {
        float a = sat(px[i * 4 + 3]);
        uint8_t a8 = uint8_t(a * 255.f + 0.5f);
        for (int k = 0; k < 3; ++k) {
            float v = a > 1e-6f ? px[i * 4 + k] / a : 0.f;
            // Where alpha rounds to 0 the colour is written as 0 too, so invisible pixels carry no
            // stray colour.
            img.rgba[i * 4 + k] = a8 ? uint8_t(sat(v) * 255.f + 0.5f) : 0;
        }
        img.rgba[i * 4 + 3] = a8;
    }
    return img;
}

Canvas Canvas::fromImage(const engine::Image& img) {
    Canvas c(img.width, img.height);
    for (size_t i = 0; i < size_t(img.width) * img.height; ++i) {
        float a = img.rgba[i * 4 + 3] / 255.f;
        for (int k = 0; k < 3; ++k) {
            float v = img.rgba[i * 4 + k] / 255.f;
            c.px[i * 4 + k] = img.premultiplied ? v : v * a;
        }
        c.px[i * 4 + 3] = a;
    }
    return c;
}

uint32_t Rng::next() {
    // PCG-XSH-RR: small, fast and the same on every platform.
    uint64_t old = s_;
    s_ = old * 6364136223846793005ULL + 1442695040888963407ULL;
    uint32_t xs = uint32_t(((old >> 18u) ^ old) >> 27u);
    uint32_t r = uint32_t(old >> 59u);
    // Rotates xs right by r. The mask matters at r = 0, where a shift by 32 would be undefined; it
    // becomes a shift by 0 and leaves xs unchanged.
    return (xs >> r) | (xs << ((32 - r) & 31));
}

// Takes a flat slice of 3D noise, at a different depth for each seed. The zeros are the wrap
// sizes, meaning the pattern is not made to tile.
float noise2(float x, float y, int seed) {
    return stb_perlin_noise3_seed(x, y, 0.37f * seed, 0, 0, 0, seed);
}
// Adds octaves of halving strength, the weights of four summing to 0.9375. The result swings
// around 0 rather than running from 0 to 1. The factor 2.03 keeps the octaves' grid points, where
// this noise is zero, from falling together as they would at 2.
float fbm(float x, float y, int oct, int seed) {
    float sum = 0, amp = 0.5f, f = 1;
    for (int i = 0; i < oct; ++i) {
        sum += amp * noise2(x * f, y * f, seed + i);
        f *= 2.03f;
        amp *= 0.5f;
    }
    return sum;
}

}  // namespace ag
