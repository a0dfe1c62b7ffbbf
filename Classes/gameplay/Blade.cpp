#include "gameplay/Blade.h"

#include <cmath>
#include <cstdio>

#include "engine/node_description.h"
#include "engine/renderer.h"
#include "engine/texture.h"

using engine::Vec2;

BladePath* BladePath::create() {
    return engine::createObject<BladePath>();
}

void BladePath::pushFront(const Vec2& p) {
    char text[96];
    std::snprintf(text, sizeof text, "{%f, %f}", static_cast<double>(p.x),
                  static_cast<double>(p.y));
    texts_.emplace_front(text);
    points_.push_front(engine::pointFromString(texts_.front()));
}

void BladePath::popBack() {
    texts_.pop_back();
    points_.pop_back();
}

void BladePath::clear() {
    texts_.clear();
    points_.clear();
}

void f1(const Vec2& p1, const Vec2& p2, float h, Vec2* left, Vec2* right) {
    const float l = p1.distance(p2);
    const Vec2 v = p2 - p1;
    float theta;
    if (v.x == 0) {
        theta = v.y == 0 ? 0.0f : (v.y > 0 ? engine::kPi / 2 : -engine::kPi / 2);
    } else if (v.y == 0 && v.x < 0) {
        theta = -engine::kPi;
    } else {
        double a = std::atan(static_cast<double>(v.y) / static_cast<double>(v.x));
        if (v.x < 0) a += 3.14159265358979323846;
        theta = static_cast<float>(a);
    }
    const float c = std::cos(theta), s = std::sin(theta);
    // (l, h) and (l, -h) turned counter-clockwise by theta about p1.
    *left = Vec2(p1.x + l * c - h * s, p1.y + l * s + h * c);
    *right = Vec2(p1.x + l * c + h * s, p1.y + l * s - h * c);
}

Blade* Blade::bladeWithMaximumPoint(int limit) {
    auto* blade = new Blade();
    blade->initWithMaximumPoint(limit);
    blade->autorelease();
    return blade;
}

bool Blade::initWithMaximumPoint(int limit) {
    engine::Node::init();
    texture_.reset();
    pointLimit_ = limit > 0 ? static_cast<unsigned>(limit) : 0u;
    width_ = 5.0f;
    vertices_.assign(2 * pointLimit_ + 5, Vec2(0, 0));
    coordinates_.assign(2 * pointLimit_ + 5, Vec2(0, 0));
    coordinates_[0] = Vec2(0.0f, 0.5f);
    dimming_ = false;
    willPop_ = true;
    path_ = BladePath::create();
    return true;
}

Blade::~Blade() = default;

void Blade::describe(engine::NodeDescription& out) const {
    Node::describe(out);
    out.fieldInt("points", static_cast<int64_t>(path_ ? path_->count() : 0));
    out.fieldBool("dimming", dimming_);
}

Vec2 Blade::pointAt(std::size_t i) const {
    return path_->point(i);
}

void Blade::push(const Vec2& p) {
    willPop_ = false;
    if (dimming_) return;
    BladePath& path = *path_;
    if (path.empty()) {
        path.pushFront(p);
        return;
    }
    const Vec2 q = path.point(0);
    const float d = q.distance(p);
    if (d < 10.0f) {
        path.pushFront(p);
        if (path.count() > pointLimit_) path.popBack();
    } else {
        // Evenly spaced points fill the gap, so neighbours stay under 10 units apart.
        const int n = static_cast<int>(d / 10.0f) + 1;
        const Vec2 s = (p - q) * (1.0f / static_cast<float>(n));
        for (int i = 1; i <= n; ++i)
            path.pushFront(q + s * static_cast<float>(i));
        while (path.count() > pointLimit_)
            path.popBack();
    }
    populateVertices();
}

void Blade::pop(int n) {
    BladePath& path = *path_;
    for (int i = 0; i < n && !path.empty(); ++i)
        path.popBack();
    if (path.count() > 2) populateVertices();
}

void Blade::clear() {
    path_->clear();
    dimming_ = false;
}

void Blade::populateVertices() {
    const std::size_t count = path_->count();
    if (count < 2) return;
    const unsigned n = static_cast<unsigned>(count);
    const BladePath& p = *path_;
    const float w = width_;
    const float step = w / static_cast<float>(n);
    vertices_[0] = p.point(0);
    for (unsigned i = 0; i + 2 < n; ++i) {
        const float h = w - static_cast<float>(i) * step;
        f1(p.point(i), p.point(i + 1), h, &vertices_[2 * i + 1], &vertices_[2 * i + 2]);
        coordinates_[2 * i + 1] = Vec2(0.5f, 1.0f);
        coordinates_[2 * i + 2] = Vec2(0.5f, 0.0f);
    }
    coordinates_[1] = Vec2(0.25f, 1.0f);
    coordinates_[2] = Vec2(0.25f, 0.0f);
    vertices_[2 * n - 3] = p.point(n - 1);
    coordinates_[2 * n - 3] = Vec2(0.75f, 0.5f);
}

void Blade::draw(engine::Renderer& renderer, const engine::AffineTransform& transform) {
    const std::size_t before = path_->count();
    // A trail emptied by its owner while it was told to dim is free again for the next touch.
    if (dimming_ && before == 0) clear();
    if ((dimming_ && before >= 1) || (autoDim_ && willPop_)) {
        pop(1);
        if (path_->count() <= 2) clear();
    }
    const std::size_t count = path_->count();
    if (count <= 2) return;
    willPop_ = true;
    engine::TriangleStrip strip;
    strip.program = engine::ProgramKey::PositionTexture;
    strip.texture = texture_.get();
    strip.blend = engine::BlendFunc{engine::gl::ONE, engine::gl::ONE_MINUS_SRC_ALPHA};
    strip.positions = vertices_.data();
    strip.texCoords = coordinates_.data();
    strip.vertexCount = 2 * count - 2;
    renderer.drawTriangleStrip(strip, transform);
}
