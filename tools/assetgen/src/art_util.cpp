#include "art_util.h"

#include <algorithm>

namespace ag {

Col inkOf(Col base) {
    Col d = darken(base, 0.62f);
    return mix(d, Col(0.12f, 0.06f, 0.04f, 1), 0.25f);
}

void gloss(Canvas& cv, V2 c, float r, float strength, float angle) {
    V2 hc = c + V2(-0.36f * r, -0.42f * r);
    Shape big = ellipse(hc, 0.32f * r, 0.17f * r, angle);
    cv.fill(big, radial(hc, 0.34f * r, Col(1, 1, 1, strength), Col(1, 1, 1, 0.0f)), Blend::Over,
            1.f, 1.5f);
    cv.fill(circle(hc + V2(0.3f * r, -0.08f * r), 0.055f * r), Col(1, 1, 1, strength * 0.9f));
}

void body(Canvas& cv, const Shape& s, V2 c, float r, Col base, float outline, Col ink) {
    if (outline > 0) cv.fill(offset(s, outline), ink);
    cv.fill(s, bodyShade(s, c, r, base));
}

Shape leafShape(V2 base, V2 tip, float width) {
    V2 d = tip - base;
    float l = len(d);
    // The lower bound on the length avoids dividing by zero when base and tip coincide.
    V2 n = V2(-d.y, d.x) / std::max(l, 1e-3f);
    std::vector<V2> pts;
    const int N = 14;
    for (int i = 0; i <= N; ++i) {
        float t = float(i) / N;
        // The sine closes the blade at both ends, and the second factor moves the bulk towards the
        // base: halfway along, the offset is 0.875 of width.
        float wv = std::sin(t * kPi) * width * (1.0f - 0.25f * t);
        pts.push_back(base + d * t + n * wv);
    }
    // Walks back from tip to base without the two end points, which the first pass already placed.
    // The 0.85 makes this side slimmer.
    for (int i = N - 1; i > 0; --i) {
        float t = float(i) / N;
        float wv = std::sin(t * kPi) * width * (1.0f - 0.25f * t);
        pts.push_back(base + d * t - n * wv * 0.85f);
    }
    return polygon(pts);
}

void leaf(Canvas& cv, V2 base, V2 tip, float width, Col col, float outline) {
    Shape s = leafShape(base, tip, width);
    cv.fill(offset(s, outline), inkOf(col));
    V2 d = tip - base;
    V2 n = norm(V2(-d.y, d.x));
    cv.fill(s, linear(base + n * width, base - n * width, lighten(col, 0.25f), darken(col, 0.2f)));
    cv.fill(segment(base + d * 0.08f, base + d * 0.85f, std::max(0.6f, width * 0.07f)),
            withAlpha(darken(col, 0.35f), 0.8f));
}

void dropShadow(Canvas& cv, const Shape& s, V2 off, float alpha, float soft) {
    cv.fill(transform(s, V2(0, 0), 0, 1, off), Col(0, 0, 0, alpha), Blend::Over, 1.f, soft);
}

Canvas cropToContent(const Canvas& cv, int margin) {
    // The box starts inside out, so the first visible pixel sets all four sides, and x1 stays -1
    // on a blank canvas.
    int x0 = cv.w, y0 = cv.h, x1 = -1, y1 = -1;
    for (int y = 0; y < cv.h; ++y)
        for (int x = 0; x < cv.w; ++x)
            if (cv.alphaAt(x, y) > 1.f / 512) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    if (x1 < 0) return Canvas(2, 2);
    x0 = std::max(0, x0 - margin);
    y0 = std::max(0, y0 - margin);
    x1 = std::min(cv.w - 1, x1 + margin);
    y1 = std::min(cv.h - 1, y1 + margin);
    Canvas out(x1 - x0 + 1, y1 - y0 + 1);
    for (int y = 0; y < out.h; ++y)
        std::copy(&cv.px[(size_t(y + y0) * cv.w + x0) * 4],
                  &cv.px[(size_t(y + y0) * cv.w + x1 + 1) * 4], &out.px[size_t(y) * out.w * 4]);
    return out;
}

float fitText(const Font& font, const std::string& text, float px, float maxWidth, float tracking) {
    float w = font.advance(text, px, tracking);
    // Text is shrunk, not enlarged: 400 pixels of text in a room of 300 turns px 100 into 75.
    return w > maxWidth ? px * maxWidth / w : px;
}

Canvas wordPicture(const std::string& text, const Font& font, float px, int w, int h,
                   const WordStyle& st, float tracking, float tall) {
    Canvas cv(w, h);
    float room = w - 2 * (st.outlineWidth + 6);
    float p = fitText(font, text, px, room, tracking);
    const V2 c{w * 0.5f, h * 0.5f - st.shadowOffset.y * 0.5f};
    Shape ink = fieldShape(font.line(text, p, tracking, std::max(12.f, st.outlineWidth + 8)), c);
    if (tall != 1) {
        // Read the letters from a picture squeezed towards the middle row; the distances stay
        // those across the letters, which keeps the outline as wide as on an unstretched word.
        const Shape flat = ink;
        Box b = flat.box;
        b.y0 = c.y + (b.y0 - c.y) * tall;
        b.y1 = c.y + (b.y1 - c.y) * tall;
        ink = {[=](V2 q) { return flat.d(V2(q.x, c.y + (q.y - c.y) / tall)); }, b};
    }
    drawWord(cv, ink, st);
    return cv;
}

}  // namespace ag
