// The drawing surface every picture of the game is painted on: float RGBA with premultiplied
// alpha, filled through signed-distance shapes so that every edge is anti-aliased the same way.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/formats/image.h"

namespace ag {

struct V2 {
    float x = 0, y = 0;
    V2() = default;
    V2(float ax, float ay) : x(ax), y(ay) {}
    V2 operator+(V2 o) const { return {x + o.x, y + o.y}; }
    V2 operator-(V2 o) const { return {x - o.x, y - o.y}; }
    V2 operator*(float s) const { return {x * s, y * s}; }
    V2 operator/(float s) const { return {x / s, y / s}; }
    V2 operator-() const { return {-x, -y}; }
};
inline float dot(V2 a, V2 b) {
    return a.x * b.x + a.y * b.y;
}
inline float cross(V2 a, V2 b) {
    return a.x * b.y - a.y * b.x;
}
inline float len(V2 a) {
    return std::sqrt(a.x * a.x + a.y * a.y);
}
inline V2 norm(V2 a) {
    float l = len(a);
    return l > 1e-9f ? a / l : V2(0, 0);
}
inline V2 rot(V2 a, float rad) {
    float c = std::cos(rad), s = std::sin(rad);
    return {a.x * c - a.y * s, a.x * s + a.y * c};
}
inline float clampf(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
inline float sat(float v) {
    return clampf(v, 0.f, 1.f);
}
inline float lerpf(float a, float b, float t) {
    return a + (b - a) * t;
}
inline float smooth(float e0, float e1, float x) {
    float t = sat((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}
constexpr float kPi = 3.14159265358979f;
inline float deg(float d) {
    return d * kPi / 180.f;
}

// Straight (not premultiplied) colour, components 0..1.
struct Col {
    float r = 0, g = 0, b = 0, a = 0;
    Col() = default;
    Col(float ar, float ag, float ab, float aa = 1.f) : r(ar), g(ag), b(ab), a(aa) {}
};
Col hex(uint32_t rgb, float a = 1.f);
Col mix(Col a, Col b, float t);
Col lighten(Col c, float t);  // towards white
Col darken(Col c, float t);   // towards black
Col withAlpha(Col c, float a);
Col hsv(float h, float s, float v, float a = 1.f);  // h in turns

struct Box {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    Box grow(float m) const { return {x0 - m, y0 - m, x1 + m, y1 + m}; }
};
Box unite(Box a, Box b);
Box intersect(Box a, Box b);

// Distance in pixels to the outline, negative inside. Coordinates are pixels, y down.
using SdfFn = std::function<float(V2)>;
using PaintFn = std::function<Col(V2)>;

struct Shape {
    SdfFn d;
    Box box;  // where the shape can be inside (plus room for anti-aliasing)
    float operator()(V2 p) const { return d(p); }
};

// Primitives.
Shape circle(V2 c, float r);
Shape ellipse(V2 c, float rx, float ry, float angleRad = 0);
Shape rect(V2 c, V2 half, float radius = 0, float angleRad = 0);
Shape segment(V2 a, V2 b, float r);  // capsule
Shape taperSegment(V2 a, V2 b, float ra, float rb);
Shape polygon(const std::vector<V2>& pts);
Shape star(V2 c, int points, float rOuter, float rInner, float angleRad = 0, float round = 0);
Shape ring(V2 c, float r, float halfWidth);
Shape halfPlane(V2 p, V2 normal);  // inside where dot(q - p, normal) < 0
Shape everywhere(Box box);
// A closed path through the points with Catmull-Rom smoothing, as a polygon.
Shape smoothBlob(const std::vector<V2>& pts, int perSegment = 8);
std::vector<V2> catmull(const std::vector<V2>& pts, int perSegment, bool closed);

// Combinations.
Shape unite(const Shape& a, const Shape& b);
Shape smoothUnite(const Shape& a, const Shape& b, float k);
Shape intersect(const Shape& a, const Shape& b);
Shape subtract(const Shape& a, const Shape& b);
Shape offset(const Shape& a, float r);  // grows by r (shrinks when negative)
Shape annulus(const Shape& a, float halfWidth);
Shape uniteAll(const std::vector<Shape>& shapes);
// Moves/turns/scales the shape about `pivot`.
Shape transform(const Shape& a, V2 pivot, float angleRad, float scale, V2 move);

// Paints.
PaintFn solid(Col c);
PaintFn linear(V2 p0, V2 p1, Col c0, Col c1);
PaintFn linear3(V2 p0, V2 p1, Col c0, Col c1, Col c2);
PaintFn radial(V2 c, float r, Col inner, Col outer);
// Cartoon body shading: lighter towards the light (upper left), darker at the rim.
PaintFn bodyShade(const Shape& s, V2 c, float r, Col base, float rim = 0.35f, float light = 0.35f);

enum class Blend { Over, Add, Erase, Multiply, Under };

class Canvas {
public:
    Canvas() = default;
    Canvas(int w, int h);
    int w = 0, h = 0;
    std::vector<float> px;  // premultiplied RGBA

    void fill(const Shape& s, const PaintFn& paint, Blend mode = Blend::Over, float alpha = 1.f,
              float soft = 1.f);
    void fill(const Shape& s, Col c, Blend mode = Blend::Over, float alpha = 1.f,
              float soft = 1.f) {
        fill(s, solid(c), mode, alpha, soft);
    }
    // Outline of width `w` centred on the shape's edge.
    void stroke(const Shape& s, float width, Col c, float alpha = 1.f);
    // Fill with a dark outline around it (the outline grows outward by `ow`).
    void outlined(const Shape& s, const PaintFn& paint, Col outline, float ow);
    void blendPixel(int x, int y, Col c, float cov, Blend mode);
    // Draws another canvas with bilinear sampling, its centre at `at`.
    void draw(const Canvas& src, V2 at, float scale = 1.f, float angleRad = 0.f, float alpha = 1.f,
              Blend mode = Blend::Over);
    void blur(float radius);
    void clear(Col c);
    void multiplyAlpha(float a);
    Col at(int x, int y) const;  // straight colour
    float alphaAt(int x, int y) const { return px[(size_t(y) * w + x) * 4 + 3]; }
    Canvas downscaled(int factor) const;
    Canvas resized(int nw, int nh) const;
    engine::Image toImage() const;
    static Canvas fromImage(const engine::Image& img);
};

// Deterministic pseudo-random numbers (no global state).
class Rng {
public:
    explicit Rng(uint64_t seed) : s_(seed * 6364136223846793005ULL + 1442695040888963407ULL) {}
    uint32_t next();
    float uni() { return (next() >> 8) * (1.f / 16777216.f); }
    float range(float a, float b) { return a + (b - a) * uni(); }
    int irange(int a, int b) { return a + int(next() % uint32_t(b - a + 1)); }

private:
    uint64_t s_;
};

float noise2(float x, float y, int seed = 0);  // -1..1 gradient noise
float fbm(float x, float y, int octaves, int seed = 0);

}  // namespace ag
