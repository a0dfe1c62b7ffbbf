#include "gameplay/SliceGeometry.h"

#include <cstdint>

#include "engine/node.h"

using engine::Vec2;

engine::Rect getRect(const engine::Node* node, float scale) {
    const Vec2 p = node->getPosition();
    const engine::Size s = node->getContentSize();
    return engine::Rect(p.x - s.width / 2, p.y - s.height / 2, s.width * scale, s.height * scale);
}

void swap(float* x, float* y) {
    const float t = *x;
    *x = *y;
    *y = t;
}

float cross(const Vec2& p0, const Vec2& p1, const Vec2& p2) {
    return (p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y);
}

float dot(const Vec2& p0, const Vec2& p1, const Vec2& p2) {
    // Truncation toward zero, kept inside the integer range for coordinates far off the screen.
    const auto t = [](float v) -> int64_t {
        if (!(v > -1e9f)) return v != v ? 0 : -1000000000;
        if (v > 1e9f) return 1000000000;
        return static_cast<int64_t>(v);
    };
    const int64_t sum = t(p1.x - p0.x) * t(p2.x - p0.x) + t(p1.y - p0.y) * t(p2.y - p0.y);
    return static_cast<float>(sum);
}

bool inRectangle(const Vec2& p, float x1, float x2, float y1, float y2) {
    return p.x >= x1 && p.x <= x2 && p.y >= y1 && p.y <= y2;
}

bool segcrossSimple(const segment& s, const segment& t) {
    const float d1 = cross(s.a, s.b, t.a);
    const float d2 = cross(s.a, s.b, t.b);
    const float d3 = cross(t.a, t.b, s.a);
    const float d4 = cross(t.a, t.b, s.b);
    if (d1 * d2 < 0 && d3 * d4 < 0) return true;
    if (d1 == 0 && dot(t.a, s.a, s.b) <= 0) return true;
    if (d2 == 0 && dot(t.b, s.a, s.b) <= 0) return true;
    if (d3 == 0 && dot(s.a, t.a, t.b) <= 0) return true;
    if (d4 == 0) return dot(s.b, t.a, t.b) <= 0;
    return false;
}

bool segmentRectCollision(Vec2 p1, Vec2 p2, const segment& s) {
    if (p1.x > p2.x) swap(&p1.x, &p2.x);
    if (p1.y < p2.y) swap(&p1.y, &p2.y);
    // p1 is now the top-left corner, p2 the bottom-right.
    const float x1 = p1.x, y1 = p1.y, x2 = p2.x, y2 = p2.y;
    if (inRectangle(s.a, x1, x2, y2, y1) || inRectangle(s.b, x1, x2, y2, y1)) return true;
    const segment edges[4] = {
        {Vec2(x1, y1), Vec2(x2, y1)},  // top
        {Vec2(x1, y1), Vec2(x1, y2)},  // left
        {Vec2(x2, y2), Vec2(x1, y2)},  // bottom
        {Vec2(x2, y2), Vec2(x2, y1)},  // right
    };
    for (const segment& e : edges) {
        if (segcrossSimple(s, e)) return true;
    }
    return false;
}
