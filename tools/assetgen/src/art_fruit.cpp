// The fruit: fifteen kinds for play, the button fruits, the rainbow fruit and the time bonus,
// each as a whole picture and as two cut pieces that show the flesh.
#include <algorithm>
#include <cmath>
#include <map>

#include "art.h"
#include "art_util.h"

namespace ag {

namespace {

// Flesh seen on a cut face: u along the cut, v across it, both -1..1; r the elliptical radius.
using FleshFn = std::function<Col(float u, float v, float r, V2 p)>;

// Describes one fruit as three functions that work from the same centre c and radius R. fitKind
// measures the silhouette to choose c and R, fruitPicture hands them to paint, and fruitPiece uses
// the silhouette again for the cut and the outline, and flesh for the colours of the cut face. The
// body geometry in silhouette and paint must therefore agree; several kinds repeat the same
// numbers in both, and these have to be changed together.
struct FruitKind {
    std::function<Shape(V2 c, float R)> silhouette;  // everything, stems and leaves included
    // Draws the whole fruit including its dark outline, using its own ink colour, because the ink
    // field is not passed in.
    std::function<void(Canvas&, V2 c, float R)> paint;
    // Works in face coordinates and so does not depend on the fruit's size. High values of r are
    // the skin, which is why these functions test r from the outside inwards.
    FleshFn flesh;
    // Read by fruitPiece alone. It repeats the outline colour used in paint, so that whole fruit
    // and pieces match.
    Col ink;
    float faceWidth = 0.36f;  // the face ellipse's half width relative to its half length
};

// Outline width: 6.5% of R with a floor of 2.5 pixels. R = 50 gives 3.25, while R = 30 would give
// 1.95 and gets 2.5. fitKind counts on the same 0.065 when it reserves room.
float ow(float R) {
    return std::max(2.5f, R * 0.065f);
}

// Small helpers for repeated details.
void stem(Canvas& cv, V2 a, V2 b, float w, Col col) {
    // A wider copy in ink goes first and leaves a rim of 1.8 pixels. The stem narrows to 80% at b,
    // so a is the thick end.
    cv.fill(taperSegment(a, b, w + 1.8f, w * 0.8f + 1.8f), inkOf(col));
    cv.fill(taperSegment(a, b, w, w * 0.8f), linear(a, b, lighten(col, 0.15f), darken(col, 0.15f)));
}

void speckles(Canvas& cv, const Shape& clip, V2 c, float R, int count, float size, Col col,
              uint64_t seed) {
    Rng rng(seed);
    for (int i = 0; i < count; ++i) {
        V2 p = c + V2(rng.range(-1.1f, 1.1f), rng.range(-1.1f, 1.1f)) * R;
        float s = size * rng.range(0.6f, 1.3f);
        cv.fill(intersect(ellipse(p, s, s * 0.7f, rng.range(0, 3.f)), offset(clip, -1.5f)), col);
    }
}

// Seeds as little teardrops pointing outwards on the face.
Col teardropSeed(float u, float v, float cu, float cv_, float size, float aspect, Col seed, Col bg,
                 bool& hit) {
    // The seed is an ellipse with half height size and half width size * aspect: 0.13 with aspect
    // 0.5 is 0.065 wide and 0.13 high to each side. d reaches 1 on its edge.
    float du = u - cu, dv = v - cv_;
    float d = std::sqrt(du * du / (aspect * aspect) + dv * dv) / size;
    hit = d < 1;
    if (!hit) return bg;
    // The outer quarter of the seed fades into the background to soften its edge. Outside it bg
    // comes back unchanged, so calls can be chained, with hit telling the caller when to stop.
    return mix(seed, bg, smooth(0.75f, 1.f, d));
}

// ---------------------------------------------------------------- the kinds

Shape bananaShape(V2 c, float R) {
    // The banana is an arc about O, a point above the fruit. With an arc radius of 1.32 R and O at
    // 1.05 R above c, the lowest point of its centre line lies 0.27 R below c.
    V2 O = c + V2(0, -1.05f * R);
    std::vector<Shape> segs;
    const int N = 18;
    float a0 = deg(-64), a1 = deg(64);
    // Neighbouring segments share an end point and the width there, so the joined outline has no
    // steps. The half width peaks at 0.08 + 0.27 = 0.35 R in the middle of the arc.
    for (int i = 0; i < N; ++i) {
        float t0 = float(i) / N, t1 = float(i + 1) / N;
        auto P = [&](float t) {
            float a = lerpf(a0, a1, t);
            return O + V2(std::sin(a), std::cos(a)) * 1.32f * R;
        };
        auto W = [&](float t) { return R * (0.08f + 0.27f * std::pow(std::sin(t * kPi), 0.7f)); };
        segs.push_back(taperSegment(P(t0), P(t1), W(t0), W(t1)));
    }
    Shape b = uniteAll(segs);
    V2 tip = O + V2(std::sin(a1), std::cos(a1)) * 1.32f * R;
    Shape st = taperSegment(tip, tip + V2(0.18f * R, -0.16f * R), 0.08f * R, 0.06f * R);
    return unite(b, st);
}

void bananaPaint(Canvas& cv, V2 c, float R) {
    Col base = hex(0xffd935), ink = hex(0x7a4f00);
    Shape s = bananaShape(c, R);
    cv.fill(offset(s, ow(R)), ink);
    // Must be the same arc centre as in bananaShape, since the shading and ridge below are
    // measured from it.
    V2 O = c + V2(0, -1.05f * R);
    cv.fill(s, [=](V2 p) {
        float d = len(p - O) / R - 1.32f;  // across the banana: -0.35 (inner) .. 0.35 (outer)
        Col col = mix(lighten(base, 0.35f), darken(base, 0.18f), sat(0.5f + d * 1.6f));
        return col;
    });
    // Facet ridge and a green-tinged end.
    std::vector<V2> ridge;
    // Runs over steps 3 to 15 of the 18 in the shape, so the ridge stops short of both ends. Its
    // radius of 1.22 R puts it a little to the inner side of the centre line at 1.32 R.
    for (int i = 3; i <= 15; ++i) {
        float a = lerpf(deg(-64), deg(64), i / 18.f);
        ridge.push_back(O + V2(std::sin(a), std::cos(a)) * 1.22f * R);
    }
    for (size_t i = 0; i + 1 < ridge.size(); ++i)
        cv.fill(intersect(segment(ridge[i], ridge[i + 1], 0.022f * R), s),
                withAlpha(hex(0xc99a10), 0.6f));
    // Repeats the stalk from bananaShape in order to recolour it brown over the yellow fill.
    V2 tip = O + V2(std::sin(deg(64)), std::cos(deg(64))) * 1.32f * R;
    cv.fill(taperSegment(tip, tip + V2(0.18f * R, -0.16f * R), 0.08f * R, 0.06f * R),
            hex(0x6b4a1a));
    cv.fill(intersect(circle(tip, 0.16f * R), s), withAlpha(hex(0x9bc23a), 0.55f));
    V2 tail = O + V2(std::sin(deg(-64)), std::cos(deg(-64))) * 1.32f * R;
    cv.fill(circle(tail, 0.07f * R), hex(0x3b2608));
    speckles(cv, s, c + V2(0, 0.1f * R), R * 0.8f, 7, 0.035f * R, withAlpha(hex(0x8a5a10), 0.5f),
             11);
    Shape hl = intersect(offset(s, -0.06f * R),
                         ellipse(c + V2(-0.1f * R, 0.05f * R), 0.75f * R, 0.2f * R, 0.1f));
    cv.fill(hl, Col(1, 1, 1, 0.25f), Blend::Over, 1, 3);
    cv.fill(ellipse(c + V2(-0.55f * R, -0.02f * R), 0.16f * R, 0.05f * R, 0.75f),
            Col(1, 1, 1, 0.7f));
}

Col bananaFlesh(float u, float v, float r, V2) {
    if (r > 0.9f) return hex(0xf2cf2a);
    Col c = mix(hex(0xfff8d8), hex(0xfbe7a0), r);
    // Three seeds, 120 degrees apart and 0.16 from the centre. Their centres are about 0.28 apart
    // and each reaches 0.08, so they cannot overlap and hit can be ignored.
    for (int i = 0; i < 3; ++i) {
        float a = deg(90 + i * 120);
        bool hit;
        c = teardropSeed(u, v, 0.16f * std::cos(a), 0.16f * std::sin(a), 0.08f, 1, hex(0x6b4a20), c,
                         hit);
    }
    return c;
}

Shape melonShape(V2 c, float R) {
    return ellipse(c, 0.98f * R, 0.84f * R, -0.12f);
}

void melonPaint(Canvas& cv, V2 c, float R) {
    Shape s = melonShape(c, R);
    Col ink = hex(0x0d3a12);
    cv.fill(offset(s, ow(R)), ink);
    // Turns the pixel back by the 0.12 radians of tilt in melonShape, so the stripes run along the
    // melon's own axis. Both angles have to change together.
    float ca = std::cos(0.12f), sa = std::sin(0.12f);
    cv.fill(s, [=](V2 p) {
        V2 q = p - c;
        V2 l{q.x * ca - q.y * sa, q.x * sa + q.y * ca};
        // Treats the melon as a globe. half is the relative width at this height, and the clamp to
        // 0.999 keeps it above zero for the division that follows.
        float yy = clampf(l.y / (0.84f * R), -0.999f, 0.999f);
        float half = std::sqrt(1 - yy * yy);
        float xs = clampf(l.x / (0.98f * R * half), -1, 1);
        // Longitude from the sideways position; the clamp above keeps asin within its domain. Even
        // steps of longitude crowd together near the edge, which makes the stripes look wrapped
        // around a solid body.
        float lon = std::asin(xs);
        float wob = 0.18f * noise2(l.y * 0.09f, lon * 2.f, 5);
        float st = std::sin((lon + wob) * 7.5f);
        Col light = hex(0x67c24a), dark = hex(0x1f6b24);
        Col col = mix(light, dark, smooth(-0.15f, 0.25f, st));
        // 0 at a point up and to the left, rising to 1 at a distance of 1.6 R, so the colour goes
        // from lightened to darkened away from the light.
        float shade = sat(len(p - (c + V2(-0.35f * R, -0.4f * R))) / (1.6f * R));
        col = mix(lighten(col, 0.22f), darken(col, 0.35f), shade);
        return col;
    });
    cv.fill(circle(c + V2(0.1f * R, -0.8f * R), 0.07f * R), hex(0x6b5a1a));
    gloss(cv, c, R, 0.6f);
}

Col melonFlesh(float u, float v, float r, V2) {
    if (r > 0.94f) return hex(0x236f26);
    // The pale rind: r from 0.86 to 0.94 is stretched to a blend from 0 to 1.
    if (r > 0.86f) return mix(hex(0xd8f5b0), hex(0xf6ffe6), (r - 0.86f) / 0.08f);
    Col c = mix(hex(0xff5a64), hex(0xff2f45), r / 0.86f);
    // Black seeds on a ring.
    for (int i = 0; i < 9; ++i) {
        float a = i * 2 * kPi / 9 + 0.3f;
        // Even seeds sit at 0.62 and odd ones at 0.5. As nine is odd, the last and the first seed
        // are both on the outer ring.
        float rr = (i % 2) ? 0.5f : 0.62f;
        bool hit;
        c = teardropSeed(u, v, rr * std::cos(a), rr * std::sin(a), 0.075f, 0.6f, hex(0x1a0c08), c,
                         hit);
        if (hit) break;
    }
    return c;
}

Shape kiwiShape(V2 c, float R) {
    return ellipse(c, 0.96f * R, 0.8f * R, 0.2f);
}

void kiwiPaint(Canvas& cv, V2 c, float R) {
    Shape s = kiwiShape(c, R);
    cv.fill(offset(s, ow(R)), hex(0x3a220c));
    cv.fill(s, bodyShade(s, c, R, hex(0x9a6634), 0.35f, 0.3f));
    // Fuzz: many short light and dark hairs.
    Rng rng(21);
    for (int i = 0; i < 260; ++i) {
        V2 p = c + V2(rng.range(-1, 1), rng.range(-1, 1)) * R;
        // Skips hairs rooted outside the fruit or less than 2 pixels from its edge. The skip comes
        // before the draws for direction and colour, so changing the shape alters the random
        // sequence for all later hairs.
        if (s.d(p) > -2) continue;
        V2 d = rot(V2(1, 0), rng.range(0, 6.28f)) * (0.05f * R);
        cv.fill(segment(p, p + d, 0.6f),
                withAlpha(rng.uni() < 0.5f ? hex(0x5a3a18) : hex(0xc49a64), 0.45f));
    }
    cv.fill(circle(c + rot(V2(0.9f * R, 0), 0.2f), 0.06f * R), hex(0x4a2c10));
    gloss(cv, c, R, 0.35f);
}

Col kiwiFlesh(float u, float v, float r, V2) {
    if (r > 0.94f) return hex(0x7a5028);
    float a = std::atan2(v, u);
    if (r < 0.2f) return mix(hex(0xfffbe0), hex(0xf1f0b8), r / 0.2f);
    Col c = mix(hex(0xb8ea6a), hex(0x5fb52a), (r - 0.2f) / 0.74f);
    // A whole number of rays, 26, lets the pattern meet itself without a seam where atan2 jumps.
    // The (1 - r) factor in the next line weakens the rays towards the skin.
    float ray = 0.5f + 0.5f * std::cos(a * 26);
    c = mix(c, hex(0xd8f5a0), 0.25f * ray * (1 - r));
    // Seeds on a ring.
    float k = a / (2 * kPi) * 22;
    // The circle is split into 22 sectors and fr runs from -0.5 to 0.5 across one of them. A seed
    // fills the middle 36% of its sector, between r = 0.27 and 0.41.
    float fr = k - std::floor(k) - 0.5f;
    float dr = (r - 0.34f) / 0.07f;
    if (std::fabs(fr) < 0.18f && std::fabs(dr) < 1)
        return mix(hex(0x120a04), c, std::fabs(dr) * 0.6f);
    return c;
}

Shape orangeShape(V2 c, float R) {
    return unite(circle(c + V2(0, 0.04f * R), 0.94f * R),
                 leafShape(c + V2(0.02f * R, -0.9f * R), c + V2(0.62f * R, -1.08f * R), 0.17f * R));
}

void citrusPaint(Canvas& cv, V2 c, float R, Col base, Col ink, int seed) {
    // Body without the leaf, so that skin and pores stay off the leaf. The leaf's end points recur
    // in orangeShape and in the leaf call below, and the three must stay equal.
    Shape body0 = circle(c + V2(0, 0.04f * R), 0.94f * R);
    cv.fill(offset(unite(body0, leafShape(c + V2(0.02f * R, -0.9f * R),
                                          c + V2(0.62f * R, -1.08f * R), 0.17f * R)),
                   ow(R)),
            ink);
    cv.fill(body0, [=](V2 p) {
        Col col = bodyShade(body0, c, R, base, 0.3f, 0.4f)(p);
        // sat drops the negative half of the noise, so it can darken patches of the peel but not
        // brighten them.
        float n = noise2(p.x * 0.35f, p.y * 0.35f, seed);
        return mix(col, darken(col, 0.2f), sat(n * 1.5f) * 0.5f);
    });
    // Pores.
    Rng rng(seed);
    for (int i = 0; i < 70; ++i) {
        V2 p = c + V2(rng.range(-0.9f, 0.9f), rng.range(-0.9f, 0.9f)) * R;
        if (body0.d(p) > -3) continue;
        cv.fill(circle(p, 0.022f * R), withAlpha(darken(base, 0.3f), 0.35f));
    }
    gloss(cv, c, R, 0.7f);
    // Leaf and stalk come after the gloss, which would otherwise shine across them.
    leaf(cv, c + V2(0.02f * R, -0.9f * R), c + V2(0.62f * R, -1.08f * R), 0.17f * R, hex(0x3fae3a),
         1.6f);
    cv.fill(circle(c + V2(0, -0.88f * R), 0.08f * R), hex(0x6a4a1a));
}

// Colours any cut citrus fruit: peel outside 0.93, pith down to 0.85 and again in the core below
// 0.1, and juicy segments between. The caller supplies the colours and the segment count, and
// slicePaint uses it to paint a whole fruit.
Col citrusFlesh(float u, float v, float r, Col peel, Col pith, Col flesh, int segs) {
    if (r > 0.93f) return peel;
    if (r > 0.85f) return pith;
    if (r < 0.1f) return pith;
    float a = std::atan2(v, u);
    float k = a / (2 * kPi) * segs;
    // Distance from the middle of the segment: 0 at its centre and 0.5 at the boundary with the
    // next.
    float fr = std::fabs(k - std::floor(k) - 0.5f);
    float edge = 0.5f - fr;  // 0 at a segment boundary
    // Segments narrow towards the centre, so their share taken by the membrane must grow for it to
    // keep an even width: 0.05 at r = 1 and 0.1 at r = 0.5. The floor on r stops the growth at a
    // third.
    float wline = 0.05f / std::max(r, 0.15f);
    if (edge < wline) return pith;
    Col c = mix(lighten(flesh, 0.25f), flesh, r);
    // Juice vesicles: fine bright streaks.
    float ves = 0.5f + 0.5f * std::sin(r * 40 + fr * 18);
    return mix(c, lighten(flesh, 0.4f), 0.25f * ves);
}

void orangePaint(Canvas& cv, V2 c, float R) {
    // 31 seeds both the noise in the peel and the positions of the pores.
    citrusPaint(cv, c, R, hex(0xff9b1a), hex(0x8a3d00), 31);
}

Col orangeFlesh(float u, float v, float r, V2) {
    return citrusFlesh(u, v, r, hex(0xff8c10), hex(0xfff1d8), hex(0xffa21f), 10);
}

Shape mangoShape(V2 c, float R) {
    // Outline points in units of R around the centre, turned by 0.35 radians and then smoothed.
    // mangoPaint holds the same list, because it needs the body without the leaf.
    std::vector<V2> pts = {{0.0f, -0.86f},   {0.55f, -0.72f}, {0.92f, -0.25f}, {0.9f, 0.32f},
                           {0.55f, 0.76f},   {0.0f, 0.86f},   {-0.55f, 0.68f}, {-0.88f, 0.2f},
                           {-0.86f, -0.35f}, {-0.5f, -0.72f}};
    for (auto& p : pts)
        p = c + rot(p * R, 0.35f);
    return unite(smoothBlob(pts, 6),
                 leafShape(c + V2(0.18f * R, -0.78f * R), c + V2(0.75f * R, -1.0f * R), 0.15f * R));
}

void mangoPaint(Canvas& cv, V2 c, float R) {
    Shape all = mangoShape(c, R);
    std::vector<V2> pts = {{0.0f, -0.86f},   {0.55f, -0.72f}, {0.92f, -0.25f}, {0.9f, 0.32f},
                           {0.55f, 0.76f},   {0.0f, 0.86f},   {-0.55f, 0.68f}, {-0.88f, 0.2f},
                           {-0.86f, -0.35f}, {-0.5f, -0.72f}};
    for (auto& p : pts)
        p = c + rot(p * R, 0.35f);
    Shape s = smoothBlob(pts, 6);
    cv.fill(offset(all, ow(R)), hex(0x7a2600));
    // Ripeness runs diagonally, from red at the upper right to green at the lower left.
    PaintFn grad = linear3(c + V2(0.7f * R, -0.7f * R), c + V2(-0.7f * R, 0.7f * R), hex(0xff3b2f),
                           hex(0xffa11a), hex(0xc9d63a));
    cv.fill(s, [=](V2 p) {
        Col g = grad(p);
        float shade = sat(len(p - (c + V2(-0.3f * R, -0.4f * R))) / (1.5f * R));
        // rim is 1 at the edge and falls to 0 at a depth of 0.2 R. Squared, it keeps the darkening
        // close to the outline: at half that depth it is 0.3 * 0.25 = 0.075.
        float rim = 1 - sat(-s.d(p) / (0.2f * R));
        return darken(mix(lighten(g, 0.2f), darken(g, 0.2f), shade), 0.3f * rim * rim);
    });
    speckles(cv, s, c, R * 0.8f, 18, 0.02f * R, withAlpha(hex(0xfff0a0), 0.6f), 41);
    gloss(cv, c, R, 0.65f);
    leaf(cv, c + V2(0.18f * R, -0.78f * R), c + V2(0.75f * R, -1.0f * R), 0.15f * R, hex(0x3aa142),
         1.6f);
    stem(cv, c + V2(0.12f * R, -0.72f * R), c + V2(0.2f * R, -0.92f * R), 0.045f * R,
         hex(0x6b4a1a));
}

Col mangoFlesh(float u, float v, float r, V2) {
    if (r > 0.93f) return hex(0xe8561a);
    // An ellipse for the stone, 0.6 wide and about 0.45 high to each side; below 1 the pixel is
    // inside it.
    float seed = std::sqrt(u * u / 0.36f + v * v / 0.2f);
    if (seed < 1) return mix(hex(0xfff2c0), hex(0xe8c87a), seed);
    Col c = mix(hex(0xffc12e), hex(0xff9a1a), r);
    return mix(c, lighten(c, 0.2f), 0.3f * (0.5f + 0.5f * std::sin(std::atan2(v, u) * 30)));
}

Shape lemonShape(V2 c, float R) {
    Shape b = ellipse(c, 0.86f * R, 0.66f * R, -0.3f);
    // Direction of the lemon's long axis, with the same -0.3 as the ellipse, so the two nubs land
    // on its ends. The blend radius of 0.12 R melts them into the body.
    V2 ax = rot(V2(1, 0), -0.3f);
    Shape n1 = ellipse(c + ax * 0.86f * R, 0.16f * R, 0.12f * R, -0.3f);
    Shape n2 = ellipse(c - ax * 0.86f * R, 0.13f * R, 0.1f * R, -0.3f);
    return smoothUnite(smoothUnite(b, n1, 0.12f * R), n2, 0.12f * R);
}

void lemonPaint(Canvas& cv, V2 c, float R) {
    Shape s = lemonShape(c, R);
    Shape lf = leafShape(c + V2(0.42f * R, -0.62f * R), c + V2(0.95f * R, -0.95f * R), 0.14f * R);
    cv.fill(offset(unite(s, lf), ow(R)), hex(0x7a6a00));
    cv.fill(s, [=](V2 p) {
        Col col = bodyShade(s, c, R, hex(0xfff03a), 0.28f, 0.45f)(p);
        float n = noise2(p.x * 0.4f, p.y * 0.4f, 7);
        return mix(col, darken(col, 0.15f), sat(n * 2) * 0.5f);
    });
    Rng rng(51);
    for (int i = 0; i < 60; ++i) {
        // The pores use a flatter box than on the orange, since the lemon is lower than it is
        // wide.
        V2 p = c + V2(rng.range(-0.9f, 0.9f), rng.range(-0.7f, 0.7f)) * R;
        if (s.d(p) > -3) continue;
        cv.fill(circle(p, 0.02f * R), withAlpha(hex(0xc9b010), 0.4f));
    }
    gloss(cv, c, R * 0.9f, 0.7f);
    leaf(cv, c + V2(0.42f * R, -0.62f * R), c + V2(0.95f * R, -0.95f * R), 0.14f * R, hex(0x4cb33a),
         1.6f);
}

Col lemonFlesh(float u, float v, float r, V2) {
    return citrusFlesh(u, v, r, hex(0xf5dc20), hex(0xfffbe6), hex(0xfff06a), 9);
}

Shape coconutShape(V2 c, float R) {
    return circle(c, 0.93f * R);
}

void coconutPaint(Canvas& cv, V2 c, float R) {
    Shape s = coconutShape(c, R);
    cv.fill(offset(s, ow(R)), hex(0x2a160a));
    cv.fill(s, bodyShade(s, c, R, hex(0x8a5630), 0.4f, 0.3f));
    // Fibres: streaks following the surface.
    Rng rng(61);
    for (int i = 0; i < 220; ++i) {
        float a = rng.range(0, 6.28f), rr = rng.range(0.1f, 0.9f) * R;
        // A random angle and distance give the middle of a fibre, and t is the tangent there, so
        // fibres run round the centre, with up to 0.5 radians of disorder added below.
        V2 p = c + V2(std::cos(a), std::sin(a)) * rr;
        V2 t = V2(-std::sin(a), std::cos(a)) * (rng.range(0.06f, 0.14f) * R);
        t = rot(t, rng.range(-0.5f, 0.5f));
        Shape f = intersect(segment(p - t * 0.5f, p + t * 0.5f, 0.7f), offset(s, -1));
        cv.fill(f, withAlpha(rng.uni() < 0.5f ? hex(0x4a2a12) : hex(0xc08a58), 0.5f));
    }
    for (int i = 0; i < 3; ++i) {
        // Three eyes on a small circle up and to the left of the middle, 120 degrees apart.
        V2 e = c + V2(-0.2f * R, -0.45f * R) + rot(V2(0.17f * R, 0), deg(i * 120 + 30));
        cv.fill(circle(e, 0.075f * R), hex(0x2a1408));
        cv.fill(circle(e + V2(-0.02f * R, -0.02f * R), 0.03f * R), withAlpha(hex(0x8a6040), 0.8f));
    }
    gloss(cv, c, R, 0.35f);
}

Col coconutFlesh(float, float, float r, V2 p) {
    if (r > 0.92f) return hex(0x5a3418);
    if (r > 0.84f) return hex(0x8a5a34);
    if (r > 0.58f) return mix(hex(0xffffff), hex(0xf4efe2), (r - 0.58f) / 0.26f);
    // The ripple uses the pixel position p and not u and v, so its waves keep the same size in
    // pixels on large and small fruit.
    float sh = 0.5f + 0.5f * std::sin(p.x * 0.2f + p.y * 0.1f);
    return mix(hex(0xdde9ef), hex(0xeef5f8), sh * 0.5f);
}

Shape pearShape(V2 c, float R) {
    Shape lower = circle(c + V2(0, 0.32f * R), 0.66f * R);
    Shape upper = circle(c + V2(0.05f * R, -0.38f * R), 0.38f * R);
    // The circles alone would leave a sharp waist. The wide blend of 0.42 R fills it and forms the
    // neck.
    Shape b = smoothUnite(lower, upper, 0.42f * R);
    Shape st = taperSegment(c + V2(0.06f * R, -0.72f * R), c + V2(0.2f * R, -1.02f * R), 0.06f * R,
                            0.045f * R);
    Shape lf = leafShape(c + V2(0.14f * R, -0.86f * R), c + V2(0.6f * R, -0.98f * R), 0.13f * R);
    return unite(unite(b, st), lf);
}

void pearPaint(Canvas& cv, V2 c, float R) {
    Shape lower = circle(c + V2(0, 0.32f * R), 0.66f * R);
    Shape upper = circle(c + V2(0.05f * R, -0.38f * R), 0.38f * R);
    Shape b = smoothUnite(lower, upper, 0.42f * R);
    cv.fill(offset(pearShape(c, R), ow(R)), hex(0x4a5410));
    V2 blush = c + V2(0.45f * R, 0.25f * R);
    cv.fill(b, [=](V2 p) {
        Col col = bodyShade(b, c + V2(0, 0.1f * R), R * 0.95f, hex(0xcde24a), 0.3f, 0.4f)(p);
        // The blush is strongest at its centre, where 55% of the orange is mixed in, and ends 0.75
        // R away. Squaring makes the fade gentle at the outside.
        float bl = 1 - sat(len(p - blush) / (0.75f * R));
        return mix(col, hex(0xf2903a), 0.55f * bl * bl);
    });
    speckles(cv, b, c + V2(0, 0.2f * R), R * 0.8f, 26, 0.018f * R, withAlpha(hex(0x7a6a20), 0.55f),
             71);
    gloss(cv, c + V2(0, 0.25f * R), R * 0.75f, 0.6f);
    stem(cv, c + V2(0.06f * R, -0.72f * R), c + V2(0.2f * R, -1.02f * R), 0.05f * R, hex(0x6b4a1a));
    leaf(cv, c + V2(0.14f * R, -0.86f * R), c + V2(0.6f * R, -0.98f * R), 0.13f * R, hex(0x45a83a),
         1.5f);
}

Col pearFlesh(float u, float v, float r, V2) {
    if (r > 0.93f) return hex(0xb9cf3a);
    Col c = mix(hex(0xfffdeb), hex(0xfaf2c8), r);
    float core = std::sqrt(u * u / 0.1f + v * v / 0.3f);
    if (core < 1) c = mix(hex(0xf2ecc0), c, core * core);
    bool hit;
    c = teardropSeed(u, v, 0.0f, -0.18f, 0.13f, 0.5f, hex(0x4a2a10), c, hit);
    // The second seed is tried if the first one missed, because another call would overwrite hit
    // and the colour is already settled.
    if (!hit) c = teardropSeed(u, v, 0.0f, 0.18f, 0.13f, 0.5f, hex(0x4a2a10), c, hit);
    return c;
}

Shape pineappleBody(V2 c, float R) {
    return ellipse(c + V2(0, 0.3f * R), 0.64f * R, 0.74f * R);
}

// Root and tip of the crown leaves, shared by the silhouette and the paint function. List order is
// paint order, so the upright leaf at 0 degrees, the longest one, is last and lies in front.
std::vector<std::pair<V2, V2>> pineappleLeaves(V2 c, float R) {
    std::vector<std::pair<V2, V2>> out;
    V2 base = c + V2(0, -0.36f * R);
    float angs[] = {-50, -28, -10, 10, 28, 50, 0};
    float lens[] = {0.55f, 0.72f, 0.82f, 0.8f, 0.7f, 0.52f, 0.92f};
    for (int i = 0; i < 7; ++i) {
        V2 dir = rot(V2(0, -1), deg(angs[i]));
        out.push_back({base + dir * 0.05f * R, base + dir * lens[i] * R});
    }
    return out;
}

Shape pineappleShape(V2 c, float R) {
    Shape s = pineappleBody(c, R);
    for (auto& l : pineappleLeaves(c, R))
        s = unite(s, leafShape(l.first, l.second, 0.13f * R));
    return s;
}

void pineapplePaint(Canvas& cv, V2 c, float R) {
    cv.fill(offset(pineappleShape(c, R), ow(R)), hex(0x2f3a08));
    auto leaves = pineappleLeaves(c, R);
    for (auto& l : leaves)
        leaf(cv, l.first, l.second, 0.13f * R, hex(0x3c9a3a), 1.4f);
    // The body follows the leaves to cover their roots, with a thin outline of its own to part it
    // from the crown.
    Shape b = pineappleBody(c, R);
    cv.fill(offset(b, 1.5f), hex(0x6b4200));
    V2 bc = c + V2(0, 0.3f * R);
    cv.fill(b, [=](V2 p) {
        // Sum and difference of x and y turn a square grid by 45 degrees, which gives the diamond
        // pattern. fa and fb are offsets from the centre of a diamond, so line falls to 0 on its
        // border and eye is 0 in its middle.
        V2 q = (p - bc) / (0.16f * R);
        float a = q.x + q.y, bq = q.x - q.y;
        float fa = a - std::floor(a) - 0.5f, fb = bq - std::floor(bq) - 0.5f;
        float line = std::min(0.5f - std::fabs(fa), 0.5f - std::fabs(fb));
        Col base = bodyShade(b, bc, 0.75f * R, hex(0xf5b42a), 0.35f, 0.35f)(p);
        Col col = line < 0.07f ? darken(base, 0.45f) : base;
        float eye = std::sqrt(fa * fa + fb * fb);
        if (eye < 0.12f) col = mix(hex(0x5a3a08), col, eye / 0.12f);
        return col;
    });
    gloss(cv, bc, 0.7f * R, 0.5f);
}

Col pineappleFlesh(float u, float v, float r, V2) {
    if (r > 0.92f) return hex(0xb07a10);
    if (r < 0.22f) return hex(0xfff0a8);
    float a = std::atan2(v, u);
    Col c = mix(hex(0xfff06a), hex(0xffd23a), r);
    return mix(c, hex(0xfff8c0), 0.3f * (0.5f + 0.5f * std::cos(a * 24)) * (1 - r));
}

Shape strawberryBodyShape(V2 c, float R) {
    std::vector<V2> pts = {{0.0f, -0.62f},   {0.55f, -0.7f}, {0.86f, -0.35f}, {0.74f, 0.2f},
                           {0.38f, 0.68f},   {0.0f, 0.92f},  {-0.38f, 0.68f}, {-0.74f, 0.2f},
                           {-0.86f, -0.35f}, {-0.55f, -0.7f}};
    for (auto& p : pts)
        p = c + p * R;
    return smoothBlob(pts, 6);
}

Shape strawberryShape(V2 c, float R) {
    Shape s = strawberryBodyShape(c, R);
    // The star for the calyx and the stem after it are repeated in strawberryPaint; the star's
    // numbers must match there so that the outline fits.
    s = unite(s, star(c + V2(0, -0.64f * R), 6, 0.48f * R, 0.2f * R, 0.f, 0.04f * R));
    return unite(
        s, taperSegment(c + V2(0, -0.7f * R), c + V2(0.08f * R, -0.98f * R), 0.06f * R, 0.05f * R));
}

void strawberryPaint(Canvas& cv, V2 c, float R) {
    Shape s = strawberryBodyShape(c, R);
    cv.fill(offset(strawberryShape(c, R), ow(R)), hex(0x6a0010));
    cv.fill(s, bodyShade(s, c + V2(0, 0.1f * R), R, hex(0xff2b3b), 0.35f, 0.35f));
    // Seeds in a staggered grid, each a little teardrop with a dimple.
    for (int row = 0; row < 8; ++row)
        for (int col = -5; col <= 5; ++col) {
            // Odd rows are shifted by half a column, 0.11 R. The grid is larger than the berry on
            // purpose, and the next line drops seeds outside it or within 0.06 R of its edge.
            V2 p = c + V2((col + (row % 2) * 0.5f) * 0.22f * R, (-0.42f + row * 0.18f) * R);
            if (s.d(p) > -0.06f * R) continue;
            cv.fill(ellipse(p + V2(0, 0.01f * R), 0.05f * R, 0.065f * R),
                    withAlpha(hex(0xa0001a), 0.6f));
            cv.fill(ellipse(p, 0.025f * R, 0.04f * R), hex(0xffe36a));
        }
    gloss(cv, c + V2(0, 0.1f * R), R * 0.9f, 0.65f);
    Shape cal = star(c + V2(0, -0.64f * R), 6, 0.48f * R, 0.2f * R, 0.f, 0.04f * R);
    cv.fill(cal, linear(c + V2(0, -0.9f * R), c + V2(0, -0.4f * R), hex(0x6fd34a), hex(0x2f8a2a)));
    cv.stroke(cal, 1.2f, hex(0x1f5a1a));
    stem(cv, c + V2(0, -0.7f * R), c + V2(0.08f * R, -0.98f * R), 0.055f * R, hex(0x3f8a2a));
}

Col strawberryFlesh(float u, float v, float r, V2) {
    if (r > 0.9f) return hex(0xe8182e);
    float a = std::atan2(v, u);
    Col c = mix(hex(0xfff0f0), hex(0xff4a5a), smooth(0.25f, 0.88f, r));
    float streak = 0.5f + 0.5f * std::cos(a * 14);
    c = mix(c, hex(0xff8a94), 0.3f * streak * (1 - r));
    return c;
}

Shape peachShape(V2 c, float R) {
    // Two overlapping circles of different size give a slightly lopsided body. peachPaint builds
    // the same body again without the leaf.
    Shape b = smoothUnite(circle(c + V2(-0.1f * R, 0.05f * R), 0.86f * R),
                          circle(c + V2(0.2f * R, 0.08f * R), 0.78f * R), 0.2f * R);
    return unite(b, leafShape(c + V2(0.0f, -0.8f * R), c + V2(-0.6f * R, -1.02f * R), 0.15f * R));
}

void peachPaint(Canvas& cv, V2 c, float R) {
    Shape b = smoothUnite(circle(c + V2(-0.1f * R, 0.05f * R), 0.86f * R),
                          circle(c + V2(0.2f * R, 0.08f * R), 0.78f * R), 0.2f * R);
    cv.fill(offset(peachShape(c, R), ow(R)), hex(0x862a1a));
    PaintFn grad = linear3(c + V2(0.7f * R, -0.6f * R), c + V2(-0.6f * R, 0.8f * R), hex(0xff4f5a),
                           hex(0xff9a6a), hex(0xffd07a));
    cv.fill(b, [=](V2 p) {
        Col g = grad(p);
        float rim = 1 - sat(-b.d(p) / (0.25f * R));
        float sh = sat(len(p - (c + V2(-0.3f * R, -0.35f * R))) / (1.6f * R));
        return darken(mix(lighten(g, 0.18f), darken(g, 0.12f), sh), 0.2f * rim * rim);
    });
    // The crease.
    std::vector<V2> crease = catmull({c + V2(0.05f * R, -0.78f * R), c + V2(0.18f * R, -0.35f * R),
                                      c + V2(0.12f * R, 0.2f * R), c + V2(-0.05f * R, 0.6f * R)},
                                     6, false);
    // The crease starts 0.035 R wide and thins out towards its lower end, each piece beginning
    // with the width at which the last one ended.
    for (size_t i = 0; i + 1 < crease.size(); ++i)
        cv.fill(taperSegment(crease[i], crease[i + 1], 0.035f * R * (1 - i / float(crease.size())),
                             0.035f * R * (1 - (i + 1) / float(crease.size()))),
                withAlpha(hex(0xc0303a), 0.55f));
    // A thin white veil over skin and crease. It goes before gloss, leaf and stem, which keep
    // their full colour.
    cv.fill(b, Col(1, 1, 1, 0.08f));
    gloss(cv, c, R, 0.45f);
    leaf(cv, c + V2(0.0f, -0.8f * R), c + V2(-0.6f * R, -1.02f * R), 0.15f * R, hex(0x4aa83a),
         1.5f);
    stem(cv, c + V2(0.02f * R, -0.72f * R), c + V2(0.06f * R, -0.9f * R), 0.045f * R,
         hex(0x6b4a1a));
}

Col peachFlesh(float u, float v, float r, V2 p) {
    if (r > 0.93f) return hex(0xff6a4a);
    float stone = std::sqrt(u * u / 0.16f + v * v / 0.3f);
    if (stone < 1) {
        // The grain of the stone bends one sine wave with another. It is taken from pixel
        // positions, so its size does not follow the fruit.
        float w = 0.5f + 0.5f * std::sin(p.x * 0.9f + std::sin(p.y * 0.7f) * 2);
        return mix(hex(0x9a4a2a), hex(0x7a3418), w * 0.6f + stone * 0.3f);
    }
    // Blends by distance from the stone and not from the centre, so the red tint hugs the stone's
    // outline.
    Col c = mix(hex(0xff8a4a), hex(0xffc660), smooth(1.0f, 1.8f, stone));
    return mix(c, hex(0xff9a5a), smooth(0.8f, 0.93f, r));
}

Shape appleBody(V2 c, float R) {
    // The points at x = 0 lie further in than their neighbours, -0.62 against -0.82 at the top and
    // 0.78 against 0.86 at the bottom, which makes the two dips of an apple.
    std::vector<V2> pts = {{0.0f, -0.62f}, {0.35f, -0.82f},  {0.78f, -0.6f},  {0.94f, -0.05f},
                           {0.72f, 0.6f},  {0.32f, 0.86f},   {0.0f, 0.78f},   {-0.32f, 0.86f},
                           {-0.72f, 0.6f}, {-0.94f, -0.05f}, {-0.78f, -0.6f}, {-0.35f, -0.82f}};
    for (auto& p : pts)
        p = c + p * R;
    return smoothBlob(pts, 6);
}

Shape appleShape(V2 c, float R) {
    Shape s = appleBody(c, R);
    s = unite(
        s, taperSegment(c + V2(0, -0.6f * R), c + V2(0.1f * R, -1.0f * R), 0.06f * R, 0.045f * R));
    return unite(
        s, leafShape(c + V2(0.08f * R, -0.82f * R), c + V2(0.62f * R, -1.02f * R), 0.15f * R));
}

void applePaintCol(Canvas& cv, V2 c, float R, Col base, Col ink) {
    Shape b = appleBody(c, R);
    cv.fill(offset(appleShape(c, R), ow(R)), ink);
    cv.fill(b, [=](V2 p) {
        Col col = bodyShade(b, c, R, base, 0.35f, 0.32f)(p);
        // Faint vertical streaks of the skin.
        float st = noise2(p.x * 0.25f, p.y * 0.04f, 9);
        return mix(col, lighten(col, 0.25f), sat(st) * 0.4f);
    });
    // The dip around the stem.
    cv.fill(ellipse(c + V2(0.02f * R, -0.62f * R), 0.2f * R, 0.08f * R),
            withAlpha(darken(base, 0.45f), 0.55f), Blend::Over, 1, 3);
    gloss(cv, c, R, 0.75f);
    stem(cv, c + V2(0, -0.6f * R), c + V2(0.1f * R, -1.0f * R), 0.055f * R, hex(0x6b4218));
    leaf(cv, c + V2(0.08f * R, -0.82f * R), c + V2(0.62f * R, -1.02f * R), 0.15f * R, hex(0x4cb23a),
         1.5f);
}

void applePaint(Canvas& cv, V2 c, float R) {
    applePaintCol(cv, c, R, hex(0xe8232c), hex(0x5a0008));
}

Col appleFlesh(float u, float v, float r, V2) {
    if (r > 0.93f) return hex(0xd01a22);
    Col c = mix(hex(0xfffbe6), hex(0xfaefc0), r);
    float a = std::atan2(v, u);
    // Swells and shrinks r five times round the circle. The thin band between 0.32 and 0.36 then
    // draws a five-lobed line around the core.
    float core = r * (1 + 0.25f * std::cos(5 * a));
    if (core < 0.36f && core > 0.32f) c = mix(c, hex(0xd8d890), 0.6f);
    for (int i = 0; i < 5; ++i) {
        // Five seeds, 72 degrees apart, starting from -90 degrees. The loop ends at the first hit,
        // so a later seed cannot recolour the pixel.
        float sa = i * 2 * kPi / 5 - kPi / 2;
        bool hit;
        c = teardropSeed(u, v, 0.2f * std::cos(sa), 0.2f * std::sin(sa), 0.07f, 0.6f, hex(0x4a2410),
                         c, hit);
        if (hit) break;
    }
    return c;
}

std::vector<V2> grapeCentres(V2 c, float R) {
    std::vector<V2> out;
    int rows[] = {4, 3, 3, 2, 1};
    float r = 0.27f * R;
    for (int i = 0; i < 5; ++i)
        for (int k = 0; k < rows[i]; ++k)
            out.push_back(c + V2((k - (rows[i] - 1) * 0.5f) * 1.8f * r + ((i == 2) ? 0.2f * r : 0),
                                 (-0.42f + i * 0.33f) * R));
    return out;
}

Shape grapesShape(V2 c, float R) {
    std::vector<Shape> parts;
    for (V2 p : grapeCentres(c, R))
        parts.push_back(circle(p, 0.27f * R));
    parts.push_back(
        taperSegment(c + V2(0, -0.6f * R), c + V2(-0.05f * R, -0.98f * R), 0.06f * R, 0.05f * R));
    parts.push_back(
        leafShape(c + V2(-0.02f * R, -0.78f * R), c + V2(0.6f * R, -0.95f * R), 0.16f * R));
    return uniteAll(parts);
}

void grapesPaint(Canvas& cv, V2 c, float R) {
    cv.fill(offset(grapesShape(c, R), ow(R)), hex(0x2c4a0c));
    stem(cv, c + V2(0, -0.6f * R), c + V2(-0.05f * R, -0.98f * R), 0.05f * R, hex(0x6b4a1a));
    leaf(cv, c + V2(-0.02f * R, -0.78f * R), c + V2(0.6f * R, -0.95f * R), 0.16f * R, hex(0x3f9e3a),
         1.5f);
    auto cs = grapeCentres(c, R);
    // Back rows first so the front grapes overlap them.
    for (V2 p : cs) {
        float r = 0.27f * R;
        Shape g = circle(p, r);
        // A thin outline for each grape, drawn over its earlier neighbours, separates berries of
        // the same colour.
        cv.fill(offset(g, 1.4f), hex(0x3a5a10));
        cv.fill(g, bodyShade(g, p, r, hex(0xa6d94a), 0.3f, 0.45f));
        cv.fill(ellipse(p + V2(-0.35f * r, -0.38f * r), 0.28f * r, 0.16f * r, -0.6f),
                Col(1, 1, 1, 0.75f));
    }
}

Col grapesFlesh(float u, float v, float r, V2) {
    if (r > 0.9f) return hex(0x8cc23a);
    Col c = mix(hex(0xf2ffd8), hex(0xcdeb8a), r);
    bool hit;
    c = teardropSeed(u, v, -0.2f, 0.0f, 0.12f, 0.6f, hex(0x8a6a2a), c, hit);
    if (!hit) c = teardropSeed(u, v, 0.2f, 0.0f, 0.12f, 0.6f, hex(0x8a6a2a), c, hit);
    return c;
}

V2 cherryA(V2 c, float R) {
    return c + V2(-0.42f * R, 0.42f * R);
}
V2 cherryB(V2 c, float R) {
    return c + V2(0.4f * R, 0.5f * R);
}

Shape cherryShape(V2 c, float R) {
    V2 top = c + V2(0.05f * R, -0.88f * R);
    std::vector<Shape> parts = {circle(cherryA(c, R), 0.46f * R), circle(cherryB(c, R), 0.44f * R),
                                segment(top, cherryA(c, R) + V2(0, -0.4f * R), 0.05f * R),
                                segment(top, cherryB(c, R) + V2(0, -0.38f * R), 0.05f * R),
                                leafShape(top, top + V2(0.62f * R, 0.05f * R), 0.15f * R)};
    return uniteAll(parts);
}

void cherryPaint(Canvas& cv, V2 c, float R) {
    V2 top = c + V2(0.05f * R, -0.88f * R);
    cv.fill(offset(cherryShape(c, R), ow(R)), hex(0x3a0008));
    std::vector<V2> s1 =
        catmull({top, c + V2(-0.25f * R, -0.4f * R), cherryA(c, R) + V2(0, -0.4f * R)}, 8, false);
    std::vector<V2> s2 =
        catmull({top, c + V2(0.3f * R, -0.35f * R), cherryB(c, R) + V2(0, -0.38f * R)}, 8, false);
    // Iterates over pointers so that the two point lists are not copied.
    for (auto* s : {&s1, &s2})
        for (size_t i = 0; i + 1 < s->size(); ++i)
            cv.fill(segment((*s)[i], (*s)[i + 1], 0.04f * R), hex(0x5a8a2a));
    leaf(cv, top, top + V2(0.62f * R, 0.05f * R), 0.15f * R, hex(0x4aae3a), 1.5f);
    for (V2 p : {cherryA(c, R), cherryB(c, R)}) {
        // Tells the cherries apart by side: the left one has radius 0.46 R and the right one 0.44
        // R, as in cherryShape.
        float r = p.x < c.x ? 0.46f * R : 0.44f * R;
        Shape g = circle(p, r);
        cv.fill(offset(g, 1.2f), hex(0x3a0008));
        cv.fill(g, bodyShade(g, p, r, hex(0xd8102a), 0.35f, 0.35f));
        cv.fill(ellipse(p + V2(0, -0.85f * r), 0.18f * r, 0.07f * r),
                withAlpha(hex(0x5a0010), 0.6f));
        gloss(cv, p, r, 0.8f);
    }
}

Col cherryFlesh(float u, float v, float r, V2) {
    if (r > 0.9f) return hex(0x8a0014);
    float pit = std::sqrt(u * u + v * v / 0.8f);
    if (pit < 0.32f) return mix(hex(0xf8e0b0), hex(0xe0b880), pit / 0.32f);
    return mix(hex(0xff4a5e), hex(0xc0001e), r);
}

Shape plumShape(V2 c, float R) {
    return unite(ellipse(c + V2(0, 0.04f * R), 0.9f * R, 0.84f * R, 0.3f),
                 taperSegment(c + V2(0.05f * R, -0.78f * R), c + V2(0.18f * R, -1.0f * R),
                              0.05f * R, 0.04f * R));
}

void plumPaint(Canvas& cv, V2 c, float R) {
    Shape b = ellipse(c + V2(0, 0.04f * R), 0.9f * R, 0.84f * R, 0.3f);
    cv.fill(offset(plumShape(c, R), ow(R)), hex(0x240430));
    cv.fill(b, bodyShade(b, c, R, hex(0x8a2c9e), 0.4f, 0.35f));
    // Bloom: a misty bluish haze.
    cv.fill(b, [=](V2 p) {
        // The haze is a second fill over the shaded skin. Its colour stays the same while the
        // noise varies its alpha, so the purple shows through unevenly.
        float n = 0.5f + 0.5f * fbm(p.x * 0.05f, p.y * 0.05f, 3, 13);
        return Col(0.8f, 0.82f, 1.f, 0.16f * n);
    });
    std::vector<V2> crease = catmull(
        {c + V2(0.1f * R, -0.75f * R), c + V2(-0.25f * R, -0.2f * R), c + V2(-0.3f * R, 0.35f * R)},
        6, false);
    for (size_t i = 0; i + 1 < crease.size(); ++i)
        cv.fill(segment(crease[i], crease[i + 1], 0.025f * R), withAlpha(hex(0x3a0a48), 0.5f));
    gloss(cv, c, R, 0.6f);
    stem(cv, c + V2(0.05f * R, -0.78f * R), c + V2(0.18f * R, -1.0f * R), 0.045f * R,
         hex(0x6b5a2a));
}

Col plumFlesh(float u, float v, float r, V2) {
    if (r > 0.93f) return hex(0x6a1a7a);
    float stone = std::sqrt(u * u / 0.12f + v * v / 0.22f);
    if (stone < 1) return mix(hex(0xc87a3a), hex(0xa0582a), stone);
    return mix(hex(0xffd24a), hex(0xff8a3a), smooth(0.6f, 0.93f, r));
}

// Specials: the rainbow fruit and the time bonus.
Shape roundShape(V2 c, float R) {
    // Silhouette for both the rainbow fruit and the clock; the flesh functions change to the rim
    // colour near its edge.
    return circle(c, 0.93f * R);
}

void rainbowPaint(Canvas& cv, V2 c, float R) {
    Shape s = roundShape(c, R);
    cv.fill(offset(s, ow(R) + 2.5f), Col(1, 1, 1, 0.9f));
    cv.fill(offset(s, ow(R)), hex(0x3a1050));
    cv.fill(s, [=](V2 p) {
        V2 q = (p - c) / R;
        // Position along a slanted axis, 0.5 at the centre. Multiplying by 0.85 before hsv keeps
        // most of the span short of a full turn of the hue.
        float band = (q.x * 0.8f + q.y) * 0.5f + 0.5f;
        Col col = hsv(band * 0.85f, 0.75f, 1.f);
        float sh = sat(len(p - (c + V2(-0.35f * R, -0.4f * R))) / (1.6f * R));
        float rim = 1 - sat(-s.d(p) / (0.25f * R));
        return darken(mix(lighten(col, 0.25f), darken(col, 0.1f), sh), 0.35f * rim * rim);
    });
    // Swirl stripes.
    for (int i = 0; i < 5; ++i) {
        float a0 = i * 2 * kPi / 5;
        std::vector<V2> pts;
        for (int k = 0; k <= 10; ++k) {
            float t = k / 10.f;
            // Five spiral arms: the distance grows to 0.85 R while the angle turns by 1.6 radians.
            // The arms widen outwards from 0.03 R to 0.084 R and are clipped to the fruit.
            pts.push_back(c + rot(V2(t * 0.85f * R, 0), a0 + t * 1.6f));
        }
        for (size_t k = 0; k + 1 < pts.size(); ++k)
            cv.fill(intersect(segment(pts[k], pts[k + 1], 0.03f * R + k * 0.006f * R), s),
                    Col(1, 1, 1, 0.35f));
    }
    gloss(cv, c, R, 0.85f);
    for (V2 sp : {V2(0.55f, -0.55f), V2(-0.6f, 0.45f), V2(0.35f, 0.6f)}) {
        V2 p = c + sp * R;
        cv.fill(star(p, 4, 0.16f * R, 0.04f * R), Col(1, 1, 1, 0.95f));
    }
}

Col rainbowFlesh(float, float, float r, V2) {
    if (r > 0.92f) return hex(0x3a1050);
    return hsv(r * 0.8f, 0.6f, 1.f);
}

void clockPaint(Canvas& cv, V2 c, float R) {
    Shape s = roundShape(c, R);
    cv.fill(offset(s, ow(R) + 2.5f), Col(1, 1, 1, 0.9f));
    cv.fill(offset(s, ow(R)), hex(0x0a3a6a));
    cv.fill(s, bodyShade(s, c, R, hex(0x2fa8ff), 0.3f, 0.35f));
    Shape face = circle(c, 0.68f * R);
    cv.fill(offset(face, 2.f), hex(0x0a3a6a));
    cv.fill(face, radial(c + V2(-0.2f * R, -0.2f * R), 0.9f * R, hex(0xffffff), hex(0xdceefa)));
    for (int i = 0; i < 12; ++i) {
        V2 d = rot(V2(0, -1), i * kPi / 6);
        // Every third of the twelve marks is a longer one, running from 0.48 R to 0.6 R, and is
        // thicker as well.
        float l = (i % 3 == 0) ? 0.14f : 0.08f;
        cv.fill(
            segment(c + d * (0.62f - l) * R, c + d * 0.6f * R, (i % 3 == 0 ? 0.035f : 0.02f) * R),
            hex(0x1a4a7a));
    }
    cv.fill(segment(c, c + rot(V2(0, -0.48f * R), deg(30)), 0.045f * R), hex(0x14345a));
    cv.fill(segment(c, c + rot(V2(0, -0.34f * R), deg(-80)), 0.055f * R), hex(0x14345a));
    // The hub is drawn after the two hands to hide the point where they meet.
    cv.fill(circle(c, 0.07f * R), hex(0xff4a3a));
    // "+5" badge.
    Field f = fonts().bold.line("+5", 0.42f * R, 0, 8);
    Shape t = fieldShape(f, c + V2(0.02f * R, 0.3f * R));
    cv.fill(offset(t, 2.f), hex(0xffffff));
    cv.fill(t, hex(0xff6a1a));
    gloss(cv, c, R, 0.7f);
}

Col clockFlesh(float u, float v, float r, V2) {
    if (r > 0.92f) return hex(0x1a78d0);
    if (r > 0.8f) return hex(0xbfe4ff);
    float a = std::atan2(v, u);
    float teeth = 0.5f + 0.5f * std::cos(a * 12);
    // Twelve teeth move the ring's outer edge between 0.5 and 0.58. The inner edge follows 0.16
    // further in, so the ring keeps an even thickness.
    float gear = 0.5f + 0.08f * teeth;
    if (r < gear && r > gear - 0.16f) return hex(0xffc83a);
    if (r < 0.14f) return hex(0xff8a1a);
    return mix(hex(0xfff8e8), hex(0xe8f4ff), r);
}

// A citrus wheel: the picture inside the level buttons.
Shape sliceShape(V2 c, float R) {
    return circle(c, 0.94f * R);
}
void slicePaint(Canvas& cv, V2 c, float R) {
    Shape s = sliceShape(c, R);
    cv.fill(offset(s, ow(R)), hex(0x8a3a00));
    cv.fill(s, [=](V2 p) {
        // Divides by the radius from sliceShape, so r reaches 1 exactly at the edge and the peel
        // lands on the rim.
        V2 q = (p - c) / (0.94f * R);
        float r = len(q);
        return citrusFlesh(q.x, q.y, r, hex(0xff8c10), hex(0xfff4e0), hex(0xffac30), 10);
    });
    cv.fill(s,
            radial(c + V2(-0.3f * R, -0.35f * R), 1.2f * R, Col(1, 1, 1, 0.3f), Col(1, 1, 1, 0)));
}

const std::map<std::string, FruitKind>& kinds() {
    // Built on the first call and kept for the rest of the run, so references to its entries stay
    // valid. A new fruit needs a row here; the last number can be left out, as FruitKind supplies
    // 0.36.
    static const std::map<std::string, FruitKind> k = {
        {"banana", {bananaShape, bananaPaint, bananaFlesh, hex(0x7a4f00), 0.45f}},
        {"watermelon", {melonShape, melonPaint, melonFlesh, hex(0x0d3a12)}},
        {"kiwi", {kiwiShape, kiwiPaint, kiwiFlesh, hex(0x3a220c)}},
        {"orange", {orangeShape, orangePaint, orangeFlesh, hex(0x8a3d00)}},
        {"mango", {mangoShape, mangoPaint, mangoFlesh, hex(0x7a2600)}},
        {"lemon", {lemonShape, lemonPaint, lemonFlesh, hex(0x7a6a00)}},
        {"coconut", {coconutShape, coconutPaint, coconutFlesh, hex(0x2a160a)}},
        {"pear", {pearShape, pearPaint, pearFlesh, hex(0x4a5410)}},
        {"pineapple", {pineappleShape, pineapplePaint, pineappleFlesh, hex(0x2f3a08)}},
        {"strawberry", {strawberryShape, strawberryPaint, strawberryFlesh, hex(0x6a0010)}},
        {"peach", {peachShape, peachPaint, peachFlesh, hex(0x862a1a)}},
        {"apple", {appleShape, applePaint, appleFlesh, hex(0x5a0008)}},
        {"grapes", {grapesShape, grapesPaint, grapesFlesh, hex(0x2c4a0c)}},
        {"cherry", {cherryShape, cherryPaint, cherryFlesh, hex(0x3a0008)}},
        {"plum", {plumShape, plumPaint, plumFlesh, hex(0x240430)}},
        {"rainbow", {roundShape, rainbowPaint, rainbowFlesh, hex(0x3a1050)}},
        {"clock", {roundShape, clockPaint, clockFlesh, hex(0x0a3a6a)}},
        {"slice", {sliceShape, slicePaint, orangeFlesh, hex(0x8a3a00)}},
    };
    return k;
}

// Finds the scale and centre that make the kind's silhouette fill a w x h picture.
void fitKind(const FruitKind& k, int w, int h, float margin, V2& c, float& R) {
    // Measuring once at radius 1 around the origin is enough, because the silhouettes scale with R
    // and move with c.
    Shape s = k.silhouette(V2(0, 0), 1.f);
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    // Samples a grid from -1.6 to 1.6 in steps of 0.02. A silhouette has to stay within 1.6 R of
    // its centre, and a detail thinner than a step may be missed. The longest reach here is the
    // pineapple's crown, near 1.28.
    for (int j = 0; j <= 160; ++j)
        for (int i = 0; i <= 160; ++i) {
            V2 p{-1.6f + 3.2f * i / 160, -1.6f + 3.2f * j / 160};
            if (s.d(p) < 0) {
                x0 = std::min(x0, p.x);
                y0 = std::min(y0, p.y);
                x1 = std::max(x1, p.x);
                y1 = std::max(y1, p.y);
            }
        }
    // One grid step is added because the true edge can lie between the last sample inside and the
    // next one.
    float ew = x1 - x0 + 0.02f, eh = y1 - y0 + 0.02f;
    // The outline grows with R, so solve R * (extent + 2 * 0.065) = room.
    R = std::min((w - 2 * margin) / (ew + 0.13f), (h - 2 * margin) / (eh + 0.13f));
    // Centres the bounding box and not c itself, so a leaf or stem on one side moves the body
    // over.
    c = V2(w * 0.5f, h * 0.5f) - V2((x0 + x1) * 0.5f, (y0 + y1) * 0.5f) * R;
}

}  // namespace

// Lets callers test a name first: fruitPicture and fruitPiece look it up with at(), which throws
// std::out_of_range for an unknown kind.
bool isFruitKind(const std::string& kind) {
    return kinds().count(kind) > 0;
}

Canvas fruitPicture(const std::string& kind, int w, int h) {
    const FruitKind& k = kinds().at(kind);
    Canvas cv(w, h);
    V2 c;
    float R;
    fitKind(k, w, h, 1.5f, c, R);
    k.paint(cv, c, R);
    return cv;
}

// Returns the half of the fruit on the side of n when side is 1, or the opposite half when it is
// -1, with the cut face added. The result is 40 pixels larger than w by h each way and mostly
// empty, so sizedPiece crops it. n must not be a zero vector, since it is normalised first.
Canvas fruitPiece(const std::string& kind, int w, int h, V2 n, int side) {
    const FruitKind& k = kinds().at(kind);
    n = norm(n);
    // Work on a larger canvas: the face ellipse reaches past the fruit's box.
    int W = w + 40, H = h + 40;
    Canvas whole(W, H);
    V2 c;
    float R;
    // Fits to w by h and not to the larger canvas, so a piece has the same scale as the whole
    // picture of that size. The shift by 20 then centres it in the border.
    fitKind(k, w, h, 1.5f, c, R);
    c = c + V2(20, 20);
    k.paint(whole, c, R);
    Shape sil = k.silhouette(c, R);
    // Keep the piece on `side`; the other half is removed.
    V2 keepN = n * float(-side);  // halfPlane is "inside" where dot(q - p, normal) < 0
    // With n = (1, 0) and side 1 the normal is (-1, 0), and the points right of c count as inside.
    Shape keep = halfPlane(c, keepN);
    Canvas piece(W, H);
    // The chord of the silhouette along the cut.
    V2 t{-n.y, n.x};
    // Walks from c along the cut in half pixel steps and remembers the farthest point still
    // inside. It goes on across gaps, so a leaf or stem on the cut line lengthens the chord.
    float lo = 0, hi = 0;
    for (float s = 0; s < 2 * R; s += 0.5f)
        if (sil.d(c + t * s) < 0) hi = s;
    for (float s = 0; s < 2 * R; s += 0.5f)
        if (sil.d(c - t * s) < 0) lo = s;
    // The chord is rarely centred on c. With hi = 50 and lo = 40 the middle moves 5 pixels along
    // t, and the half length is 45 * 0.97, about 43.7.
    V2 mid = c + t * ((hi - lo) * 0.5f);
    float a = (hi + lo) * 0.5f * 0.97f;
    // Narrowing the face across the cut makes it look turned away from the viewer. With the
    // default 0.36, a half length of 43.7 gives about 15.7.
    float b = a * k.faceWidth;
    float ang = std::atan2(t.y, t.x);
    Shape face = ellipse(mid, a, b, ang);
    float o = ow(R);
    // Outline of the piece and the face together, then the skin, then the face.
    piece.fill(offset(unite(intersect(sil, keep), face), o), k.ink);
    // Works on a copy of the painted fruit and erases what lies outside the kept half plane. The
    // canvas sizes match, so drawing it at the centre puts the pixels back where they were.
    Canvas skin = whole;
    skin.fill(subtract(everywhere(Box{0, 0, float(W), float(H)}), offset(keep, 0)), Col(0, 0, 0, 1),
              Blend::Erase);
    piece.draw(skin, V2(W * 0.5f, H * 0.5f));
    float ca = std::cos(-ang), sa = std::sin(-ang);
    // A local copy of the function, so that the lambda below captures just this and not the whole
    // FruitKind.
    FleshFn fl = k.flesh;
    piece.fill(face, [=](V2 p) {
        V2 q = p - mid;
        // Turns the pixel back by the angle of the face and divides by the half axes, so u and v
        // run from -1 to 1 whatever the fruit's size or cut.
        float u = (q.x * ca - q.y * sa) / a, v = (q.x * sa + q.y * ca) / b;
        float r = std::sqrt(u * u + v * v);
        // Edge pixels can lie slightly beyond the ellipse. Capping r gives them the skin colour
        // and keeps the value below 1 for the flesh functions.
        Col col = fl(u, v, std::min(r, 0.999f), p);
        // Wet shine across the face, away from the light.
        float shine = sat(1 - std::fabs(u + 0.35f) * 3) * sat(1 - std::fabs(v + 0.3f) * 2.2f);
        return lighten(col, 0.3f * shine * (r < 0.85f ? 1.f : 0.f));
    });
    piece.stroke(face, 1.2f, withAlpha(k.ink, 0.8f));
    return piece;
}

namespace {

// Direction of a cut named in the manifest: "v" splits left/right, "h" top/bottom.
V2 cutNormal(const std::string& cut) {
    // Any value but "h" gives the left/right cut.
    return cut == "h" ? V2(0, 1) : V2(1, 0);
}

int pieceSide(const std::string& piece) {
    // With the normal (1, 0) side +1 is the right piece; with (0, 1) it is the bottom one.
    return (piece == "right" || piece == "bottom") ? 1 : -1;
}

Canvas sizedFruit(const Entry& e) {
    std::string kind = e.str("kind");
    return fruitPicture(kind, int(e.num("w", 120)), int(e.num("h", 120)));
}

Canvas sizedPiece(const Entry& e) {
    std::string kind = e.str("kind");
    Canvas p = fruitPiece(kind, int(e.num("w", 120)), int(e.num("h", 120)),
                          cutNormal(e.str("cut", "v")), pieceSide(e.str("piece", "left")));
    // Trims the empty border, leaving 1 pixel, so the size of the result depends on the piece and
    // is not the w by h asked for.
    return cropToContent(p, 1);
}

Canvas lockedSlice(const Entry& e) {
    int w = int(e.num("w", 104)), h = int(e.num("h", 104));
    Canvas cv = fruitPicture("slice", w, h);
    // Greyed out, with a padlock over it.
    for (size_t i = 0; i < cv.px.size(); i += 4) {
        float g = (cv.px[i] * 0.3f + cv.px[i + 1] * 0.59f + cv.px[i + 2] * 0.11f);
        cv.px[i] = cv.px[i + 1] = cv.px[i + 2] = g * 0.75f;
    }
    // A safe's dial over it: round, with a three-spoke handle, so it turns with its button as a
    // dial would rather than a padlock lying at a tilt.
    V2 c{w * 0.5f, h * 0.5f};
    float s = w / 104.f;
    Shape dial = circle(c, 30 * s);
    cv.fill(offset(dial, 2.5f), hex(0x4a2a00));
    cv.fill(dial, radial(c + V2(-8 * s, -8 * s), 40 * s, hex(0xffe27a), hex(0xc07a10)));
    cv.stroke(circle(c, 22 * s), 2 * s, hex(0x8a5a10));
    for (int i = 0; i < 12; ++i) {
        V2 d{std::cos(i * kPi / 6), std::sin(i * kPi / 6)};
        const float inner = i % 3 == 0 ? 23 * s : 25 * s;
        cv.fill(segment(c + d * inner, c + d * (28 * s), 1.2f * s), hex(0x6a4000));
    }
    for (int i = 0; i < 3; ++i) {
        const float a = -kPi / 2 + i * 2 * kPi / 3;
        V2 d{std::cos(a), std::sin(a)};
        Shape spoke = unite(segment(c, c + d * (17 * s), 3 * s), circle(c + d * (17 * s), 4 * s));
        cv.fill(offset(spoke, 1.5f), hex(0x4a2a00));
        cv.fill(spoke, hex(0xe0e4ea));
    }
    cv.fill(offset(circle(c, 7 * s), 1.5f), hex(0x2a2a30));
    cv.fill(circle(c, 7 * s),
            linear(c - V2(0, 7 * s), c + V2(0, 7 * s), hex(0xf0f2f6), hex(0x8a9098)));
    cv.fill(ellipse(c + V2(-12 * s, -14 * s), 9 * s, 3.5f * s, -0.6f), Col(1, 1, 1, 0.45f));
    return cv;
}

}  // namespace

// Makes the three kinds of fruit picture available by name. The keys share one table with the
// other art, so they must not clash with names used elsewhere.
void addFruitArt(ArtTable& t) {
    t["fruit"] = sizedFruit;
    t["fruit_piece"] = sizedPiece;
    t["locked_slice"] = lockedSlice;
}

}  // namespace ag
