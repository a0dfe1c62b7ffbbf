/*
 * Gives the built-in colours their values, inverts affine transforms and parses points, sizes and
 * rectangles from text. The three parsers share numbersIn, which flattens the text into a list of
 * floats, and each then accepts it only if the count fits: two for a point or size, four for a
 * rectangle.
 */
#include "engine/geometry.h"

#include <cstdlib>
#include <vector>

namespace engine {

const Color3B Color3B::WHITE{255, 255, 255};
const Color3B Color3B::BLACK{0, 0, 0};

AffineTransform AffineTransform::inverse() const {
    float det = a * d - b * c;
    // A singular matrix has no inverse; it yields a default-constructed transform instead of a
    // division by zero.
    if (det == 0) return {};
    float inv = 1.0f / det;
    AffineTransform r;
    r.a = d * inv;
    r.b = -b * inv;
    r.c = -c * inv;
    r.d = a * inv;
    // The translation is undone after the linear part: a = d = 2 with tx = 10 gives a = 0.5 and tx
    // = -5.
    r.tx = (c * ty - d * tx) * inv;
    r.ty = (b * tx - a * ty) * inv;
    return r;
}

namespace {

// Collects every number in the text, in order, with the braces checked for balance.
bool numbersIn(const std::string& text, std::vector<float>& out) {
    int depth = 0;
    const char* p = text.c_str();
    while (*p) {
        char ch = *p;
        if (ch == '{') {
            ++depth;
            ++p;
        } else if (ch == '}') {
            if (--depth < 0) return false;
            ++p;
        } else if (ch == ',' || ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r') {
            ++p;
        } else {
            char* end = nullptr;
            float v = std::strtof(p, &end);
            // strtof consumed nothing, so the character starts no number; without this exit the
            // loop would never advance.
            if (end == p) return false;
            out.push_back(v);
            p = end;
        }
    }
    return depth == 0;
}

}  // namespace

bool pointFromString(const std::string& text, Vec2* out) {
    std::vector<float> n;
    if (!numbersIn(text, n) || n.size() != 2) {
        *out = Vec2();
        return false;
    }
    *out = Vec2(n[0], n[1]);
    return true;
}

Vec2 pointFromString(const std::string& text) {
    Vec2 p;
    pointFromString(text, &p);
    return p;
}

bool sizeFromString(const std::string& text, Size* out) {
    std::vector<float> n;
    // Unlike pointFromString, a failure here leaves `out` as it was.
    if (!numbersIn(text, n) || n.size() != 2) return false;
    *out = Size(n[0], n[1]);
    return true;
}

bool rectFromString(const std::string& text, Rect* out) {
    std::vector<float> n;
    if (!numbersIn(text, n) || n.size() != 4) return false;
    *out = Rect(n[0], n[1], n[2], n[3]);
    return true;
}

}  // namespace engine
