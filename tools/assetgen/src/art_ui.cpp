// Interface pictures: digit styles, ring buttons with their words, combo labels, the HUD pieces,
// panels, stars, toggles, arrows and page dots.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "art.h"
#include "art_util.h"

namespace ag {

namespace {

// Reads a colour written as bare hex digits: "ffa41f" becomes 0xffa41f. An empty value gives def.
// strtoul stops at the first character that is not a hex digit, so a value starting with '#'
// parses as 0 and does not fall back to def.
Col param(const Entry& e, const std::string& key, uint32_t def) {
    std::string v = e.str(key);
    return v.empty() ? hex(def) : hex(uint32_t(std::strtoul(v.c_str(), nullptr, 16)));
}

// Underscores stand for spaces in the entry's text, so "NEW_GAME" is drawn as "NEW GAME". A real
// underscore can therefore not be drawn through this helper.
std::string words(const Entry& e, const std::string& key) {
    std::string s = e.str(key);
    std::replace(s.begin(), s.end(), '_', ' ');
    return s;
}

// An empty or unknown name quietly falls through to bold, so a misspelt font shows up only in the
// picture.
const Font& fontNamed(const std::string& n) {
    const Fonts& f = fonts();
    if (n == "condensed") return f.condensed;
    if (n == "serif") return f.serif;
    if (n == "mono") return f.mono;
    if (n == "sans") return f.sans;
    return f.bold;
}

// ------------------------------------------------------------------ digits

struct DigitStyle {
    // Compared with the entry's "style" value in digit().
    const char* name;
    int w, h;
    // Requested font size. digit() may scale the glyph below it to fit the cell, but does not
    // enlarge it.
    float px;
    const char* font;
    uint32_t top, bottom, outline;
    // Outline width in pixels. It is also reserved on both sides of the glyph when digit() works
    // out the fit, so a thicker outline leaves a smaller digit.
    float ow;
};

// The first row doubles as the fallback for unknown styles, so changing which row comes first
// changes what an unmatched name draws.
const DigitStyle kDigits[] = {
    {"t", 28, 38, 40, "bold", 0xffffff, 0xffe27a, 0x7a1a00, 3.5f},
    {"y", 30, 42, 44, "bold", 0xfff27a, 0xff9a1a, 0x5a2400, 4.f},
    {"g", 40, 46, 46, "bold", 0xffffff, 0xfff0c0, 0x6a2a00, 4.5f},
    {"num", 32, 44, 44, "bold", 0xbff4ff, 0x2aa0ff, 0x0a2a5a, 4.f},
    {"gp", 32, 44, 44, "bold", 0xe4ff9a, 0x4cc22a, 0x0e3a0a, 4.f},
    {"numb", 32, 44, 44, "bold", 0xffd0f0, 0xff4aa8, 0x5a0a3a, 4.f},
    {"numj", 32, 44, 42, "serif", 0xfff6b0, 0xd89a10, 0x4a2a00, 4.f},
    {"cb", 34, 44, 44, "bold", 0xffffff, 0x9ae6ff, 0x0a3a6a, 4.f},
    {"nn", 30, 44, 46, "condensed", 0xffa0a0, 0xe0101a, 0x2a0004, 4.f},
    {"gd", 30, 44, 46, "condensed", 0xffe0a0, 0xff7a10, 0x3a1a00, 4.f},
    {"numd", 32, 44, 42, "serif", 0xe8c8ff, 0x8a3ae0, 0x240a4a, 4.f},
};

// Draws one glyph in a fixed cell, scaled so that its ink and outline stay inside. All digits of a
// style share the same canvas size.
Canvas digit(const Entry& e) {
    std::string st = e.str("style");
    const DigitStyle* s = &kDigits[0];
    for (const auto& d : kDigits)
        if (st == d.name) s = &d;
    Canvas cv(s->w, s->h);
    // The index must be 0 to 9, because it is added straight to the character '0'; 10 would give
    // ':'.
    std::string txt(1, char('0' + e.index));
    Field f = fontNamed(s->font).line(txt, s->px, 0, 10);
    float inkH = f.ink.y1 - f.ink.y0;
    // Shrinks only, as the scale is capped at 1. Style "t" is 38 high with a 3.5 outline, which
    // leaves 38 - 7 - 4 = 27 pixels: ink 30 high is scaled by 0.9.
    float sc = std::min(1.f, (s->h - 2 * s->ow - 4) / inkH);
    // The smaller of the height and width scales wins, so the digit keeps its proportions. The
    // floor of 1 keeps a glyph with hardly any ink width from blowing up the division.
    sc = std::min(sc, (s->w - 2 * s->ow - 1) / std::max(1.f, f.ink.x1 - f.ink.x0));
    // Centred one pixel high, to make up for the shadow that falls two pixels below.
    Shape ink = fieldShape(f, V2(s->w * 0.5f, s->h * 0.5f - 1), sc);
    WordStyle ws;
    ws.top = hex(s->top);
    ws.bottom = hex(s->bottom);
    ws.outline = hex(s->outline);
    ws.outlineWidth = s->ow;
    ws.shadowOffset = V2(0, 2);
    ws.shadow = Col(0, 0, 0, 0.35f);
    drawWord(cv, ink, ws);
    return cv;
}

// ------------------------------------------------------------------ ring buttons

// A turning ring with its word on the upper arc and again on the lower arc; text= is the
// words' size as a share of the band's thickness, rim=1 the way the lower word faces (below).
Canvas ringButton(const Entry& e) {
    float r = e.num("r", 120);
    float thick = e.num("thick", r * 0.3f);
    int S = int(2 * r + 10);
    Canvas cv(S, S);
    V2 c{S * 0.5f, S * 0.5f};
    Col base = param(e, "base", 0xffa41f);
    bool locked = e.str("locked") == "1";
    if (locked) base = hex(0x9aa0a8);
    float mid = r - thick * 0.5f;
    Shape band = ring(c, mid, thick * 0.5f);
    Col ink = inkOf(base);
    cv.fill(transform(offset(band, 3), V2(0, 0), 0, 1, V2(0, 4)), Col(0, 0, 0, 0.3f), Blend::Over,
            1, 3);
    cv.fill(offset(band, 3.5f), ink);
    cv.fill(band, [=](V2 p) {
        float across = (len(p - c) - mid) / (thick * 0.5f);  // -1 inner .. 1 outer
        float lightT = sat(0.5f - (p.y - c.y) / (2.2f * r));
        Col col = mix(darken(base, 0.15f), lighten(base, 0.35f), lightT);
        return mix(col, lighten(col, 0.35f), sat(1 - std::fabs(across + 0.2f) * 1.6f) * 0.6f);
    });
    // Studs between the words.
    for (float a : {kPi * 0.5f, kPi * 1.5f}) {
        V2 p = c + V2(std::sin(a), -std::cos(a)) * mid;
        cv.fill(star(p, 5, thick * 0.28f, thick * 0.12f, a), withAlpha(Col(1, 1, 1, 1), 0.9f));
    }
    std::string word = words(e, "word");
    if (!word.empty()) {
        const Font& f = fonts().bold;
        float px = thick * e.num("text", 0.62f);
        float arc = kPi * mid * 0.78f;
        px = fitText(f, word, px, arc, px * 0.08f);
        float track = px * 0.08f;
        Shape top = arcText(f, word, px, c, mid - px * 0.34f, 0.f, track, 0);
        // rim=1 writes the lower word as the upper one, its letters' tops outwards, like the
        // words round a coin: whichever way the ring has turned, one of the two stands within a
        // quarter turn of upright.
        Shape bot = e.str("rim") == "1" ? arcText(f, word, px, c, mid - px * 0.34f, kPi, track, 0)
                                        : arcText(f, word, px, c, mid + px * 0.34f, kPi, track, 1);
        Shape both = unite(top, bot);
        cv.fill(offset(both, 2.6f), ink);
        cv.fill(both, Col(1, 1, 1, 1));
    }
    // Glossy sheen on the upper part of the ring.
    Shape sheen = intersect(ring(c, mid + thick * 0.18f, thick * 0.16f),
                            halfPlane(c - V2(0, r * 0.25f), V2(0, 1)));
    cv.fill(sheen, Col(1, 1, 1, 0.28f), Blend::Over, 1, 2);
    return cv;
}

// ------------------------------------------------------------------ words and labels

WordStyle styleFrom(const Entry& e) {
    // The shadow colour is not read from the entry, so it keeps WordStyle's own default, whereas
    // digit() sets it.
    WordStyle st;
    st.top = param(e, "top", 0xffffff);
    st.bottom = param(e, "bottom", 0xffc21f);
    st.outline = param(e, "outline", 0x4a1a00);
    st.outlineWidth = e.num("ow", 5);
    st.shadowOffset = V2(0, e.num("shadow", 4));
    return st;
}

Canvas wordLabel(const Entry& e) {
    int w = int(e.num("w", 300)), h = int(e.num("h", 90));
    WordStyle st = styleFrom(e);
    Canvas cv(w, h);
    if (e.str("burst") == "1") {
        V2 c{w * 0.5f, h * 0.5f};
        Shape b = star(c, 14, h * 0.55f, h * 0.38f, 0.1f);
        Shape burst = transform(b, c, 0, 1, V2(0, 0));
        Shape wide = {
            [=](V2 p) { return burst.d(V2(c.x + (p.x - c.x) * (h / float(w)) * 1.25f, p.y)); },
            Box{0, 0, float(w), float(h)}};
        cv.fill(offset(wide, 3), withAlpha(st.outline, 0.9f));
        cv.fill(wide, radial(c, w * 0.5f, lighten(param(e, "burstcol", 0xff5a1f), 0.3f),
                             param(e, "burstcol", 0xff5a1f)));
    }
    // room= narrows the text and tx=, ty= move it off the centre (a label with a number beside it,
    // a title placed where the layout puts its picture's centre); tall= stretches the letters
    // upwards where the width is what limits them.
    const int room = int(e.num("room", float(w)));
    Canvas txt = wordPicture(words(e, "text"), fontNamed(e.str("font")), e.num("px", h * 0.7f),
                             room, h, st, e.num("track", 0), e.num("tall", 1));
    cv.draw(txt, V2(e.num("tx", w * 0.5f), e.num("ty", h * 0.5f)));
    return cv;
}

// ------------------------------------------------------------------ stars

Shape starShape(V2 c, float r) {
    // Gold and empty stars both take their outline from here, so a change keeps the two matching.
    return star(c, 5, r, r * 0.48f, 0, r * 0.08f);
}

void goldStar(Canvas& cv, V2 c, float r) {
    Shape s = starShape(c, r);
    // The outline is a tenth of the radius but at least 2 pixels, so small stars keep a visible
    // edge: r = 16 gives 2, r = 60 gives 6.
    cv.fill(offset(s, std::max(2.f, r * 0.1f)), hex(0x7a3a00));
    cv.fill(s, linear(c - V2(0, r), c + V2(0, r), hex(0xfff6a0), hex(0xffa010)));
    // The tilted half plane makes the shine end on a slant; the inset keeps it clear of the star's
    // edge.
    Shape upper = intersect(offset(s, -r * 0.12f), halfPlane(c, V2(0.3f, 1)));
    cv.fill(upper, Col(1, 1, 1, 0.35f));
}

// Uses the same shape and outline width as goldStar, so a gold star covers an empty one drawn at
// the same place and radius.
void emptyStar(Canvas& cv, V2 c, float r) {
    Shape s = starShape(c, r);
    cv.fill(offset(s, std::max(2.f, r * 0.1f)), withAlpha(hex(0x2a1a10), 0.8f));
    cv.fill(s, linear(c - V2(0, r), c + V2(0, r), hex(0x6a6a78), hex(0x3a3a48)));
    cv.fill(offset(s, -r * 0.2f), withAlpha(hex(0x2a2a36), 0.6f));
}

Canvas bigStar(const Entry& e) {
    // Radius and outline scale with the size. At 60 the centre is at y = 31.2 and the radius 27.6
    // plus a 2.8 outline, which leaves under one pixel free at the top.
    int S = int(e.num("size", 60));
    Canvas cv(S, S);
    if (e.str("empty") == "1")
        emptyStar(cv, V2(S * 0.5f, S * 0.52f), S * 0.46f);
    else
        goldStar(cv, V2(S * 0.5f, S * 0.52f), S * 0.46f);
    return cv;
}

// The entry's index is the number of gold stars, filled from the left: 0 leaves all three empty,
// and 3 or more fills them all.
Canvas starRow(const Entry& e) {
    int W = 120, H = 42;
    Canvas cv(W, H);
    for (int i = 0; i < 3; ++i) {
        // Centres fall at x = 22, 60 and 98. The middle star is larger and sits 5 pixels higher
        // than its neighbours.
        V2 c{W * 0.5f + (i - 1) * 38.f, H * 0.5f + (i == 1 ? -2.f : 3.f)};
        float r = i == 1 ? 19.f : 16.f;
        if (i < e.index)
            goldStar(cv, c, r);
        else
            emptyStar(cv, c, r);
    }
    return cv;
}

// ------------------------------------------------------------------ round buttons and icons

void noteIcon(Canvas& cv, V2 c, float s, Col col) {
    // Every measure is a fraction of s, so the note scales as a whole around c.
    Shape head1 = ellipse(c + V2(-0.32f * s, 0.38f * s), 0.2f * s, 0.15f * s, -0.4f);
    Shape head2 = ellipse(c + V2(0.3f * s, 0.26f * s), 0.2f * s, 0.15f * s, -0.4f);
    Shape st1 = rect(c + V2(-0.14f * s, -0.02f * s), V2(0.045f * s, 0.4f * s));
    Shape st2 = rect(c + V2(0.48f * s, -0.14f * s), V2(0.045f * s, 0.4f * s));
    // The beam's ends match the outer edges of the stems: -0.14 - 0.045 = -0.185 on the left and
    // 0.48 + 0.045 = 0.525 on the right. Move a stem and the beam must follow.
    Shape beam = polygon({c + V2(-0.185f * s, -0.42f * s), c + V2(0.525f * s, -0.54f * s),
                          c + V2(0.525f * s, -0.36f * s), c + V2(-0.185f * s, -0.24f * s)});
    // Joined before filling, so a translucent colour would not show darker patches where the parts
    // overlap.
    Shape all = uniteAll({head1, head2, st1, st2, beam});
    cv.fill(all, col);
}

void speakerIcon(Canvas& cv, V2 c, float s, Col col, bool waves) {
    Shape box = rect(c + V2(-0.38f * s, 0), V2(0.12f * s, 0.16f * s), 0.03f * s);
    Shape cone = polygon({c + V2(-0.3f * s, -0.16f * s), c + V2(0.02f * s, -0.42f * s),
                          c + V2(0.02f * s, 0.42f * s), c + V2(-0.3f * s, 0.16f * s)});
    cv.fill(unite(box, cone), col);
    if (waves) {
        for (int i = 0; i < 2; ++i) {
            float rr = (0.28f + 0.2f * i) * s;
            // The half plane keeps only the part of each ring to the right of 0.12 s, which turns
            // full circles into sound waves that clear the cone's edge at 0.02 s.
            Shape arc = intersect(ring(c + V2(0.0f, 0), rr, 0.05f * s),
                                  halfPlane(c + V2(0.12f * s, 0), V2(-1, 0)));
            cv.fill(arc, col);
        }
    }
}

// Shared face for round buttons. Pressing removes the shadow, darkens the face and dims the gloss,
// but does not move the button; a caller that wants it to sink passes a lower centre, as
// pauseButton does.
void roundButtonFace(Canvas& cv, V2 c, float r, Col base, bool pressed) {
    if (!pressed) cv.fill(circle(c + V2(0, 4), r), Col(0, 0, 0, 0.3f), Blend::Over, 1, 3);
    // Taken from the plain base and not the darkened one, so the outline keeps its colour when the
    // button is pressed.
    Col ink = inkOf(base);
    cv.fill(circle(c, r), ink);
    // The outline is the 3 pixel rim left uncovered here, so r is the full outer radius, unlike
    // ringButton, whose outline lies outside r.
    Shape face = circle(c, r - 3);
    Col b = pressed ? darken(base, 0.2f) : base;
    cv.fill(face, linear(c - V2(0, r), c + V2(0, r), lighten(b, 0.35f), darken(b, 0.15f)));
    cv.fill(intersect(circle(c, r - 6), halfPlane(c + V2(0, -r * 0.1f), V2(0, 1))),
            Col(1, 1, 1, pressed ? 0.12f : 0.25f));
}

Canvas toggle(const Entry& e) {
    int S = 68;
    Canvas cv(S, S);
    // Placed above the middle to leave room for the shadow: 32 + 29 + 4 comes to 65 of the 68
    // pixels.
    V2 c{S * 0.5f, S * 0.47f};
    std::string icon = e.str("icon");
    bool off = e.str("off") == "1";
    roundButtonFace(cv, c, 29, off ? hex(0x8a909a) : hex(0x3ab54a), false);
    Col w(1, 1, 1, 1);
    // Any icon other than "music" gives the speaker.
    if (icon == "music")
        noteIcon(cv, c + V2(-2, 0), 34, w);
    else
        speakerIcon(cv, c + V2(-1, 0), 34, w, !off);
    // The slash goes over either icon, and the speaker has also lost its waves by then, so off
    // does not depend on colour alone.
    if (off) {
        Shape slash = segment(c + V2(-17, 17), c + V2(17, -17), 3.5f);
        cv.fill(offset(slash, 2), hex(0x5a0008));
        cv.fill(slash, hex(0xff3a3a));
    }
    return cv;
}

Canvas pauseButton(const Entry& e) {
    int S = 76;
    Canvas cv(S, S);
    bool pressed = e.str("pressed") == "1";
    // The pressed picture sinks 2 pixels and shrinks by 2 in radius on an unchanged canvas, so the
    // two states can be swapped without moving the button.
    V2 c{S * 0.5f, S * 0.47f + (pressed ? 2.f : 0.f)};
    roundButtonFace(cv, c, pressed ? 31 : 33, hex(0xff8a1f), pressed);
    Shape bars = unite(rect(c + V2(-8, 0), V2(5, 14), 2), rect(c + V2(8, 0), V2(5, 14), 2));
    cv.fill(offset(bars, 2), hex(0x7a3000));
    cv.fill(bars, Col(1, 1, 1, 1));
    return cv;
}

Canvas arrowButton(const Entry& e) {
    int W = 100, H = 116;
    Canvas cv(W, H);
    bool pressed = e.str("pressed") == "1";
    // Only "left" mirrors the arrow; every other value, including an empty one, points right.
    float dir = e.str("dir") == "left" ? -1.f : 1.f;
    V2 c{W * 0.5f, H * 0.48f + (pressed ? 3.f : 0.f)};
    float s = pressed ? 0.92f : 1.f;
    // A chevron pointing right, relative to its centre: three points for the outer edge, then
    // three back along the inner notch.
    std::vector<V2> pts = {V2(-26, -44), V2(30, 0), V2(-26, 44),
                           V2(-36, 30),  V2(-2, 0), V2(-36, -30)};
    // Mirrors, scales and then places the points, so they are in canvas coordinates afterwards.
    // Mirroring reverses their winding, so polygon has to accept both directions.
    for (auto& p : pts)
        p = c + V2(p.x * dir, p.y) * s;
    // Growing the chevron by 5 softens its sharp corners. With the further 4 of outline the shape
    // reaches 53 above and below its centre, which the canvas height must hold.
    Shape a = offset(polygon(pts), 5);
    if (!pressed)
        cv.fill(transform(a, V2(0, 0), 0, 1, V2(0, 5)), Col(0, 0, 0, 0.3f), Blend::Over, 1, 3);
    Col base = pressed ? hex(0xe07a10) : hex(0xffa62a);
    cv.fill(offset(a, 4), inkOf(base));
    cv.fill(a, linear(c - V2(0, 44), c + V2(0, 44), lighten(base, 0.4f), darken(base, 0.1f)));
    cv.fill(intersect(offset(a, -4), halfPlane(c, V2(0, 1))), Col(1, 1, 1, 0.25f));
    return cv;
}

Canvas pageDot(const Entry& e) {
    int S = 26;
    Canvas cv(S, S);
    V2 c{S * 0.5f, S * 0.5f};
    bool on = e.str("on") == "1";
    // Only the 2 pixel rim outside the coloured dot stays visible, which sets the dot off from a
    // bright background.
    cv.fill(circle(c, 10), withAlpha(hex(0x1a1a24), 0.7f));
    cv.fill(circle(c, 8), on ? radial(c + V2(-2, -2), 9, hex(0xffffff), hex(0xdde6f0))
                             : radial(c + V2(-2, -2), 9, hex(0x9aa0aa), hex(0x5a606a)));
    return cv;
}

// ------------------------------------------------------------------ HUD pieces

Canvas clockIcon(const Entry&) {
    int S = 52;
    Canvas cv(S, S);
    V2 c{S * 0.5f, S * 0.54f};
    // The bells are painted before the body, which then hides their lower parts. Their centres are
    // about 20.6 from c, so a bell of radius 7 overlaps the body of radius 19.
    for (float sx : {-1.f, 1.f}) {
        Shape bell = circle(c + V2(sx * 13, -16), 7);
        cv.fill(offset(bell, 2), hex(0x5a1a00));
        cv.fill(bell, hex(0xff4a2a));
    }
    Shape body0 = circle(c, 19);
    cv.fill(offset(body0, 2.5f), hex(0x5a1a00));
    cv.fill(body0, linear(c - V2(0, 19), c + V2(0, 19), hex(0xff7a4a), hex(0xd0201a)));
    cv.fill(circle(c, 14), radial(c - V2(3, 3), 16, hex(0xffffff), hex(0xe0e8f0)));
    cv.fill(segment(c, c + V2(0, -10), 2), hex(0x2a2a3a));
    cv.fill(segment(c, c + V2(7, 3), 2), hex(0x2a2a3a));
    // The hub goes last to cover the joint where the two hands meet.
    cv.fill(circle(c, 2.5f), hex(0xff3a2a));
    return cv;
}

Canvas targetArrow(const Entry&) {
    int W = 34, H = 36;
    Canvas cv(W, H);
    V2 c{W * 0.5f, H * 0.5f};
    Shape a = offset(polygon({c + V2(-11, -13), c + V2(12, 0), c + V2(-11, 13), c + V2(-5, 0)}), 2);
    cv.fill(offset(a, 2.5f), hex(0x5a1a00));
    cv.fill(a, linear(c - V2(0, 13), c + V2(0, 13), hex(0xfff27a), hex(0xff8a10)));
    return cv;
}

Canvas scoreBadge(const Entry&) {
    // A watermelon wedge: the score counts slices.
    int W = 58, H = 52;
    Canvas cv(W, H);
    // The point of the wedge, not its middle; the slice hangs down from here and its colours and
    // seeds are measured from it.
    V2 c{W * 0.5f, 10};
    float R = 40;
    Shape wedge = intersect(circle(c, R), polygon({c, c + rot(V2(0, R * 1.2f), deg(-48)),
                                                   c + rot(V2(0, R * 1.2f), deg(48))}));
    wedge = offset(intersect(wedge, halfPlane(c + V2(0, 2), V2(0, -1))), 0);
    cv.fill(offset(wedge, 2.5f), hex(0x0d3a12));
    cv.fill(wedge, [=](V2 p) {
        float r = len(p - c) / R;
        if (r > 0.9f) return hex(0x2f8f2f);
        if (r > 0.8f) return hex(0xeaffd0);
        return mix(hex(0xff6a70), hex(0xff2f45), r);
    });
    for (int i = 0; i < 4; ++i) {
        // Seeds fan out at -30, -10, 10 and 30 degrees and alternate between 18 and 22.8 pixels
        // from the tip, each turned to point along its own ray.
        V2 p = c + rot(V2(0, R * (0.45f + 0.12f * (i % 2))), deg(-30 + i * 20));
        cv.fill(ellipse(p, 1.8f, 3.f, deg(-30 + i * 20)), hex(0x1a0a08));
    }
    cv.fill(intersect(offset(wedge, -3), halfPlane(c + V2(0, 14), V2(0, 1))), Col(1, 1, 1, 0.2f));
    return cv;
}

// Draws one of two matching pictures: the empty groove, or with part "fill" the full-length
// filling. Both come from the same track shape and canvas size, so equal w and h make them line
// up.
Canvas progressBar(const Entry& e) {
    int W = int(e.num("w", 264)), H = int(e.num("h", 26));
    Canvas cv(W, H);
    V2 c{W * 0.5f, H * 0.5f};
    bool fillBar = e.str("part") == "fill";
    // The corner radius equals half the height, which gives fully round ends.
    Shape track = rect(c, V2(W * 0.5f - 2, H * 0.5f - 2), H * 0.5f - 2);
    if (!fillBar) {
        cv.fill(track, hex(0x3a1a08));
        cv.fill(offset(track, -3),
                linear(c - V2(0, H * 0.5f), c + V2(0, H * 0.5f), hex(0x1a1a22), hex(0x3a3a48)));
        return cv;
    }
    // The filling: juicy stripes from green to gold, with its own bright edge.
    Shape bar = offset(track, -4);
    cv.fill(bar, [=](V2 p) {
        float t = p.x / W;
        Col base = mix(hex(0x6fe04a), hex(0xffd02a), t);
        // Slanted stripes, 9 pixels light and 9 plain. Adding 1000 keeps the value positive: near
        // the lower left corner p.x - 1.2 p.y is below zero, and fmod would return a negative
        // remainder that always counts as light.
        float stripe = std::fmod(p.x - p.y * 1.2f + 1000.f, 18.f) < 9 ? 0.12f : 0.f;
        float v = (p.y - 4) / (H - 8);
        Col col = mix(lighten(base, 0.35f), darken(base, 0.1f), v);
        return lighten(col, stripe);
    });
    cv.fill(intersect(offset(bar, -2), halfPlane(c - V2(0, 1), V2(0, 1))), Col(1, 1, 1, 0.35f));
    return cv;
}

// ------------------------------------------------------------------ panels

// A wooden board with a cream face: the result, pause and target panels share it.
void board(Canvas& cv, Box b, float radius, Col wood, Col face, bool planks) {
    V2 c{(b.x0 + b.x1) * 0.5f, (b.y0 + b.y1) * 0.5f};
    V2 half{(b.x1 - b.x0) * 0.5f, (b.y1 - b.y0) * 0.5f};
    Shape outer = rect(c, half, radius);
    cv.fill(transform(outer, V2(0, 0), 0, 1, V2(0, 7)), Col(0, 0, 0, 0.35f), Blend::Over, 1, 6);
    cv.fill(offset(outer, 3), inkOf(wood));
    cv.fill(outer, [=](V2 p) {
        // The noise changes twelve times faster down than across, which draws it out into
        // horizontal wood grain.
        float g = fbm(p.x * 0.01f, p.y * 0.12f, 4, 3);
        Col col = mix(wood, darken(wood, 0.25f), sat(0.5f + g));
        // A 2 pixel dark gap every 40 pixels, counted from the top of the board and not of the
        // canvas.
        if (planks && std::fmod(p.y - b.y0, 40.f) < 2.f) col = darken(col, 0.35f);
        return col;
    });
    // Leaves a wooden frame 16 pixels wide, so the board must be more than 32 pixels in both
    // directions. The inner radius shrinks with the inset but stays at 4 or more.
    Shape inner = rect(c, V2(half.x - 16, half.y - 16), std::max(4.f, radius - 10));
    cv.fill(offset(inner, 2.5f), darken(wood, 0.45f));
    cv.fill(inner, linear(c - V2(0, half.y), c + V2(0, half.y), lighten(face, 0.2f), face));
    // Nails in the corners.
    for (float sx : {-1.f, 1.f})
        for (float sy : {-1.f, 1.f}) {
            // Nails sit in the middle of the frame. At radius 26 their centres are about 25.5 from
            // the centre of the corner's arc, just on the wood; above about 27 they would fall
            // outside the rounded corner.
            V2 n = c + V2(sx * (half.x - 8), sy * (half.y - 8));
            cv.fill(circle(n, 3.5f), hex(0x5a4a3a));
            cv.fill(circle(n - V2(1, 1), 1.5f), hex(0xd0c0a0));
        }
}

Canvas panel(const Entry& e) {
    int w = int(e.num("w", 500)), h = int(e.num("h", 300));
    // shift= moves the board off the picture's centre (the picture grows to keep it whole), so a
    // card whose text runs on into digits placed beside it can sit centred under the whole line.
    const float shift = e.num("shift", 0);
    const float margin = std::fabs(shift);
    Canvas cv(w + 2 * int(margin), h);
    board(cv, Box{8 + margin + shift, 6, float(w - 8) + margin + shift, float(h - 14)},
          e.num("radius", 26), param(e, "wood", 0xb9742e), param(e, "face", 0xfff1cf),
          e.str("planks") == "1");
    std::string title = words(e, "title");
    if (!title.empty()) {
        WordStyle st = styleFrom(e);
        float px = e.num("px", 64);
        float ty = e.num("ty", h * 0.5f);
        float tx = e.num("tx", w * 0.5f) + margin;
        const Font& f = fontNamed(e.str("font"));
        float room = e.num("room", w - 80.f);
        px = fitText(f, title, px, room);
        Shape ink = fieldShape(f.line(title, px, 0, 14), V2(tx, ty));
        drawWord(cv, ink, st);
    }
    return cv;
}

// A ribbon banner with the title, for the result screens.
Canvas banner(const Entry& e) {
    int w = int(e.num("w", 620)), h = int(e.num("h", 150));
    // below= grows the picture evenly by that much above and below the ribbon, for what it shows
    // under itself (sockets=1: the three stars' empty places, where the won screen's stars land).
    const int below = int(e.num("below", 0));
    Canvas cv(w, h + 2 * below);
    Col col = param(e, "base", 0xe8302a);
    V2 c{w * 0.5f, h * 0.5f + below};
    float bw = w * 0.4f, bh = h * 0.3f;
    if (e.str("sockets") == "1") {
        // Offsets of the won screen's stars from the ribbon's centre (the picture's y runs down).
        for (V2 at : {V2(-96, 117), V2(6, 97), V2(108, 118)})
            emptyStar(cv, c + at, 27.6f);
    }
    for (float s : {-1.f, 1.f}) {
        // The folded tails behind the ribbon.
        std::vector<V2> tail = {
            c + V2(s * (bw - 20), -bh * 0.4f), c + V2(s * (w * 0.5f - 4), -bh * 0.4f),
            c + V2(s * (w * 0.5f - 34), bh * 0.55f), c + V2(s * (w * 0.5f - 4), bh * 1.5f),
            c + V2(s * (bw - 20), bh * 1.5f)};
        Shape t = polygon(tail);
        cv.fill(offset(t, 3), inkOf(col));
        cv.fill(t, darken(col, 0.25f));
    }
    std::vector<V2> front;
    for (int i = 0; i <= 20; ++i) {
        float x = -bw + 2 * bw * i / 20;
        front.push_back(c + V2(x, -bh + 10 * std::pow(x / bw, 2.f) * -1 + 10));
    }
    for (int i = 20; i >= 0; --i) {
        float x = -bw + 2 * bw * i / 20;
        front.push_back(c + V2(x, bh + 10 * std::pow(x / bw, 2.f) * -1 + 10));
    }
    Shape f = polygon(front);
    cv.fill(transform(f, V2(0, 0), 0, 1, V2(0, 6)), Col(0, 0, 0, 0.3f), Blend::Over, 1, 4);
    cv.fill(offset(f, 3.5f), inkOf(col));
    cv.fill(f, linear(c - V2(0, bh), c + V2(0, bh), lighten(col, 0.3f), darken(col, 0.1f)));
    cv.fill(intersect(offset(f, -5), halfPlane(c, V2(0, 1))), Col(1, 1, 1, 0.2f));
    std::string title = words(e, "title");
    WordStyle st = styleFrom(e);
    float px = fitText(fonts().bold, title, e.num("px", 56), 2 * bw - 40);
    drawWord(cv, fieldShape(fonts().bold.line(title, px, 0, 14), c + V2(0, 4)), st);
    // Stars on the ribbon's ends.
    for (float s : {-1.f, 1.f})
        goldStar(cv, c + V2(s * (bw - 2), -bh - 6), 18);
    return cv;
}

Canvas raysBurst(const Entry& e) {
    int S = int(e.num("size", 240));
    Canvas cv(S, S);
    V2 c{S * 0.5f, S * 0.5f};
    Col col = param(e, "base", 0xffd84a);
    // The count must be whole: atan2 jumps from pi to -pi on the left, and cos(a * n) meets itself
    // there only for an integer n.
    int n = int(e.num("rays", 16));
    cv.fill(circle(c, S * 0.5f), [=](V2 p) {
        V2 q = p - c;
        float a = std::atan2(q.y, q.x);
        float r = len(q) / (S * 0.5f);
        float ray = 0.5f + 0.5f * std::cos(a * n);
        // Fades in over the first quarter of the radius, hiding the point where the rays crowd
        // together, then out to nothing at the rim. At r = 0.1 it is 0.9 * 0.4 = 0.36.
        float fade = sat(1 - r) * sat(r * 4);
        Col o = col;
        // The smooth step firms up the soft cosine into rays with clear edges; 0.25 stays between
        // them as a faint glow, before the fade is applied.
        o.a = (0.25f + 0.65f * smooth(0.35f, 0.65f, ray)) * fade;
        return o;
    });
    cv.fill(circle(c, S * 0.2f), radial(c, S * 0.22f, Col(1, 1, 0.9f, 0.8f), Col(1, 1, 0.8f, 0)));
    return cv;
}

Canvas recordBadge(const Entry& e) {
    int W = 230, H = 150;
    Canvas cv(W, H);
    V2 c{W * 0.5f, H * 0.44f};
    // A rosette with two ribbon tails and the words.
    for (float s : {-1.f, 1.f}) {
        Shape t = polygon({c + V2(s * 10, 20), c + V2(s * 48, 70), c + V2(s * 34, 66),
                           c + V2(s * 30, 82), c + V2(s * -6, 30)});
        cv.fill(offset(t, 2.5f), hex(0x4a0a10));
        cv.fill(t, hex(0xd02a3a));
    }
    // Eighteen points with nearly equal radii, 56 and 49, give a pleated edge instead of a spiky
    // star.
    Shape ros = star(c, 18, 56, 49, 0, 2);
    cv.fill(offset(ros, 3), hex(0x6a3a00));
    cv.fill(ros, linear(c - V2(0, 56), c + V2(0, 56), hex(0xffe87a), hex(0xf0a010)));
    cv.fill(circle(c, 40), linear(c - V2(0, 40), c + V2(0, 40), hex(0xff5a4a), hex(0xc01a2a)));
    cv.stroke(circle(c, 40), 2, hex(0xfff0b0));
    WordStyle st;
    st.top = hex(0xffffff);
    st.bottom = hex(0xffe0a0);
    st.outline = hex(0x5a0a10);
    st.outlineWidth = 3.5f;
    st.shadowOffset = V2(0, 2);
    drawWord(cv, fieldShape(fonts().bold.line("NEW", 26, 0, 10), c + V2(0, -10)), st);
    drawWord(cv, fieldShape(fonts().bold.line("BEST!", 24, 0, 10), c + V2(0, 14)), st);
    // The ribbon is built on its own canvas with local coordinates and laid over the badge last,
    // covering the lower part of the tails.
    Canvas ribbon(W, 44);
    // A copy, so the ribbon's words keep the outline width and shadow of the words above and
    // change only their colours.
    WordStyle rs = st;
    rs.top = hex(0xfffbe0);
    rs.bottom = hex(0xffd24a);
    rs.outline = hex(0x5a2a00);
    Shape band = rect(V2(W * 0.5f, 22), V2(W * 0.5f - 6, 17), 8);
    ribbon.fill(offset(band, 2.5f), hex(0x5a2a00));
    ribbon.fill(band, linear(V2(0, 5), V2(0, 39), hex(0x3ab0ff), hex(0x1a6ad0)));
    drawWord(ribbon, fieldShape(fonts().bold.line("NEW RECORD", 24, 1, 10), V2(W * 0.5f, 21)), rs);
    cv.draw(ribbon, V2(W * 0.5f, H - 26));
    (void)e;
    return cv;
}

Canvas cloudPicture(const Entry& e) {
    int W = int(e.num("w", 300)), H = int(e.num("h", 170));
    Canvas cv(W, H);
    V2 c{W * 0.5f, H * 0.56f};
    // Puff positions are fixed pixel offsets, so w and h resize the canvas but not the cloud. It
    // spans from -124 to 130 around the centre, plus a 3 pixel edge.
    std::vector<Shape> puffs = {circle(c + V2(-80, 18), 44),         circle(c + V2(-36, -16), 58),
                                circle(c + V2(28, -30), 62),         circle(c + V2(82, 4), 48),
                                circle(c + V2(30, 28), 44),          circle(c + V2(-30, 30), 40),
                                rect(c + V2(0, 34), V2(110, 22), 22)};
    Shape cl = puffs[0];
    // The smooth union fills the creases between puffs, so they read as one cloud and not as
    // stacked circles.
    for (size_t i = 1; i < puffs.size(); ++i)
        cl = smoothUnite(cl, puffs[i], 12);
    cv.fill(offset(cl, 3), withAlpha(hex(0x8aa0c0), 0.9f));
    cv.fill(cl, [=](V2 p) {
        // Runs from 0 at 90 above the centre to 1 at 60 below it. Squaring it on return keeps the
        // upper half nearly white: halfway down only a quarter of the shade is mixed in.
        float v = sat((p.y - (c.y - 90)) / 150.f);
        return mix(hex(0xffffff), hex(0xc8d6ee), v * v);
    });
    cv.fill(intersect(offset(cl, -10), halfPlane(c + V2(0, -20), V2(0, 1))), Col(1, 1, 1, 0.6f),
            Blend::Over, 1, 6);
    return cv;
}

Canvas levelRing(const Entry& e) {
    int S = 150;
    Canvas cv(S, S);
    V2 c{S * 0.5f, S * 0.5f};
    bool locked = e.str("locked") == "1";
    Col base = locked ? hex(0x8a929c) : param(e, "base", 0x3ab0ff);
    // Covers radii 52 to 72. The 3 pixel outline then reaches 75, exactly half the canvas, so a
    // larger ring needs a larger S.
    Shape band = ring(c, 62, 10);
    cv.fill(transform(offset(band, 3), V2(0, 0), 0, 1, V2(0, 4)), Col(0, 0, 0, 0.3f), Blend::Over,
            1, 3);
    cv.fill(offset(band, 3), inkOf(base));
    cv.fill(band, linear(c - V2(0, 70), c + V2(0, 70), lighten(base, 0.4f), darken(base, 0.1f)));
    // Studs around the ring make its turning visible.
    for (int i = 0; i < 12; ++i) {
        // Twelve studs 30 degrees apart, starting at the top. Every third is larger and whiter, so
        // the pattern repeats each quarter turn.
        V2 p = c + rot(V2(0, -62), i * kPi / 6);
        cv.fill(circle(p, i % 3 == 0 ? 5.f : 3.f),
                i % 3 == 0 ? Col(1, 1, 1, 0.95f) : withAlpha(lighten(base, 0.6f), 0.9f));
    }
    return cv;
}

}  // namespace

// Makes the face painter reachable from other source files, since roundButtonFace is local to this
// one.
void roundButton(Canvas& cv, V2 c, float r, Col base, bool pressed) {
    roundButtonFace(cv, c, r, base, pressed);
}

// Registers each painter under the kind name that selects it. The painters are local to this file,
// so a new one stays unreachable until it is added here, and an existing entry with the same key
// is replaced.
void addUiArt(ArtTable& t) {
    t["digit"] = digit;
    t["ring_button"] = ringButton;
    t["word_label"] = wordLabel;
    t["star"] = bigStar;
    t["star_row"] = starRow;
    t["toggle"] = toggle;
    t["pause_button"] = pauseButton;
    t["arrow_button"] = arrowButton;
    t["page_dot"] = pageDot;
    t["clock_icon"] = clockIcon;
    t["target_arrow"] = targetArrow;
    t["score_badge"] = scoreBadge;
    t["progress_bar"] = progressBar;
    t["panel"] = panel;
    t["banner"] = banner;
    t["rays"] = raysBurst;
    t["record_badge"] = recordBadge;
    t["cloud"] = cloudPicture;
    t["level_ring"] = levelRing;
}

}  // namespace ag
