// Full-screen pictures: the four gameplay backgrounds, the menu backgrounds, the title with its
// slice animation, the theme cards, the rainbow frenzy backdrop and the help page.
#include <algorithm>
#include <cmath>
#include <future>
#include <map>
#include <mutex>

#include "art.h"
#include "art_util.h"

namespace ag {

namespace {

// Paints complete pictures in code on float RGBA canvases, working back to front: an opaque base
// colour, then shapes and fruit, then a darkening pass on the big scenes. The table filled at the
// end maps art names to functions that take an Entry and return a finished Canvas. Backgrounds and
// the resting title go through one keyed cache and are handed out by const reference, so code that
// alters such a picture works on a copy. Scattered details come from generators with set seeds,
// which makes the order and number of random draws part of how a picture looks.
const int W = 1280, H = 720;

// Where the gameplay HUD sits (score, record and target at the top left, the clock at the top
// right; y down): the backgrounds keep these corners plain so the numbers read at a glance.
bool inHudCorner(V2 p, float margin = 0) {
    bool left = p.x < 340 + margin && p.y < 130 + margin;
    bool right = p.x > 1130 - margin && p.y < 100 + margin;
    return left || right;
}

// Soft darkening towards the corners keeps the middle, where fruit fly, clear.
void vignette(Canvas& cv, float strength) {
    V2 c{cv.w * 0.5f, cv.h * 0.5f};
    // Half the diagonal, so r is 0 in the middle and about 1 in the corners. Darkening starts at
    // 0.45 of that distance, and the ramp ends at 1.05, just outside the picture.
    float rmax = len(c);
    for (int y = 0; y < cv.h; ++y)
        for (int x = 0; x < cv.w; ++x) {
            float r = len(V2(x + 0.5f, y + 0.5f) - c) / rmax;
            // Scales colour and leaves alpha alone. It works on whatever is already on the canvas,
            // so the scenes call it last; a shape drawn afterwards would stand out at full
            // brightness.
            float k = 1 - strength * smooth(0.45f, 1.05f, r);
            float* p = &cv.px[(size_t(y) * cv.w + x) * 4];
            p[0] *= k;
            p[1] *= k;
            p[2] *= k;
        }
}

// Calls f at pixel centres, hence the half added to x and y, and overwrites what was there with
// alpha 1. It therefore has to run before any shape is drawn.
void paintPixels(Canvas& cv, const std::function<Col(float x, float y)>& f) {
    for (int y = 0; y < cv.h; ++y)
        for (int x = 0; x < cv.w; ++x) {
            Col c = f(x + 0.5f, y + 0.5f);
            float* p = &cv.px[(size_t(y) * cv.w + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = 1;
        }
}

// A palm frond along a spine that curls to the right of its direction, or to the left when
// `curl` is -1.
void palmLeaf(Canvas& cv, V2 base, float ang, float length, Col col, float curl = 1) {
    V2 dir = rot(V2(1, 0), ang);
    // The direction turned a quarter turn, flipped by curl. With y down, a frond pointing right
    // with curl 1 bends downwards, and one pointing left needs -1 to droop the same way.
    V2 n = V2(-dir.y, dir.x) * curl;
    std::vector<V2> spine;
    for (int i = 0; i <= 10; ++i) {
        float t = i / 10.f;
        // The sideways offset grows with t squared, so the frond leaves its base straight and
        // bends most near the tip, where it is a quarter of its length off line.
        spine.push_back(base + dir * (length * t) + n * (length * 0.25f * t * t));
    }
    for (size_t i = 0; i + 1 < spine.size(); ++i) {
        cv.fill(segment(spine[i], spine[i + 1], 4), col);
        float t = i / 10.f;
        V2 d = norm(spine[i + 1] - spine[i]);
        V2 nn{-d.y, d.x};
        for (float s : {-1.f, 1.f}) {
            // Leaflet pairs follow a sine along the spine: short at the base, longest in the
            // middle, short at the tip. As t runs from 0 to 0.9, the added 0.05 makes the ends
            // match at 0.05 and 0.95 of the half wave and keeps the first pair from having no
            // width. A frond 290 long spreads about 81 pixels to a side at its widest.
            V2 tip = spine[i] + nn * (s * length * 0.28f * std::sin((t + 0.05f) * kPi)) +
                     d * (length * 0.06f);
            cv.fill(leafShape(spine[i], tip, length * 0.035f + 2), col);
        }
    }
}

Canvas orchard() {
    Canvas cv(W, H);
    // Warm wooden planks running across, with grain and knots.
    // Planks 140 high: the first groove runs just under the HUD rather than through it.
    paintPixels(cv, [](float x, float y) {
        // 720 rows make planks 0 to 5, the last one cut off by the bottom edge. The plank number
        // also shifts the grain sideways and seeds its noise, so neighbouring planks don't
        // continue each other's pattern.
        int plank = int(y / 140.f);
        float py = y - plank * 140.f;
        float shift = plank * 173.f;
        float g = fbm((x + shift) * 0.004f, y * 0.05f, 5, plank + 1);
        // Noise bends the sine's phase, which turns even stripes into wavering grain lines.
        float ring = std::sin((x + shift) * 0.02f + g * 9);
        Col a = hex(0xc9823f), b = hex(0x9a5a26);
        Col col = mix(a, b, sat(0.5f + 0.35f * ring + 0.5f * g));
        col = mix(col, lighten(col, 0.12f), plank % 2 ? 0.f : 0.5f);
        // Distance to the nearer plank edge. The outer 3 pixels fade from half dark at the joint
        // to nothing, and the next 3 are a light bevel; at y = 141, for instance, the distance is
        // 1 and the darkening about a third.
        float groove = std::min(py, 140.f - py);
        if (groove < 3)
            col = darken(col, 0.5f * (1 - groove / 3));
        else if (groove < 6)
            col = lighten(col, 0.08f);
        return col;
    });
    Rng rng(5);
    for (int i = 0; i < 7; ++i) {
        // Braces evaluate left to right, so x takes the first draw and y the second.
        V2 k{rng.range(60, 1220), rng.range(40, 680)};
        // A knot in a HUD corner is moved down, not drawn again, so the random sequence behind it
        // stays in step. Its y is below 150 there, so adding 200 puts it clear of both corners.
        if (inHudCorner(k, 20)) k.y += 200;
        cv.fill(ellipse(k, rng.range(8, 14), rng.range(4, 7)), withAlpha(hex(0x5a2e10), 0.7f),
                Blend::Over, 1, 3);
        cv.stroke(ellipse(k, 18, 9), 2, withAlpha(hex(0x6a3a18), 0.35f));
    }
    // Old juice stains give the board some history.
    for (int i = 0; i < 5; ++i) {
        V2 p{rng.range(150, 1130), rng.range(120, 640)};
        Col s = i % 2 ? hex(0xd04020) : hex(0x70a020);
        cv.fill(circle(p, rng.range(30, 60)), withAlpha(s, 0.08f), Blend::Over, 1, 20);
    }
    // Sprigs of leaves in the bottom corners and on the sides, under the HUD.
    struct Sprig {
        // The stem point, placed just outside the picture so the leaves seem to grow in from the
        // edge.
        V2 at;
        // Radians with y down, so -0.6 points up and to the right and -2.5 up and to the left. The
        // size scales both leaf length and width.
        float angle, size;
    };
    for (const Sprig& s : {Sprig{V2(-20, 730), -0.6f, 1}, Sprig{V2(1300, 730), -2.5f, 1},
                           Sprig{V2(-20, 300), 0.15f, 0.7f}, Sprig{V2(1300, 260), 2.95f, 0.7f}})
        for (int i = 0; i < 3; ++i) {
            // Three leaves fan out 0.35 radians apart around the sprig's angle, each 20 pixels
            // longer than the one before at size 1.
            float a = s.angle + (i - 1) * 0.35f;
            V2 tip = s.at + rot(V2((170 + i * 20.f) * s.size, 0), a);
            leaf(cv, s.at, tip, 34 * s.size, hex(i == 1 ? 0x4aa83a : 0x3a8a30), 3);
        }
    vignette(cv, 0.55f);
    return cv;
}

Canvas beach() {
    Canvas cv(W, H);
    paintPixels(cv, [](float x, float y) {
        float t = y / H;
        Col sky = mix(hex(0x2fb8e8), hex(0x0a6aa8), t);
        // Light rays spread from (900, -200), above the top edge, so their meeting point isn't
        // visible. The factor (1 - t) below fades them out towards the bottom.
        float ray = 0.5f + 0.5f * std::sin(std::atan2(y + 200, x - 900) * 22);
        sky = lighten(sky, 0.06f * ray * (1 - t));
        float n = fbm(x * 0.003f, y * 0.006f, 4, 21);
        return lighten(sky, 0.06f * n);
    });
    // Waves near the bottom and sand.
    for (int i = 0; i < 3; ++i) {
        float yb = 560 + i * 40.f;
        std::vector<V2> pts = {V2(-10, 730)};
        for (int x = -10; x <= 1290; x += 20)
            pts.push_back(V2(float(x), yb + 10 * std::sin(x * 0.02f + i * 1.7f)));
        pts.push_back(V2(1290, 730));
        cv.fill(polygon(pts), withAlpha(i == 2 ? hex(0xf2d89a) : lighten(hex(0x3ac8e8), 0.2f * i),
                                        i == 2 ? 1.f : 0.45f));
    }
    Rng rng(8);
    for (int i = 0; i < 60; ++i) {
        // The sand's wavy edge lies at 640 plus or minus 10, so grains from 650 down are placed on
        // sand and not on water.
        V2 p{rng.range(0, 1280), rng.range(650, 720)};
        cv.fill(circle(p, rng.range(1, 2.5f)), withAlpha(hex(0xc8a060), 0.6f));
    }
    // Bubbles of light.
    for (int i = 0; i < 18; ++i) {
        V2 p{rng.range(0, 1280), rng.range(0, 520)};
        cv.fill(circle(p, rng.range(10, 40)), Col(1, 1, 1, rng.range(0.03f, 0.08f)), Blend::Over, 1,
                6);
    }
    // Palm fronds reaching in from the sides, below the HUD in the top corners.
    Col frond = hex(0x1e6a3a);
    for (int i = 0; i < 4; ++i)
        palmLeaf(cv, V2(-40, 310), deg(-12 + i * 20.f), 290 - i * 20.f,
                 i % 2 ? frond : darken(frond, 0.2f));
    // Mirrors the left fronds: the angle becomes 180 degrees minus theirs, so -12 turns into 192,
    // and the curl is negated to match.
    for (int i = 0; i < 4; ++i)
        palmLeaf(cv, V2(1320, 310), deg(192 - i * 20.f), 290 - i * 20.f,
                 i % 2 ? frond : darken(frond, 0.2f), -1);
    vignette(cv, 0.45f);
    return cv;
}

Canvas sunset() {
    Canvas cv(W, H);
    paintPixels(cv, [](float x, float y) {
        float t = y / H;
        // Two gradients that share the orange at t = 0.55, y = 396, so no seam shows where they
        // meet.
        Col c = t < 0.55f ? mix(hex(0x4a2a7a), hex(0xff7a4a), t / 0.55f)
                          : mix(hex(0xff7a4a), hex(0xffc06a), (t - 0.55f) / 0.45f);
        float n = fbm(x * 0.002f, y * 0.01f, 4, 31);
        return lighten(c, 0.08f * n);
    });
    V2 sun{640, 520};
    cv.fill(circle(sun, 260), radial(sun, 260, Col(1, 0.9f, 0.6f, 0.5f), Col(1, 0.7f, 0.4f, 0)),
            Blend::Over, 1, 4);
    cv.fill(circle(sun, 120),
            linear(sun - V2(0, 120), sun + V2(0, 120), hex(0xfff2b0), hex(0xffa04a)));
    // Stripes across the sun.
    for (int i = 0; i < 4; ++i)
        cv.fill(
            intersect(rect(sun + V2(0, 30 + i * 24.f), V2(130, 4 + i * 1.5f)), circle(sun, 121)),
            hex(0xff8a4a));
    // Mountains and the dojo roofline.
    std::vector<V2> m = {V2(-10, 730), V2(-10, 560), V2(160, 470),  V2(330, 560),  V2(520, 500),
                         V2(700, 590), V2(900, 480), V2(1100, 560), V2(1290, 500), V2(1290, 730)};
    cv.fill(smoothBlob(m, 3), hex(0x4a2050));
    std::vector<V2> m2 = {V2(-10, 730), V2(-10, 620),  V2(260, 580),  V2(520, 640),
                          V2(800, 600), V2(1060, 650), V2(1290, 600), V2(1290, 730)};
    cv.fill(smoothBlob(m2, 3), hex(0x2e1236));
    // Bamboo at both sides, cut off below the HUD so its corners stay open sky.
    for (float bx : {40.f, 95.f, 1190.f, 1245.f}) {
        // The remainder makes the tops uneven without random draws: 40, 95, 1190 and 1245 give
        // 170, 185, 200 and 175, all below the HUD corners. The stems run down to 740, past the
        // bottom edge.
        float w = 18, top = 170 + std::fmod(bx, 40.f);
        V2 c{bx, (top + 740) * 0.5f}, half{w, (740 - top) * 0.5f};
        cv.fill(rect(c, half), hex(0x2a5a2a));
        cv.fill(rect(c - V2(5, 0), V2(5, half.y)), withAlpha(hex(0x5aa04a), 0.6f));
        // The cut top shows the hollow stem.
        cv.fill(ellipse(V2(bx, top), w, 5), hex(0x1a3a1a));
        cv.fill(ellipse(V2(bx, top), w - 5, 3), hex(0xb8c878));
        for (float yy = top + 90; yy < 720; yy += 110)
            cv.fill(rect(V2(bx, yy), V2(w + 3, 4), 2), hex(0x1a3a1a));
    }
    for (float bx : {40.f, 1245.f})
        for (int i = 0; i < 3; ++i) {
            // Leaves on the left stem point into the picture at -20, 5 and 30 degrees; the right
            // stem uses 180 minus these angles.
            float a = bx < 640 ? deg(-20 + i * 25.f) : deg(200 - i * 25.f);
            V2 b{bx, 240 + i * 140.f};
            leaf(cv, b, b + rot(V2(110, 0), a), 16, hex(0x2f6a2a), 2);
        }
    vignette(cv, 0.5f);
    return cv;
}

Canvas midnight() {
    Canvas cv(W, H);
    paintPixels(cv, [](float x, float y) {
        float t = y / H;
        Col c = mix(hex(0x0a1238), hex(0x2a1a5a), t);
        float n = fbm(x * 0.002f, y * 0.004f, 5, 41);
        return mix(c, hex(0x3a2a7a), sat(n * 0.8f + 0.1f) * 0.4f);
    });
    Rng rng(13);
    for (int i = 0; i < 180; ++i) {
        // Position, size and brightness are drawn for every star before the HUD test, so changing
        // that test doesn't move the other stars or the windows below.
        V2 p{rng.range(0, 1280), rng.range(0, 600)};
        float r = rng.range(0.6f, 1.8f), a = rng.range(0.4f, 1.f);
        // Behind the HUD the stars are faint and never sparkle.
        bool hud = inHudCorner(p, 20);
        cv.fill(circle(p, r), Col(1, 1, 0.9f, hud ? a * 0.3f : a));
        if (r > 1.5f && !hud) cv.fill(star(p, 4, r * 4, r * 0.6f), Col(1, 1, 1, 0.5f));
    }
    // The glow reaches 150 pixels. The nearest point of the right HUD corner, (1130, 100), is
    // about 166 away, so the light stays off the clock.
    V2 moon{1010, 215};
    cv.fill(circle(moon, 150), radial(moon, 150, Col(0.9f, 0.9f, 1, 0.25f), Col(0.6f, 0.6f, 1, 0)));
    // Cutting a slightly smaller circle, shifted right and up, leaves a crescent that is thick at
    // the lower left.
    cv.fill(subtract(circle(moon, 62), circle(moon + V2(26, -14), 54)), hex(0xfff6d0));
    // A string of lanterns hung between the HUD's corners, clear of the moon.
    std::vector<V2> wire =
        catmull({V2(380, -10), V2(480, 95), V2(630, 140), V2(780, 110), V2(880, -10)}, 12, false);
    for (size_t i = 0; i + 1 < wire.size(); ++i)
        cv.fill(segment(wire[i], wire[i + 1], 1.5f), hex(0x1a1a2a));
    // Lanterns hang at every eighth wire point and keep away from both ends, where the wire runs
    // off the top of the picture.
    for (size_t i = 7; i + 4 < wire.size(); i += 8) {
        V2 p = wire[i] + V2(0, 26);
        // Points 7, 15 and 23 divide to 1, 2 and 3, so the colours alternate red, orange, red.
        // Changing the step or the start can break this.
        Col lc = (i / 7) % 2 ? hex(0xff4a3a) : hex(0xffa52a);
        cv.fill(circle(p, 70), radial(p, 70, withAlpha(lc, 0.35f), withAlpha(lc, 0)), Blend::Add);
        cv.fill(segment(wire[i], p - V2(0, 18), 1.2f), hex(0x1a1a2a));
        Shape body0 = ellipse(p, 17, 21);
        cv.fill(offset(body0, 2), hex(0x3a0a0a));
        cv.fill(body0, radial(p, 22, lighten(lc, 0.5f), lc));
        for (float dx : {-8.f, 0.f, 8.f})
            cv.fill(segment(p + V2(dx, -19), p + V2(dx, 19), 0.8f),
                    withAlpha(darken(lc, 0.4f), 0.6f));
        cv.fill(rect(p - V2(0, 21), V2(8, 3)), hex(0x2a2a2a));
        cv.fill(rect(p + V2(0, 21), V2(8, 3)), hex(0x2a2a2a));
    }
    // Rooftops.
    std::vector<V2> roofs = {V2(-10, 730),  V2(-10, 620),  V2(120, 600), V2(200, 640), V2(300, 590),
                             V2(420, 650),  V2(560, 630),  V2(700, 660), V2(860, 610), V2(980, 650),
                             V2(1120, 600), V2(1290, 640), V2(1290, 730)};
    cv.fill(polygon(roofs), hex(0x070a1c));
    for (int i = 0; i < 14; ++i) {
        // Windows carry on with the stars' generator, so a different number of stars would also
        // move them. The lowest dip of the roofline is at 660, and window centres start at 665.
        V2 p{rng.range(20, 1260), rng.range(665, 710)};
        cv.fill(rect(p, V2(5, 6), 1), withAlpha(hex(0xffd06a), 0.8f));
    }
    vignette(cv, 0.4f);
    return cv;
}

Canvas welcome() {
    Canvas cv(W, H);
    // A bright sunburst behind the title, over a warm sky, with a wooden counter at the bottom.
    V2 sun{880, 80};
    paintPixels(cv, [sun](float x, float y) {
        V2 q = V2(x, y) - sun;
        float a = std::atan2(q.y, q.x);
        float r = len(q) / 1400.f;
        // The sign of the cosine gives 14 hard-edged rays instead of soft ones. A whole number of
        // waves around the circle is needed, or a break would show where atan2 jumps from pi to
        // -pi.
        float ray = std::cos(a * 14) > 0 ? 1.f : 0.f;
        Col base = mix(hex(0xffd24a), hex(0xff7a2a), sat(r * 1.3f));
        return mix(base, lighten(base, 0.18f), ray * (1 - sat(r)));
    });
    cv.fill(circle(sun, 320), radial(sun, 320, Col(1, 1, 0.85f, 0.55f), Col(1, 1, 0.8f, 0)));
    // Counter.
    cv.fill(rect(V2(640, 690), V2(660, 60)), [](V2 p) {
        float g = fbm(p.x * 0.004f, p.y * 0.08f, 4, 2);
        return mix(hex(0xb8702e), hex(0x8a4a1a), sat(0.5f + g));
    });
    cv.fill(rect(V2(640, 632), V2(660, 6)), hex(0x5a2a0a));
    cv.fill(rect(V2(640, 638), V2(660, 3)), withAlpha(hex(0xffd8a0), 0.5f));
    // Fruit on the counter and a splash at the left.
    struct Deco {
        const char* kind;
        V2 at;
        int w, h;
        float ang;
    };
    Deco deco[] = {
        {"watermelon", V2(110, 600), 200, 176, -0.2f}, {"pineapple", V2(1210, 560), 130, 170, 0.1f},
        {"orange", V2(250, 640), 110, 114, 0.f},       {"strawberry", V2(1100, 640), 90, 102, 0.3f},
        {"banana", V2(360, 664), 130, 90, 0.1f},       {"grapes", V2(980, 630), 90, 118, -0.1f}};
    for (const Deco& d : deco) {
        Canvas f = fruitPicture(d.kind, d.w, d.h);
        // The shadow is a flat ellipse near the fruit's foot, drawn first so that the fruit covers
        // its upper part. It doesn't turn with the fruit's angle.
        Shape sh = ellipse(d.at + V2(0, d.h * 0.45f), d.w * 0.42f, 10);
        cv.fill(sh, Col(0, 0, 0, 0.3f), Blend::Over, 1, 6);
        cv.draw(f, d.at, 1.f, d.ang);
    }
    vignette(cv, 0.25f);
    return cv;
}

Canvas levelBg() {
    Canvas cv(W, H);
    paintPixels(cv, [](float x, float y) {
        V2 c{640, 300};
        float r = len(V2(x, y) - c) / 900.f;
        Col base = mix(hex(0x3ad0c0), hex(0x1a6a9a), sat(r));
        // x + y is constant along a diagonal, which gives slanted stripes repeating every 80
        // pixels, half light and half plain. The 4000 is exactly 50 repeats, so it doesn't shift
        // the pattern.
        float stripe = std::fmod(x + y + 4000.f, 80.f) < 40 ? 1.f : 0.f;
        return lighten(base, 0.05f * stripe);
    });
    Rng rng(77);
    for (int i = 0; i < 26; ++i) {
        V2 p{rng.range(0, 1280), rng.range(0, 720)};
        cv.fill(circle(p, rng.range(14, 60)), Col(1, 1, 1, rng.range(0.04f, 0.1f)), Blend::Over, 1,
                8);
    }
    // Fruit silhouettes drifting in the background pattern.
    const char* kinds[] = {"apple", "orange", "cherry", "pear", "strawberry", "lemon"};
    for (int i = 0; i < 14; ++i) {
        V2 p{rng.range(0, 1280), rng.range(0, 720)};
        Canvas f = fruitPicture(kinds[i % 6], 90, 90);
        // Pixels hold colour already multiplied by alpha, so setting all three channels to alpha
        // turns the fruit white while keeping its soft edge. f is this loop's own copy, so the
        // change stays here.
        for (size_t k = 0; k < f.px.size(); k += 4) {
            float a = f.px[k + 3];
            f.px[k] = f.px[k + 1] = f.px[k + 2] = a;
        }
        cv.draw(f, p, rng.range(0.6f, 1.2f), rng.range(-0.6f, 0.6f), 0.07f);
    }
    // A wooden frame around the screen.
    Shape frame = subtract(rect(V2(640, 360), V2(650, 370)), rect(V2(640, 360), V2(624, 344), 18));
    cv.fill(frame, [](V2 p) {
        float g = fbm(p.x * 0.01f, p.y * 0.01f, 3, 9);
        return mix(hex(0xc0783a), hex(0x8a4a1a), sat(0.5f + g));
    });
    cv.stroke(rect(V2(640, 360), V2(624, 344), 18), 4, hex(0x5a2a0a));
    vignette(cv, 0.3f);
    return cv;
}

struct Cache {
    // Guards the map alone. Threads that wait for a picture do so on its future, after releasing
    // the lock.
    std::mutex m;
    // Holds futures rather than pictures, so a key can be claimed before its picture exists.
    // Entries are not removed, which keeps the references given out by cached valid for as long as
    // the cache itself exists.
    std::map<std::string, std::shared_future<Canvas>> items;
};

// The first caller for a key builds the picture and later callers get the same one, waiting if it
// isn't ready. Since make is ignored once the key is known, a key must always stand for the same
// picture. A make function must not ask for its own key, as it would wait for itself forever.
const Canvas& cached(const std::string& key, std::function<Canvas()> make) {
    static Cache cache;
    std::shared_future<Canvas> fut;
    bool mine = false;
    std::promise<Canvas> prom;
    {
        std::lock_guard<std::mutex> lock(cache.m);
        auto it = cache.items.find(key);
        if (it == cache.items.end()) {
            fut = prom.get_future().share();
            // Stored while the lock is still held, so a second thread with this key finds the
            // future and doesn't start building too.
            cache.items[key] = fut;
            mine = true;
        } else {
            fut = it->second;
        }
    }
    // Runs outside the lock, so different pictures can be built at the same time and make may
    // itself call cached with another key.
    if (mine) prom.set_value(make());
    return fut.get();
}

// The picture with its edge pixels carried `bleed` pixels further out on every side, centred as
// before: a screen shake moves the play area by a few pixels and must not show what is behind.
Canvas withBleed(const Canvas& pic, int bleed) {
    Canvas out(pic.w + 2 * bleed, pic.h + 2 * bleed);
    for (int y = 0; y < out.h; ++y) {
        const int sy = std::clamp(y - bleed, 0, pic.h - 1);
        for (int x = 0; x < out.w; ++x) {
            const int sx = std::clamp(x - bleed, 0, pic.w - 1);
            for (int k = 0; k < 4; ++k)
                out.px[(size_t(y) * out.w + x) * 4 + k] = pic.px[(size_t(sy) * pic.w + sx) * 4 + k];
        }
    }
    return out;
}

Canvas backgroundEntry(const Entry& e) {
    std::string which = e.str("scene");
    if (which == "welcome") return welcomeBackground();
    if (which == "level") return cached("level", levelBg);
    return withBleed(gameBackground(int(e.num("theme", 1))), int(e.num("bleed", 0)));
}

// ------------------------------------------------------------------ title

WordStyle titleStyle(bool second) {
    WordStyle st;
    st.top = second ? hex(0xfff27a) : hex(0xffffff);
    st.bottom = second ? hex(0xff6a1a) : hex(0xffcf2a);
    st.outline = hex(0x5a1400);
    st.outlineWidth = 8;
    st.shadowOffset = V2(0, 7);
    st.shadow = Col(0.3f, 0.05f, 0, 0.5f);
    st.gloss = 0.4f;
    return st;
}

Canvas titleBase() {
    Canvas cv(620, 200);
    const Font& f = fonts().bold;
    Shape juice = fieldShape(f.line("JUICE", 92, 2, 18), V2(250, 62), 1.f, deg(-4));
    Shape storm = fieldShape(f.line("STORM", 84, 2, 18), V2(360, 142), 1.f, deg(-4));
    // A splash behind the letters.
    Shape splat = smoothUnite(ellipse(V2(300, 100), 270, 80, deg(-4)), circle(V2(560, 60), 26), 20);
    cv.fill(offset(splat, 4), withAlpha(hex(0x9a0a1a), 0.9f));
    cv.fill(splat, linear(V2(0, 20), V2(0, 180), hex(0xff4a5a), hex(0xd0102a)));
    for (V2 d : {V2(40, 150), V2(585, 120), V2(20, 60), V2(600, 25)})
        cv.fill(circle(d, 9), hex(0xe0203a));
    drawWord(cv, juice, titleStyle(false));
    drawWord(cv, storm, titleStyle(true));
    return cv;
}

Canvas titleFrame(const Entry& e) {
    const Canvas& base = cached("title", titleBase);
    int k = e.index;  // 1..14; 1 and 14 show the title at rest
    Canvas cv(base.w, base.h);
    if (k == 1 || k == 14) {
        cv.draw(base, V2(cv.w * 0.5f, cv.h * 0.5f));
        return cv;
    }
    // The blade crosses from lower left to upper right over frames 2..7; the title splits along
    // the cut on frames 5..11 and closes again.
    V2 a{-40, 180}, b{660, 20};
    // With y down, n points to the lower side of the cut. The midpoint of a and b is (310, 100),
    // the centre of the 620 by 200 canvas, so the cut passes through the middle of the title.
    V2 dir = norm(b - a), n{-dir.y, dir.x};
    float split = 0;
    // Half a sine wave: 0 at frame 5, about 8.8 pixels at frames 8 and 9, and back to 0 at frame
    // 12, so the halves part and meet without a jump.
    if (k >= 5 && k <= 12) split = std::sin((k - 5) / 7.f * kPi) * 9.f;
    // Two full copies, because the cached title is shared and must stay whole. Each loses the half
    // on the other side of the cut.
    Canvas top = base, bottom = base;
    V2 mid = (a + b) * 0.5f;
    Shape below = halfPlane(mid, -n);
    Shape above = halfPlane(mid, n);
    top.fill(below, Col(0, 0, 0, 1), Blend::Erase);
    bottom.fill(above, Col(0, 0, 0, 1), Blend::Erase);
    V2 c{cv.w * 0.5f, cv.h * 0.5f};
    // The halves move apart across the cut and also slide 0.4 of that distance along it, in
    // opposite directions.
    cv.draw(top, c - n * split - dir * split * 0.4f);
    cv.draw(bottom, c + n * split + dir * split * 0.4f);
    if (k >= 2 && k <= 8) {
        float p = (k - 2) / 6.f;
        // The factor 1.15 brings the head to the end before the last streak frame, and the clamp
        // holds it there while the tail catches up. At frame 5 the streak spans 0.025 to 0.575 of
        // the path; at frame 8 it spans 0.6 to 1.
        V2 head = a + (b - a) * std::min(1.f, p * 1.15f);
        V2 tail = a + (b - a) * std::max(0.f, p * 1.15f - 0.55f);
        cv.fill(taperSegment(tail, head, 1, 9), Col(1, 1, 1, 0.35f), Blend::Add, 1, 6);
        cv.fill(taperSegment(tail, head, 0.5f, 4), Col(1, 1, 1, 0.95f));
        cv.fill(star(head, 4, 26, 5, 0.3f), Col(1, 1, 0.9f, 1));
    }
    // True for frames 6 to 11. Seeding with the frame number gives each frame its own drops, the
    // same on every run, and their spread across the cut follows the width of the gap.
    if (split > 1) {
        Rng rng{uint64_t(k)};
        for (int i = 0; i < 10; ++i) {
            float t = rng.uni();
            V2 p = a + (b - a) * t + n * rng.range(-1, 1) * split * 3;
            cv.fill(circle(p, rng.range(2, 5)), hex(0xffe04a));
        }
    }
    if (k >= 11) {
        // The twinkles shrink as the title comes to rest: full size at frame 11, two thirds at 12
        // and one third at 13. Frame 14 has already returned above.
        float s = (14 - k) / 3.f;
        for (V2 p : {V2(110, 40), V2(470, 160), V2(560, 80)})
            cv.fill(star(p, 4, 18 * s, 4 * s), Col(1, 1, 1, 0.9f));
    }
    return cv;
}

// ------------------------------------------------------------------ theme cards

const char* kThemeNames[] = {"SUNNY ORCHARD", "TROPICAL BEACH", "SUNSET DOJO", "MIDNIGHT MARKET"};

// t must be 1 to 4, because it indexes the name and fruit tables as t - 1, even though
// gameBackground accepts any number. The layers go down in order: shadow, frame, picture, fruit,
// name plate, lettering, and the padlock on a locked card.
Canvas themeCard(int t, bool locked, int w, int h) {
    Canvas cv(w, h);
    V2 c{w * 0.5f, h * 0.5f};
    Shape card = rect(c, V2(w * 0.5f - 8, h * 0.5f - 8), 26);
    cv.fill(transform(card, V2(0, 0), 0, 1, V2(0, 6)), Col(0, 0, 0, 0.35f), Blend::Over, 1, 6);
    Col frameCol = locked ? hex(0x8a8f98) : hex(0xffc83a);
    cv.fill(offset(card, 3), inkOf(frameCol));
    cv.fill(card, linear(c - V2(0, h * 0.5f), c + V2(0, h * 0.5f), lighten(frameCol, 0.3f),
                         darken(frameCol, 0.15f)));
    // The theme's own background as the picture.
    Canvas pic = gameBackground(t).resized(w - 40, int((w - 40) * 720.f / 1280.f));
    if (locked)
        for (size_t i = 0; i < pic.px.size(); i += 4) {
            // Weighted brightness, with green counting most, then dimmed to 0.55 so a locked card
            // looks both colourless and dark.
            float g = pic.px[i] * 0.3f + pic.px[i + 1] * 0.59f + pic.px[i + 2] * 0.11f;
            pic.px[i] = pic.px[i + 1] = pic.px[i + 2] = g * 0.55f;
        }
    Canvas clip(w, h);
    clip.draw(pic, c - V2(0, 12));
    // The window must lie inside the picture or gaps would show. On a 546 by 330 card it spans y
    // 18 to 268, and the picture spans 11 to 295.
    Shape window = rect(c - V2(0, 22), V2(w * 0.5f - 22, h * 0.5f - 40), 16);
    Canvas masked(w, h);
    masked.draw(clip, c);
    // Erases everything outside the rounded window. This happens on a separate canvas because
    // erasing on the card would take the frame away as well.
    masked.fill(subtract(everywhere(Box{0, 0, float(w), float(h)}), window), Col(0, 0, 0, 1),
                Blend::Erase);
    cv.fill(offset(window, 3), darken(frameCol, 0.5f));
    cv.draw(masked, c);
    // A few fruit of the theme on the picture.
    if (!locked) {
        const char* sets[4][3] = {{"apple", "pear", "peach"},
                                  {"coconut", "pineapple", "mango"},
                                  {"cherry", "plum", "orange"},
                                  {"grapes", "strawberry", "watermelon"}};
        for (int i = 0; i < 3; ++i) {
            Canvas f = fruitPicture(sets[t - 1][i], 96, 96);
            cv.draw(f, c + V2(-140.f + i * 140, -40 + (i == 1 ? -20.f : 0.f)), 1.f,
                    (i - 1) * 0.25f);
        }
    }
    // Name plate.
    Shape plate = rect(c + V2(0, h * 0.5f - 50), V2(w * 0.5f - 40, 32), 16);
    cv.fill(offset(plate, 3), hex(0x3a1a00));
    cv.fill(plate,
            linear(c + V2(0, h * 0.5f - 82), c + V2(0, h * 0.5f - 18),
                   locked ? hex(0x7a7f88) : hex(0xff7a2a), locked ? hex(0x4a4f58) : hex(0xd0401a)));
    WordStyle st;
    st.top = hex(0xffffff);
    st.bottom = hex(0xffe6a0);
    st.outline = hex(0x3a1400);
    st.outlineWidth = 3.5f;
    st.shadowOffset = V2(0, 2);
    std::string name = std::to_string(t) + ". " + kThemeNames[t - 1];
    // The width limit is 30 less than the plate's, which leaves 15 pixels free at either end of
    // the longest name.
    float px = fitText(fonts().bold, name, 34, w - 110);
    drawWord(cv, fieldShape(fonts().bold.line(name, px, 0, 10), c + V2(0, h * 0.5f - 52)), st);
    // Ten levels to a theme: t = 2 gives LEVELS 11 - 20.
    std::string levels = "LEVELS " + std::to_string(10 * t - 9) + " - " + std::to_string(10 * t);
    WordStyle ls = st;
    ls.bottom = hex(0xffffff);
    drawWord(cv, fieldShape(fonts().bold.line(levels, 22, 1, 8), c + V2(0, -h * 0.5f + 38)), ls);
    if (locked) {
        V2 lc = c - V2(0, 26);
        float s = 1.6f;
        // The upper part of a ring makes the bow of the padlock. The two legs start slightly above
        // the cut, so they overlap the bow and join it without a gap.
        Shape shackle = intersect(ring(lc + V2(0, -10 * s), 17 * s, 5 * s),
                                  halfPlane(lc + V2(0, -6 * s), V2(0, 1)));
        Shape legs = unite(segment(lc + V2(-17 * s, -8 * s), lc + V2(-17 * s, 2 * s), 5 * s),
                           segment(lc + V2(17 * s, -8 * s), lc + V2(17 * s, 2 * s), 5 * s));
        cv.fill(offset(unite(shackle, legs), 3), hex(0x1a1a20));
        cv.fill(unite(shackle, legs),
                linear(lc - V2(30, 0), lc + V2(30, 0), hex(0xf0f4fa), hex(0x8a9098)));
        // Drawn after the shackle so that it hides the lower ends of the legs: its top is at -5
        // and the legs end at 2, both in units of s.
        Shape lb = rect(lc + V2(0, 16 * s), V2(27 * s, 21 * s), 6 * s);
        cv.fill(offset(lb, 3), hex(0x4a2a00));
        cv.fill(lb, linear(lc, lc + V2(0, 40 * s), hex(0xffd23a), hex(0xd08a10)));
        cv.fill(circle(lc + V2(0, 12 * s), 5 * s), hex(0x5a3a00));
        cv.fill(taperSegment(lc + V2(0, 14 * s), lc + V2(0, 26 * s), 3 * s, 2 * s), hex(0x5a3a00));
        std::string hint = "CLEAR LEVEL " + std::to_string(10 * (t - 1) - 1) + " TO OPEN";
        drawWord(cv, fieldShape(fonts().bold.line(hint, 22, 0, 8), lc + V2(0, 84)), ls);
    }
    return cv;
}

Canvas themeCardEntry(const Entry& e) {
    // A nonzero index takes precedence over the theme parameter.
    int t = e.index ? e.index : int(e.num("theme", 2));
    return themeCard(t, e.str("locked") == "1", int(e.num("w", 546)), int(e.num("h", 330)));
}

Canvas frenzyBackdrop(const Entry&) {
    int w = 960, h = 480;
    Canvas cv(w, h);
    V2 c{w * 0.5f, h * 0.5f};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            V2 q{(x + 0.5f - c.x) / (w * 0.5f), (y + 0.5f - c.y) / (h * 0.5f)};
            float r = len(q);
            float a = std::atan2(q.y, q.x);
            float ray = 0.5f + 0.5f * std::cos(a * 18);
            Col col = hsv(a / (2 * kPi) + 0.5f, 0.6f, 1.f);
            // It lies over the cut halves, which fall through the middle: the rays stay light and
            // clear of the middle so the halves keep their colour.
            col.a = sat(r * 1.6f - 0.2f) * sat((1 - r) * 3) * (0.1f + 0.26f * ray);
            cv.blendPixel(x, y, col, 1.f, Blend::Over);
        }
    return cv;
}

// ------------------------------------------------------------------ help page

Canvas helpPage(const Entry&) {
    Canvas cv(W, H);
    Box b{150, 24, 1130, 700};
    V2 c{(b.x0 + b.x1) * 0.5f, (b.y0 + b.y1) * 0.5f};
    Shape outer = rect(c, V2((b.x1 - b.x0) * 0.5f, (b.y1 - b.y0) * 0.5f), 30);
    cv.fill(transform(outer, V2(0, 0), 0, 1, V2(0, 8)), Col(0, 0, 0, 0.35f), Blend::Over, 1, 8);
    cv.fill(offset(outer, 4), hex(0x5a2a0a));
    cv.fill(outer, [](V2 p) {
        float g = fbm(p.x * 0.01f, p.y * 0.1f, 4, 3);
        return mix(hex(0xc0783a), hex(0x8a4a1a), sat(0.5f + g));
    });
    // Moved down by 8 and made 26 shorter at both top and bottom, so the wooden rim is 18 wide at
    // the sides and bottom but 34 at the top, leaving room for the heading.
    Shape inner = rect(c + V2(0, 8), V2((b.x1 - b.x0) * 0.5f - 18, (b.y1 - b.y0) * 0.5f - 26), 20);
    cv.fill(offset(inner, 3), hex(0x6a3a14));
    cv.fill(inner, linear(c - V2(0, 330), c + V2(0, 330), hex(0xfffaf0), hex(0xffeccc)));
    // Heading on a ribbon.
    WordStyle head = titleStyle(false);
    head.outlineWidth = 6;
    drawWord(cv, fieldShape(fonts().bold.line("HOW TO PLAY", 54, 2, 14), V2(c.x, 74)), head);
    struct Row {
        const char* icon;
        const char* line1;
        const char* line2;
    };
    // Six rows, matched by the fixed count in the drawing loop and by a spacing that just fills
    // the panel; another row needs changes to both.
    Row rows[] = {
        {"swipe", "Swipe across the fruit to slice it.",
         "Every piece of fruit you cut scores one point."},
        {"combo", "Slice three or more in one stroke, then hold still:",
         "the combo adds a bonus point for every fruit."},
        {"bomb", "Never cut a bomb!", "Slicing a bomb blows up the level."},
        {"clock", "Cut the clock for five more seconds", "on the level clock."},
        {"rainbow", "The rainbow fruit starts a fruit frenzy",
         "on some levels: fruit fly in from both sides!"},
        {"stars", "Reach the target score before the time runs out.",
         "Score higher for up to three stars."},
    };
    float y0 = 150, dy = 88;
    Col textCol = hex(0x4a2408);
    for (int i = 0; i < 6; ++i) {
        float y = y0 + i * dy;
        V2 ic{260, y + 6};
        // A std::string, so that the comparisons below test the text and not the pointers.
        std::string icon = rows[i].icon;
        if (icon == "swipe" || icon == "combo") {
            Canvas f = fruitPicture(icon == "swipe" ? "watermelon" : "orange", 70, 64);
            cv.draw(f, ic);
            if (icon == "combo") {
                cv.draw(fruitPicture("apple", 46, 46), ic + V2(-38, 18));
                cv.draw(fruitPicture("lemon", 46, 40), ic + V2(38, 18));
            }
            cv.fill(taperSegment(ic + V2(-60, 26), ic + V2(60, -26), 1.5f, 5), Col(1, 1, 1, 1));
            cv.stroke(taperSegment(ic + V2(-60, 26), ic + V2(60, -26), 1.5f, 5), 1.5f,
                      hex(0x6aa0e0));
        } else if (icon == "bomb") {
            cv.draw(bombPicture(3, 84, 90), ic);
        } else if (icon == "clock" || icon == "rainbow") {
            // For these two the row's icon name doubles as the picture kind, so it must be a name
            // fruitPicture knows.
            cv.draw(fruitPicture(icon, 74, 74), ic);
        } else {
            // The last branch takes any other icon name. The middle star sits 10 pixels higher
            // than its neighbours.
            for (int s = 0; s < 3; ++s) {
                V2 p = ic + V2((s - 1) * 34.f, s == 1 ? -6.f : 4.f);
                Shape st = star(p, 5, 17, 8, 0, 1.5f);
                cv.fill(offset(st, 2.5f), hex(0x7a3a00));
                cv.fill(st, linear(p - V2(0, 17), p + V2(0, 17), hex(0xfff6a0), hex(0xffa010)));
            }
        }
        cv.fill(fieldShapeAtBaseline(fonts().bold.line(rows[i].line1, 27, 0, 6), V2(330, y - 2)),
                textCol);
        cv.fill(fieldShapeAtBaseline(fonts().sans.line(rows[i].line2, 25, 0, 6), V2(330, y + 30)),
                hex(0x6a3a18));
        // Separators go between rows, so the last row has none.
        if (i < 5) cv.fill(rect(V2(640, y + 50), V2(430, 1.2f)), withAlpha(hex(0xc09a70), 0.7f));
    }
    return cv;
}

}  // namespace

// Theme 1 and any number outside 2 to 4 give the orchard. The picture is built on first use and
// shared afterwards, so callers that want to change it must copy it.
const Canvas& gameBackground(int theme) {
    switch (theme) {
        case 2:
            return cached("beach", beach);
        case 3:
            return cached("sunset", sunset);
        case 4:
            return cached("midnight", midnight);
        default:
            return cached("orchard", orchard);
    }
}

const Canvas& welcomeBackground() {
    return cached("welcome", welcome);
}

// The drawing functions are private to this source file, so this table is how they are reached by
// name. An entry already under one of these names is replaced.
void addSceneArt(ArtTable& t) {
    t["background"] = backgroundEntry;
    t["title"] = titleFrame;
    t["theme_card"] = themeCardEntry;
    t["frenzy_backdrop"] = frenzyBackdrop;
    t["help_page"] = helpPage;
}

}  // namespace ag
