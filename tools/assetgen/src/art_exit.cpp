// The exit and more-games overlays: backing, panel, buttons, the list rows and the ten promoted
// games (invented ones, each with an icon and a one-line description).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "art.h"
#include "art_util.h"
#include "juicestorm_config.h"

namespace ag {

namespace {

struct Promo {
    const char* package;  // the store page the row opens (config/promoted_games.cfg)
    const char* title;
    const char* line;
    uint32_t c0, c1;
    const char* motif;
};

const Promo kPromos[10] = {
    {"com.kestrelplay.bubblereef", "Bubble Reef", "Pop bubbles with the fish of the coral reef.",
     0x3ad0ff, 0x1a5ad0, "bubble"},
    {"com.kestrelplay.pancakepanic", "Pancake Panic",
     "Flip pancakes faster than the breakfast rush.", 0xffd06a, 0xe07a1a, "pancake"},
    {"com.kestrelplay.skyferry", "Sky Ferry", "Ferry travellers between the floating islands.",
     0x8ad8ff, 0x2a7ad0, "ferry"},
    {"com.kestrelplay.mossyknights", "Mossy Knights",
     "Quest through the mossy woods for the lost treasure.", 0x8ac05a, 0x2a5a1a, "chest"},
    {"com.kestrelplay.lanternlake", "Lantern Lake", "Light the lanterns and guide the boats home.",
     0x5a5ac0, 0x14144a, "lantern"},
    {"com.kestrelplay.snowplowrally", "Snowplow Rally",
     "Plough the snowy roads and race to the finish.", 0xc8f0ff, 0x4a9ae0, "snow"},
    {"com.kestrelplay.pebblepets", "Pebble Pets", "Dig up pebbles and raise a burrow of pets.",
     0xd0b08a, 0x7a5a3a, "mole"},
    {"com.kestrelplay.comettaxi", "Comet Taxi", "Pick up fares from planet to planet, on time.",
     0x6a4ae0, 0x1a1050, "rocket"},
    {"com.kestrelplay.honeyheist", "Honey Heist", "Sneak past the bees to the sweetest honey.",
     0xffd23a, 0xc08a1a, "flower"},
    {"com.kestrelplay.tinytrains", "Tiny Trains",
     "Lay the tracks and keep the little trains running.", 0xff8a6a, 0xc03a2a, "train"},
};

// The art of the game whose store page entry n of the list opens, so that a row's picture and
// its page cannot part; null when no art is drawn for that page.
const Promo* promoFor(int n) {
    const char* package = jsconfig::promotedPackageId(std::clamp(n, 1, 10));
    for (const Promo& p : kPromos)
        if (package && std::strcmp(p.package, package) == 0) return &p;
    return nullptr;
}

const Promo& promoOrFirst(int n) {
    const Promo* p = promoFor(n);
    return p ? *p : kPromos[0];
}

void motif(Canvas& cv, const std::string& m, V2 c, float s) {
    Col w(1, 1, 1, 1);
    if (m == "bubble") {
        for (V2 o : {V2(-0.15f, 0.1f), V2(0.2f, -0.15f), V2(0.05f, -0.35f)}) {
            float r = (o.y < -0.3f ? 0.1f : (o.x > 0 ? 0.16f : 0.26f)) * s;
            cv.stroke(circle(c + o * s, r), 3, w);
            cv.fill(circle(c + o * s + V2(-r * 0.35f, -r * 0.35f), r * 0.2f), w);
        }
        Shape fish = unite(ellipse(c + V2(-0.15f * s, 0.1f * s), 0.15f * s, 0.09f * s),
                           polygon({c + V2(0.0f, 0.1f * s), c + V2(0.1f * s, 0.02f * s),
                                    c + V2(0.1f * s, 0.18f * s)}));
        cv.fill(fish, hex(0xffa01a));
    } else if (m == "rocket") {
        Shape b = ellipse(c, 0.14f * s, 0.32f * s, 0.6f);
        cv.fill(offset(b, 2), hex(0x2a2a3a));
        cv.fill(b, w);
        cv.fill(circle(c + rot(V2(0, -0.1f * s), 0.6f), 0.06f * s), hex(0x3ab0ff));
        V2 back = c + rot(V2(0, 0.32f * s), 0.6f);
        cv.fill(taperSegment(back, back + rot(V2(0, 0.2f * s), 0.6f), 0.08f * s, 0.01f * s),
                hex(0xffa01a));
        for (V2 p : {V2(-0.3f, -0.3f), V2(0.3f, 0.25f), V2(0.25f, -0.35f)})
            cv.fill(star(c + p * s, 4, 0.06f * s, 0.015f * s), hex(0xfff0a0));
    } else if (m == "pancake") {
        for (int i = 0; i < 4; ++i) {
            Shape p = ellipse(c + V2(0, (0.2f - i * 0.12f) * s), 0.32f * s, 0.08f * s);
            cv.fill(offset(p, 2), hex(0x6a3a0a));
            cv.fill(p, hex(0xf0b050));
        }
        cv.fill(rect(c + V2(0, -0.27f * s), V2(0.08f * s, 0.05f * s), 2), hex(0xfff4a0));
        cv.fill(taperSegment(c + V2(0.1f * s, -0.2f * s), c + V2(0.2f * s, 0.12f * s), 0.04f * s,
                             0.02f * s),
                hex(0xa05a10));
    } else if (m == "mole") {
        cv.fill(ellipse(c + V2(0, 0.3f * s), 0.38f * s, 0.1f * s), hex(0x5a3a1a));
        Shape head = unite(circle(c + V2(0, 0.02f * s), 0.24f * s),
                           rect(c + V2(0, 0.2f * s), V2(0.24f * s, 0.1f * s)));
        cv.fill(offset(head, 2), hex(0x2a1a0a));
        cv.fill(head, hex(0x8a5a3a));
        cv.fill(circle(c + V2(0, 0.06f * s), 0.06f * s), hex(0xff8aa0));
        for (float dx : {-0.09f, 0.09f})
            cv.fill(circle(c + V2(dx * s, -0.06f * s), 0.035f * s), hex(0x101010));
    } else if (m == "snow") {
        for (int i = 0; i < 6; ++i) {
            V2 d = rot(V2(0, -0.32f * s), i * kPi / 3);
            cv.fill(segment(c, c + d, 0.03f * s), w);
            cv.fill(segment(c + d * 0.6f, c + d * 0.6f + rot(d * 0.3f, 0.8f), 0.025f * s), w);
            cv.fill(segment(c + d * 0.6f, c + d * 0.6f + rot(d * 0.3f, -0.8f), 0.025f * s), w);
        }
    } else if (m == "ferry") {
        for (V2 o : {V2(-0.22f, 0.32f), V2(0.0f, 0.36f), V2(0.22f, 0.32f)})
            cv.fill(circle(c + o * s, 0.13f * s), Col(1, 1, 1, 0.9f));
        Shape hull = polygon({c + V2(-0.38f * s, 0.06f * s), c + V2(0.38f * s, 0.06f * s),
                              c + V2(0.27f * s, 0.24f * s), c + V2(-0.27f * s, 0.24f * s)});
        Shape cabin = rect(c + V2(-0.03f * s, -0.05f * s), V2(0.2f * s, 0.11f * s), 3);
        cv.fill(offset(unite(hull, cabin), 2), hex(0x1a2a4a));
        cv.fill(cabin, w);
        for (float dx : {-0.14f, -0.03f, 0.08f})
            cv.fill(circle(c + V2(dx * s, -0.05f * s), 0.035f * s), hex(0x3ab0ff));
        cv.fill(hull, hex(0xd03a2a));
        cv.fill(rect(c + V2(0.1f * s, -0.22f * s), V2(0.04f * s, 0.07f * s), 2), hex(0xffd23a));
    } else if (m == "lantern") {
        cv.fill(circle(c + V2(0, 0.04f * s), 0.36f * s), Col(1, 0.85f, 0.35f, 0.3f));
        cv.stroke(circle(c + V2(0, -0.28f * s), 0.08f * s), 2.5f, hex(0x2a1400));
        Shape body = rect(c + V2(0, 0.04f * s), V2(0.16f * s, 0.22f * s), 6);
        cv.fill(offset(body, 2), hex(0x2a1400));
        cv.fill(body, hex(0xffd23a));
        cv.fill(ellipse(c + V2(0, 0.06f * s), 0.06f * s, 0.11f * s), hex(0xfff8d0));
        for (float dy : {-0.2f, 0.28f})
            cv.fill(rect(c + V2(0, dy * s), V2(0.2f * s, 0.04f * s), 2), hex(0x6a3a0a));
    } else if (m == "chest") {
        Shape box = rect(c + V2(0, 0.08f * s), V2(0.3f * s, 0.18f * s), 3);
        Shape lid = rect(c + V2(0, -0.16f * s), V2(0.3f * s, 0.09f * s), 6);
        cv.fill(offset(unite(box, lid), 2), hex(0x2a1400));
        cv.fill(box, hex(0xa0601a));
        cv.fill(lid, hex(0xc0782a));
        cv.fill(rect(c + V2(0, -0.04f * s), V2(0.32f * s, 0.03f * s)), hex(0xffd23a));
        cv.fill(rect(c + V2(0, 0.02f * s), V2(0.05f * s, 0.07f * s), 2), hex(0xffd23a));
    } else if (m == "train") {
        for (V2 o : {V2(-0.3f, -0.36f), V2(-0.2f, -0.3f)})
            cv.fill(circle(c + o * s, 0.06f * s), Col(1, 1, 1, 0.85f));
        Shape engine = unite(rect(c + V2(-0.04f * s, 0.02f * s), V2(0.26f * s, 0.13f * s), 4),
                             rect(c + V2(0.17f * s, -0.15f * s), V2(0.1f * s, 0.1f * s), 3));
        engine = unite(engine, rect(c + V2(-0.18f * s, -0.17f * s), V2(0.05f * s, 0.07f * s), 2));
        cv.fill(offset(engine, 2), hex(0x2a0a0a));
        cv.fill(engine, hex(0xd03a2a));
        cv.fill(rect(c + V2(0.17f * s, -0.15f * s), V2(0.05f * s, 0.05f * s), 2), hex(0x3ab0ff));
        for (float dx : {-0.2f, 0.0f, 0.2f}) {
            cv.fill(circle(c + V2(dx * s, 0.2f * s), 0.075f * s), hex(0x202020));
            cv.fill(circle(c + V2(dx * s, 0.2f * s), 0.03f * s), hex(0xffd23a));
        }
    } else {
        for (int i = 0; i < 6; ++i) {
            V2 d = rot(V2(0, -0.16f * s), i * kPi / 3);
            cv.fill(circle(c + d, 0.11f * s), hex(0xff7ab0));
        }
        cv.fill(circle(c, 0.1f * s), hex(0xffd23a));
        cv.fill(
            taperSegment(c + V2(0, 0.25f * s), c + V2(0.02f * s, 0.45f * s), 0.03f * s, 0.02f * s),
            hex(0x2a8a3a));
    }
}

Canvas promoIcon(const Entry& e) {
    const Promo& p = promoOrFirst(e.index);
    int S = 80;
    Canvas cv(S, S);
    V2 c{S * 0.5f, S * 0.5f};
    Shape sq = rect(c, V2(36, 36), 14);
    cv.fill(offset(sq, 2.5f), darken(hex(p.c1), 0.5f));
    cv.fill(sq, linear(c - V2(0, 36), c + V2(0, 36), hex(p.c0), hex(p.c1)));
    motif(cv, p.motif, c, 72);
    cv.fill(intersect(offset(sq, -3), halfPlane(c - V2(0, 8), V2(0, 1))), Col(1, 1, 1, 0.18f));
    return cv;
}

Canvas promoDesc(const Entry& e) {
    const Promo& p = promoOrFirst(e.index);
    int w = 540, h = 72;
    Canvas cv(w, h);
    WordStyle st;
    st.top = hex(0xffffff);
    st.bottom = hex(0xfff0b0);
    st.outline = darken(hex(p.c1), 0.55f);
    st.outlineWidth = 3;
    st.shadowOffset = V2(0, 2);
    st.gloss = 0.2f;
    drawWord(cv, fieldShapeAtBaseline(fonts().bold.line(p.title, 28, 0, 8), V2(10, 32)), st);
    float px = fitText(fonts().sans, p.line, 19, w - 20);
    cv.fill(fieldShapeAtBaseline(fonts().sans.line(p.line, px, 0, 6), V2(11, 60)), hex(0x3a2410));
    return cv;
}

// Shared button painter for pillButton, promoPicture and listRow. The pressed look comes from
// three changes together: the face moves down 2 pixels, the shadow is left out and the colours get
// darker. The outline is taken from the unpressed base colour in both states. w and h must exceed
// 12 and 16, or the half sizes below stop being positive.
Canvas pill(int w, int h, Col base, const std::string& word, bool pressed, float px) {
    Canvas cv(w, h);
    V2 c{w * 0.5f, h * 0.5f - 2 + (pressed ? 2.f : 0.f)};
    // The corner radius equals the half height, which makes the ends full half circles. The 8
    // pixels taken off leave room for the outline of 3 and the shadow below.
    Shape s = rect(c, V2(w * 0.5f - 6, h * 0.5f - 8), h * 0.5f - 8);
    if (!pressed)
        cv.fill(transform(s, V2(0, 0), 0, 1, V2(0, 4)), Col(0, 0, 0, 0.35f), Blend::Over, 1, 3);
    Col b = pressed ? darken(base, 0.2f) : base;
    cv.fill(offset(s, 3), inkOf(base));
    cv.fill(s,
            linear(c - V2(0, h * 0.5f), c + V2(0, h * 0.5f), lighten(b, 0.35f), darken(b, 0.1f)));
    cv.fill(intersect(offset(s, -4), halfPlane(c, V2(0, 1))), Col(1, 1, 1, pressed ? 0.1f : 0.25f));
    WordStyle st;
    st.top = hex(0xffffff);
    st.bottom = hex(0xfff4d0);
    st.outline = inkOf(base);
    st.outlineWidth = 3;
    st.shadowOffset = V2(0, 2);
    float p = fitText(fonts().bold, word, px, w - 34);
    drawWord(cv, fieldShape(fonts().bold.line(word, p, 0, 8), c), st);
    return cv;
}

Col baseOf(const Entry& e, uint32_t def) {
    std::string v = e.str("base");
    // Reads the option as hexadecimal digits and uses def when it is absent. Text that does not
    // start with a hex number parses as 0.
    return v.empty() ? hex(def) : hex(uint32_t(std::strtoul(v.c_str(), nullptr, 16)));
}

Canvas pillButton(const Entry& e) {
    std::string word = e.str("word");
    // Option words carry underscores in place of spaces, so PLAY_FREE is shown as PLAY FREE and a
    // real underscore cannot be shown.
    std::replace(word.begin(), word.end(), '_', ' ');
    return pill(int(e.num("w", 190)), int(e.num("h", 66)), baseOf(e, 0x3ab54a), word,
                e.str("pressed") == "1", e.num("px", 30));
}

Canvas dimSheet(const Entry& e) {
    Canvas cv(int(e.num("w", 800)), int(e.num("h", 480)));
    // One flat, almost black colour with a little blue. The alpha option decides how much of what
    // lies underneath shows through.
    cv.clear(Col(0.02f, 0.02f, 0.06f, e.num("alpha", 0.62f)));
    return cv;
}

Canvas exitPanel(const Entry&) {
    int w = 780, h = 460;
    Canvas cv(w, h);
    V2 c{w * 0.5f, h * 0.5f};
    // The 8 pixel inset leaves space for the 4 pixel outline. The second gradient starts 12 pixels
    // further in, so the strip left between them reads as an orange frame.
    Shape p = rect(c, V2(w * 0.5f - 8, h * 0.5f - 8), 30);
    cv.fill(offset(p, 4), hex(0x3a1a00));
    cv.fill(p, linear(c - V2(0, h * 0.5f), c + V2(0, h * 0.5f), hex(0xffc85a), hex(0xe07a1a)));
    cv.fill(offset(p, -12),
            linear(c - V2(0, h * 0.5f), c + V2(0, h * 0.5f), hex(0xfff6e0), hex(0xffe6b8)));
    cv.stroke(offset(p, -12), 3, hex(0xb0601a));
    return cv;
}

Canvas promoPicture(const Entry&) {
    int w = 600, h = 300;
    Canvas cv(w, h);
    const Promo& p = promoOrFirst(1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float t = y / float(h);
            Col col = mix(hex(p.c0), hex(p.c1), t);
            float ray = std::cos(std::atan2(y + 80.f, x - 300.f) * 16) > 0.3f ? 0.08f : 0.f;
            cv.blendPixel(x, y, lighten(col, ray * (1 - t)), 1.f, Blend::Over);
        }
    Rng rng(4);
    for (int i = 0; i < 30; ++i) {
        V2 q{rng.range(0, float(w)), rng.range(0, float(h))};
        float r = rng.range(6, 26);
        cv.stroke(circle(q, r), 2.5f, Col(1, 1, 1, 0.6f));
        cv.fill(circle(q + V2(-r * 0.35f, -r * 0.35f), r * 0.2f), Col(1, 1, 1, 0.7f));
    }
    // Coral at the bottom.
    for (int i = 0; i < 9; ++i) {
        float x = 30 + i * 70.f;
        Col cc = i % 2 ? hex(0xff6a8a) : hex(0xffa04a);
        for (int k = 0; k < 3; ++k)
            cv.fill(taperSegment(V2(x, h + 10.f), V2(x + (k - 1) * 22.f, h - 60.f - k % 2 * 20.f),
                                 10, 5),
                    cc);
    }
    motif(cv, "bubble", V2(470, 150), 220);
    WordStyle st;
    st.top = hex(0xffffff);
    st.bottom = hex(0xbff0ff);
    st.outline = hex(0x0a2a6a);
    st.outlineWidth = 6;
    drawWord(cv, fieldShape(fonts().bold.line("BUBBLE REEF", 60, 1, 12), V2(220, 110)), st);
    Canvas play = pill(230, 74, hex(0x3ab54a), "PLAY FREE", false, 32);
    cv.draw(play, V2(220, 205));
    return cv;
}

Canvas headerBar(const Entry& e) {
    int w = 800, h = 80;
    Canvas cv(w, h);
    // A bar for the foot of the screen gets its dark edge at the top, y = 5, and one for the head
    // gets it at the bottom, y = 75.
    bool bottom = e.str("bottom") == "1";
    Shape bar = rect(V2(w * 0.5f, h * 0.5f), V2(w * 0.5f, h * 0.5f - 4));
    cv.fill(bar, linear(V2(0, 0), V2(0, float(h)), hex(0xffa02a), hex(0xd0501a)));
    cv.fill(rect(V2(w * 0.5f, bottom ? 5.f : h - 5.f), V2(w * 0.5f, 3)), hex(0x6a2a00));
    cv.fill(rect(V2(w * 0.5f, bottom ? 9.f : 9.f), V2(w * 0.5f, 2)), Col(1, 1, 1, 0.35f));
    std::string title = e.str("title");
    std::replace(title.begin(), title.end(), '_', ' ');
    if (!title.empty()) {
        WordStyle st;
        st.top = hex(0xffffff);
        st.bottom = hex(0xfff0b0);
        st.outline = hex(0x5a1a00);
        st.outlineWidth = 4;
        drawWord(cv, fieldShape(fonts().bold.line(title, 40, 2, 10), V2(w * 0.5f, h * 0.5f)), st);
    }
    return cv;
}

Canvas closeButton(const Entry& e) {
    int S = 66;
    Canvas cv(S, S);
    bool pressed = e.str("pressed") == "1";
    // The centre sits a little above the middle and drops 2 pixels when pressed, while the radius
    // shrinks from 28 to 26. The cross is built from c, so it moves along.
    V2 c{S * 0.5f, S * 0.47f + (pressed ? 2.f : 0.f)};
    roundButton(cv, c, pressed ? 26 : 28, hex(0xe8302a), pressed);
    Shape x = unite(segment(c + V2(-10, -10), c + V2(10, 10), 4),
                    segment(c + V2(-10, 10), c + V2(10, -10), 4));
    cv.fill(offset(x, 2), hex(0x5a0008));
    cv.fill(x, Col(1, 1, 1, 1));
    return cv;
}

Canvas listRow(const Entry& e) {
    int w = 784, h = 76;
    Canvas cv(w, h);
    bool pressed = e.str("pressed") == "1";
    V2 c{w * 0.5f, h * 0.5f};
    Shape row = rect(c, V2(w * 0.5f - 4, h * 0.5f - 4), 14);
    cv.fill(offset(row, 2), hex(0x8a4a1a));
    cv.fill(row, linear(c - V2(0, h * 0.5f), c + V2(0, h * 0.5f),
                        pressed ? hex(0xffd89a) : hex(0xfffaf0),
                        pressed ? hex(0xf0b060) : hex(0xffe8c0)));
    // The button takes the row's pressed state, so both change together. Centred at x = 724 and 96
    // wide, it ends at 772, inside the row's edge at 780.
    Canvas get = pill(96, 52, hex(0x3ab54a), "GET", pressed, 24);
    cv.draw(get, V2(w - 60.f, h * 0.5f + 2));
    return cv;
}

}  // namespace

const char* promotedGameTitle(int n) {
    const Promo* p = promoFor(n);
    return p ? p->title : nullptr;
}

// These keys are the names by which pictures are requested, so renaming one also means changing
// the entries that use it. Assigning to a key already in the table replaces its function.
void addExitArt(ArtTable& t) {
    t["promo_icon"] = promoIcon;
    t["promo_desc"] = promoDesc;
    t["pill_button"] = pillButton;
    t["dim_sheet"] = dimSheet;
    t["exit_panel"] = exitPanel;
    t["promo_picture"] = promoPicture;
    t["header_bar"] = headerBar;
    t["close_button"] = closeButton;
    t["list_row"] = listRow;
}

}  // namespace ag
