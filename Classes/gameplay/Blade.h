// The glowing trail under the finger: the newest touch points first, turned into a tapered ribbon
// of triangles and drawn with the trail texture. Purely visual; the slice test uses DrawLines.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/retained.h"
#include "engine/texture.h"

namespace engine {
class Texture2D;
}

// The trail's points, newest first, each kept as the text "{x, y}" with six decimals. The value
// read back from each text is kept beside it, so rebuilding the ribbon does not parse 50 texts.
class BladePath : public engine::Ref {
public:
    static BladePath* create();
    bool init() { return true; }
    std::size_t count() const { return texts_.size(); }
    bool empty() const { return texts_.empty(); }
    // Formats the point as "{%f, %f}" and keeps the point that text reads back as.
    void pushFront(const engine::Vec2& point);
    void popBack();
    void clear();
    const std::string& text(std::size_t i) const { return texts_[i]; }
    const engine::Vec2& point(std::size_t i) const { return points_[i]; }

private:
    std::deque<std::string> texts_;
    std::deque<engine::Vec2> points_;
};

// The two ribbon edge points at p2, h units either side of the line from p1 to p2 (left on the
// counter-clockwise side).
void f1(const engine::Vec2& p1, const engine::Vec2& p2, float h, engine::Vec2* left,
        engine::Vec2* right);

class Blade : public engine::Node {
public:
    static Blade* bladeWithMaximumPoint(int limit);
    bool initWithMaximumPoint(int limit);
    ~Blade() override;
    const char* typeName() const override { return "Blade"; }
    void describe(engine::NodeDescription& out) const override;

    virtual BladePath* getPath() const { return path_.get(); }
    virtual void setPath(BladePath* path) { path_ = path; }
    virtual unsigned getPointLimit() const { return pointLimit_; }
    virtual engine::Texture2D* getTexture() const { return texture_.get(); }
    virtual void setTexture(engine::Texture2D* texture) { texture_ = texture; }
    virtual float getWidth() const { return width_; }
    virtual void setWidth(float width) { width_ = width; }
    virtual bool getAutoDim() const { return autoDim_; }
    virtual void setAutoDim(bool on) { autoDim_ = on; }

    void push(const engine::Vec2& point);
    void pop(int n);
    void clear();
    void dim(bool on) { dimming_ = on; }
    bool isDimming() const { return dimming_; }
    // Rebuilds the ribbon from the path; needs at least two points.
    void populateVertices();

    const std::vector<engine::Vec2>& vertices() const { return vertices_; }
    const std::vector<engine::Vec2>& coordinates() const { return coordinates_; }
    engine::Vec2 pointAt(std::size_t i) const;

    // Shrinks a fading trail by one point a frame, then draws the ribbon as one triangle strip.
    void draw(engine::Renderer& renderer, const engine::AffineTransform& transform) override;

private:
    engine::Retained<BladePath> path_;
    unsigned pointLimit_ = 0;
    engine::Retained<engine::Texture2D> texture_;
    float width_ = 5.0f;
    bool autoDim_ = false;
    std::vector<engine::Vec2> vertices_;
    std::vector<engine::Vec2> coordinates_;
    bool dimming_ = false;
    bool willPop_ = true;
};
