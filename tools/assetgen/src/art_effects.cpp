// Effects: the bomb and its fuse, juice splashes that burst and fade, the explosion, the blade
// trail strips and the little particle pictures.
#include <algorithm>
#include <cmath>

#include "art.h"
#include "art_util.h"
#include "particles.h"

namespace ag {

// Names must match exactly; anything else, an empty name included, gives pure white. The "white"
// family is a warm cream instead, so the two can be told apart.
Col juiceColour(const std::string& f) {
    if (f == "yellow") return hex(0xffd21f);
    if (f == "green") return hex(0x7fd43a);
    if (f == "white") return hex(0xfff6e0);
    if (f == "red") return hex(0xf0162c);
    if (f == "juhong") return hex(0xff5a1f);
    if (f == "zengse") return hex(0xff9a10);
    return hex(0xffffff);
}

// Paints back to front: ink outline, fuse, body, band, cap, gloss, then spark. Sizes scale with R,
// taken from the smaller side, so a 130 x 140 picture has R = 44.2 and its centre at (57.2, 84).
// The frame number feeds nothing but the random generator, so the bomb stays still while the spark
// flickers.
Canvas bombPicture(int frame, int w, int h) {
    Canvas cv(w, h);
    float R = std::min(w, h) * 0.34f;
    V2 c{w * 0.44f, h * 0.6f};
    Shape bodyS = circle(c, R);
    V2 capDir = norm(V2(0.62f, -0.78f));
    V2 capC = c + capDir * (R * 0.9f);
    // The added quarter turn lays the cap's width across the direction it points.
    float capAng = std::atan2(capDir.y, capDir.x) + kPi / 2;
    Shape cap = rect(capC, V2(R * 0.26f, R * 0.2f), R * 0.05f, capAng);
    // The fuse: a rope curling up and to the right.
    V2 f0 = capC + capDir * (R * 0.16f);
    std::vector<V2> fuse = catmull({f0, f0 + V2(R * 0.1f, -R * 0.3f),
                                    f0 + V2(R * 0.42f, -R * 0.42f), f0 + V2(R * 0.55f, -R * 0.2f)},
                                   8, false);
    std::vector<Shape> fuseParts;
    for (size_t i = 0; i + 1 < fuse.size(); ++i)
        fuseParts.push_back(segment(fuse[i], fuse[i + 1], R * 0.075f));
    Shape fuseS = uniteAll(fuseParts);
    Col ink = hex(0x0a0a12);
    // The united silhouette is grown by 3.5 and filled first. Later fills cover its inside and
    // leave a dark rim, with no ink line where fuse, cap and body meet.
    cv.fill(offset(unite(unite(bodyS, cap), fuseS), 3.5f), ink);
    cv.fill(fuseS, hex(0xc8a070));
    // Marks every second inner point of the rope, leaving both ends bare. Writing the test as i +
    // 1 < size avoids unsigned wrap-around.
    for (size_t i = 1; i + 1 < fuse.size(); i += 2)
        cv.fill(
            segment(fuse[i] - V2(R * 0.04f, -R * 0.02f), fuse[i] + V2(R * 0.04f, -R * 0.03f), 0.9f),
            hex(0x7a5a30));
    // Shades from a highlight up and left of the centre. The square root makes it darken early: a
    // quarter of the way out, the mix is already half dark.
    cv.fill(bodyS, [=](V2 p) {
        float l = sat(len(p - (c + V2(-0.4f * R, -0.45f * R))) / (1.7f * R));
        return mix(hex(0x5a5f78), hex(0x12121c), std::sqrt(l));
    });
    // A red warning band makes the bomb read at a glance.
    Shape band = intersect(ring(c, R * 0.62f, R * 0.08f), bodyS);
    cv.fill(band, withAlpha(hex(0xff2a2a), 0.85f));
    cv.fill(cap,
            linear(capC - V2(R * 0.2f, 0), capC + V2(R * 0.2f, 0), hex(0xe0c070), hex(0x8a6a20)));
    cv.stroke(cap, 1.5f, ink);
    gloss(cv, c, R, 0.8f);
    // Flickering spark: its size, rays and colour change from frame to frame.
    V2 sp = fuse.back();
    // Seeded from the frame alone, so a given frame repeats exactly. The draws below share one
    // sequence, and adding one changes whatever is drawn after it.
    Rng rng{uint64_t(frame) * 7919 + 3};
    float flick = 0.75f + 0.5f * rng.uni();
    cv.fill(circle(sp, R * 0.55f * flick),
            radial(sp, R * 0.55f * flick, Col(1, 0.8f, 0.3f, 0.75f), Col(1, 0.4f, 0.1f, 0)),
            Blend::Add);
    int rays = 7 + int(rng.uni() * 4);
    for (int i = 0; i < rays; ++i) {
        float a = rng.range(0, 2 * kPi);
        float l = R * rng.range(0.18f, 0.5f) * flick;
        V2 d{std::cos(a), std::sin(a)};
        cv.fill(taperSegment(sp, sp + d * l, R * 0.05f, 0.3f), Col(1, 0.9f, 0.4f, 0.95f));
    }
    cv.fill(star(sp, 4, R * 0.3f * flick, R * 0.08f, rng.range(0, 1)), Col(1, 1, 0.85f, 1));
    cv.fill(circle(sp, R * 0.09f), Col(1, 1, 1, 1));
    for (int i = 0; i < 4; ++i) {
        V2 p = sp + V2(rng.range(-1, 1), rng.range(-1, 1)) * (R * 0.6f);
        cv.fill(circle(p, R * rng.range(0.02f, 0.05f)), Col(1, 0.85f, 0.3f, 1));
    }
    return cv;
}

namespace {

Canvas bombFrame(const Entry& e) {
    return bombPicture(e.index, int(e.num("w", 130)), int(e.num("h", 140)));
}

// A juice splash: a splat of juice that bursts out over the first frames, settles, runs a
// little and fades. Frames are numbered 1, 4, ..., 73; k = 0..24.
Canvas splashFrame(const Entry& e) {
    int S = int(e.num("size", 160));
    Canvas cv(S, S);
    std::string fam = e.str("colour");
    Col juice = juiceColour(fam);
    int k = (e.index - 1) / 3;
    float t = k / 24.f;
    float grow = 1 - std::pow(1 - std::min(1.f, k / 4.f), 2.f);
    float spread = 0.35f + 0.65f * grow;
    // It fades by drying up: the splat thins from its edges while it stays nearly opaque, so it
    // keeps its colour over any background (a splat turned see-through goes grey over blue), and
    // only its last remains turn transparent.
    float alpha = k < 19 ? 1.f : 1.f - (k - 19) / 6.f;
    alpha = std::max(alpha, 0.f);
    const float dry = k < 8 ? 0.f : (k - 8) / 16.f;
    float drip = std::max(0.f, t - 0.2f) * S * 0.12f;
    V2 c{S * 0.5f, S * 0.48f};
    Rng rng(std::hash<std::string>()(fam) % 1000 + 17);
    std::vector<Shape> parts;
    float core = S * 0.2f * (0.6f + 0.4f * grow);
    parts.push_back(circle(c, core));
    int arms = 9;
    std::vector<V2> drops;
    for (int i = 0; i < arms; ++i) {
        float a = i * 2 * kPi / arms + rng.range(-0.3f, 0.3f);
        float l = S * rng.range(0.2f, 0.36f) * spread;
        V2 d{std::cos(a), std::sin(a)};
        V2 tip = c + d * l + V2(0, drip * rng.range(0.3f, 1.f));
        parts.push_back(taperSegment(c, tip, S * 0.07f, S * rng.range(0.025f, 0.045f)));
        parts.push_back(circle(tip, S * rng.range(0.03f, 0.05f)));
        drops.push_back(c + d * (l + S * rng.range(0.06f, 0.14f) * spread) + V2(0, drip * 1.3f));
    }
    Shape splat = parts[0];
    for (size_t i = 1; i < parts.size(); ++i)
        splat = smoothUnite(splat, parts[i], S * 0.035f);
    std::vector<Shape> dropShapes;
    for (V2 d : drops)
        dropShapes.push_back(circle(d, S * rng.range(0.018f, 0.035f) * (1.2f - 0.4f * t)));
    Shape all = offset(unite(splat, uniteAll(dropShapes)), -S * 0.15f * std::pow(dry, 1.5f));
    Col edge = fam == "white" ? hex(0xc8b89a) : darken(juice, 0.3f);
    Canvas layer(S, S);
    layer.fill(offset(all, 1.5f), edge);
    layer.fill(all, [=](V2 p) {
        float r = len(p - c) / (S * 0.4f);
        return mix(lighten(juice, 0.3f), juice, sat(r));
    });
    // Wet highlights.
    layer.fill(ellipse(c + V2(-core * 0.35f, -core * 0.4f), core * 0.35f, core * 0.18f, -0.6f),
               Col(1, 1, 1, 0.55f));
    for (size_t i = 0; i < drops.size(); i += 2)
        layer.fill(circle(drops[i] + V2(-1.5f, -1.5f), S * 0.008f), Col(1, 1, 1, 0.6f));
    if (k == 0) {
        // The first frame is only the burst: a small splat and flying drops.
        layer.multiplyAlpha(0.95f);
    }
    cv.draw(layer, V2(S * 0.5f, S * 0.5f), 1.f, 0.f, alpha * 0.92f);
    return cv;
}

Canvas explosionFrame(const Entry& e) {
    int S = int(e.num("size", 220));
    Canvas cv(S, S);
    int k = e.index - 1;  // 0..12
    V2 c{S * 0.5f, S * 0.5f};
    float t = k / 12.f;
    Rng rng(99);
    if (k == 0) {
        // The flash: white-hot, filling the frame, with rays.
        cv.fill(circle(c, S * 0.48f),
                radial(c, S * 0.48f, Col(1, 1, 0.95f, 1), Col(1, 0.75f, 0.25f, 0)));
        cv.fill(star(c, 10, S * 0.48f, S * 0.12f, 0.2f), Col(1, 1, 0.85f, 0.9f));
        cv.fill(circle(c, S * 0.2f), Col(1, 1, 1, 1));
        return cv;
    }
    float grow = 1 - std::pow(1 - std::min(1.f, k / 5.f), 2.f);
    float R = S * (0.22f + 0.22f * grow);
    float fade = k < 6 ? 1.f : 1.f - (k - 6) / 7.f;
    // Smoke puffs grow and darken as the fire cools.
    std::vector<Shape> puffs;
    for (int i = 0; i < 11; ++i) {
        float a = i * 2 * kPi / 11 + rng.range(-0.2f, 0.2f);
        float rr = R * rng.range(0.45f, 0.75f);
        V2 p = c + V2(std::cos(a), std::sin(a)) * rr + V2(0, -t * S * 0.08f);
        puffs.push_back(circle(p, R * rng.range(0.35f, 0.5f) * (0.8f + 0.4f * t)));
    }
    puffs.push_back(circle(c, R * 0.7f));
    Shape cloud = uniteAll(puffs);
    float heat = std::max(0.f, 1 - t * 1.4f);
    Col smoke = mix(hex(0x4a4a50), hex(0x2a2a30), t);
    Canvas layer(S, S);
    // The dark edge comes with the smoke; the fireball itself is all fire.
    if (t > 0.3f)
        layer.fill(offset(cloud, 2), withAlpha(hex(0x1a1010), 0.9f * sat((t - 0.3f) * 3)));
    layer.fill(cloud, [=](V2 p) {
        float r = len(p - c) / R;
        float n = 0.5f + 0.5f * fbm(p.x * 0.04f, p.y * 0.04f, 3, 5 + k);
        Col fire = mix(hex(0xfff6b0), mix(hex(0xffb020), hex(0xff5a10), sat(r)), sat(r * 1.1f));
        Col col = mix(smoke, fire, sat(heat * 1.6f * (1.4f - r * 0.5f - n * 0.3f)));
        return lighten(col, 0.15f * n);
    });
    if (heat > 0.3f)
        layer.fill(circle(c, R * 0.6f * heat), Col(1, 1, 0.85f, 0.9f * heat), Blend::Add, 1, 4);
    // The flash lingers as a glow over the first frames.
    if (k <= 3)
        layer.fill(circle(c, std::min(R * 1.35f, S * 0.49f)),
                   radial(c, std::min(R * 1.35f, S * 0.49f),
                          Col(1, 0.95f, 0.7f, 0.7f * (1 - k / 4.f)), Col(1, 0.6f, 0.2f, 0)),
                   Blend::Add);
    // Shock ring in the first frames.
    if (k < 6)
        layer.fill(ring(c, std::min(R * 1.25f, S * 0.46f), S * 0.012f + 2),
                   Col(1, 0.9f, 0.6f, 0.7f * (1 - k / 6.f)));
    // Flying sparks.
    for (int i = 0; i < 14; ++i) {
        float a = rng.range(0, 2 * kPi);
        float d = std::min(R * (1.0f + 0.6f * t) * rng.range(0.9f, 1.3f), S * 0.44f);
        V2 p = c + V2(std::cos(a), std::sin(a)) * d;
        V2 q = p - V2(std::cos(a), std::sin(a)) * S * 0.05f;
        layer.fill(taperSegment(p, q, S * 0.012f, 0.5f), Col(1, 0.8f, 0.3f, heat));
    }
    cv.draw(layer, c, 1.f, 0.f, sat(fade));
    return cv;
}

// The heat of a bomb about to blow: a soft disc, white in the middle, through yellow to an orange
// edge that fades out; the game tints it red and white as it flashes.
Canvas heatGlow(const Entry& e) {
    int S = int(e.num("size", 128));
    Canvas cv(S, S);
    V2 c{S * 0.5f, S * 0.5f};
    float R = S * 0.49f;
    cv.fill(circle(c, R), [=](V2 p) {
        float r = len(p - c) / R;
        if (r < 0.45f) return mix(Col(1, 1, 1, 1), Col(1, 0.92f, 0.6f, 1), sat(r / 0.45f));
        float u = sat((r - 0.45f) / 0.55f);
        return mix(Col(1, 0.92f, 0.6f, 1), Col(1, 0.45f, 0.12f, 0), u * u);
    });
    return cv;
}

// A blade trail strip: bright along the middle row (v = 0.5) and fading to the edges, a little
// brighter at the head (u < 0.25).
Canvas trailStrip(const Entry& e) {
    int W = 128, H = 64;
    Canvas cv(W, H);
    // Colours are read as hexadecimal digits; text that does not start as a hex number, such as
    // one with a leading #, parses as 0 and gives black.
    Col glow = hex(uint32_t(std::strtoul(e.str("glow", "66ccff").c_str(), nullptr, 16)));
    Col core = hex(uint32_t(std::strtoul(e.str("core", "ffffff").c_str(), nullptr, 16)));
    bool rainbow = e.str("rainbow") == "1";
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Samples at pixel centres, which keeps the strip symmetric: rows 31 and 32 are
            // equally far from the middle.
            float v = (y + 0.5f) / H, u = (x + 0.5f) / W;
            float d = std::fabs(v - 0.5f) * 2;  // 0 middle, 1 edge
            float head = u < 0.25f ? 1.f : (u > 0.6f ? 0.85f : 0.95f);
            float g = std::pow(1 - d, 1.6f) * 0.85f;
            // The core colour is limited to d below 0.32, the 20 middle rows of 64; outside it the
            // glow colour stands alone.
            float k = std::pow(sat(1 - d / 0.32f), 1.5f);
            Col gc = rainbow ? hsv(v * 0.9f, 0.8f, 1.f) : glow;
            Col col = mix(gc, core, k);
            col.a = sat(g + k * 0.4f) * head;
            // Clears the outermost rows, 0 and 63, where d is about 0.98; the next rows in, at
            // 0.95, keep their faint glow.
            if (d > 0.97f) col.a = 0;
            cv.blendPixel(x, y, col, 1.f, Blend::Over);
        }
    return cv;
}

Canvas particlePicture(const Entry& e) {
    return particleTexture(e.str("kind", "drop"));
}

}  // namespace

// An unknown kind gives a plain white disc, while an entry that names no kind is drawn as a "drop"
// through particlePicture's default.
Canvas particleTexture(const std::string& kind) {
    int S = 64;
    Canvas cv(S, S);
    V2 c{S * 0.5f, S * 0.5f};
    if (kind == "drop") {
        cv.fill(circle(c, S * 0.42f), radial(c, S * 0.44f, Col(1, 1, 1, 1), Col(1, 1, 1, 0.75f)));
        cv.fill(circle(c + V2(-S * 0.13f, -S * 0.13f), S * 0.1f), Col(1, 1, 1, 1));
    } else if (kind == "glow") {
        cv.fill(circle(c, S * 0.48f), radial(c, S * 0.48f, Col(1, 1, 1, 1), Col(1, 1, 1, 0)));
    } else if (kind == "star") {
        cv.fill(circle(c, S * 0.46f), radial(c, S * 0.46f, Col(1, 1, 1, 0.7f), Col(1, 1, 1, 0)));
        cv.fill(star(c, 4, S * 0.46f, S * 0.09f), Col(1, 1, 1, 1));
        cv.fill(circle(c, S * 0.12f), Col(1, 1, 1, 1));
    } else if (kind == "confetti") {
        cv.fill(rect(c, V2(S * 0.3f, S * 0.16f), S * 0.03f), Col(1, 1, 1, 1));
        // Multiplying by 0.85 darkens a thin band above the centre, so the flat piece gains a
        // fold.
        cv.fill(rect(c - V2(0, S * 0.06f), V2(S * 0.27f, S * 0.04f), S * 0.02f),
                Col(0.85f, 0.85f, 0.85f, 1), Blend::Multiply);
    } else if (kind == "streamer") {
        std::vector<V2> pts;
        // Thirteen points span 0.12 to 0.88 of the width; the last sine argument, 10.8, makes
        // about 1.7 waves.
        for (int i = 0; i <= 12; ++i)
            pts.push_back(V2(S * (0.12f + 0.76f * i / 12), c.y + std::sin(i * 0.9f) * S * 0.14f));
        for (size_t i = 0; i + 1 < pts.size(); ++i)
            cv.fill(segment(pts[i], pts[i + 1], S * 0.06f), Col(1, 1, 1, 1));
    } else if (kind == "heart") {
        // Two circles are blended into the lobes, then joined with a triangle whose tip points
        // down because y grows downward.
        Shape h = smoothUnite(
            smoothUnite(circle(c + V2(-S * 0.14f, -S * 0.06f), S * 0.18f),
                        circle(c + V2(S * 0.14f, -S * 0.06f), S * 0.18f), 2),
            polygon({c + V2(-S * 0.3f, 0), c + V2(S * 0.3f, 0), c + V2(0, S * 0.34f)}), 4);
        cv.fill(h, Col(1, 1, 1, 1));
    } else {
        cv.fill(circle(c, S * 0.4f), Col(1, 1, 1, 1));
    }
    return cv;
}

void addEffectArt(ArtTable& t) {
    t["bomb"] = bombFrame;
    t["splash"] = splashFrame;
    t["explosion"] = explosionFrame;
    t["heat_glow"] = heatGlow;
    t["trail"] = trailStrip;
    t["particle_texture"] = particlePicture;
}

}  // namespace ag
