// The slice test: does the finger's last movement step touch a launched object's box? Exact
// zero tests and the truncated dot product are part of the game's feel (a tap inside a fruit, or
// a step shorter than one unit along an edge, counts as a cut).
#pragma once

#include "engine/geometry.h"

namespace engine {
class Node;
}

struct segment {
    engine::Vec2 a;
    engine::Vec2 b;
};

// The box of a node at position p with content size (w, h) and scale s: lower-left corner
// (p.x - w/2, p.y - h/2), size (w*s, h*s).
engine::Rect getRect(const engine::Node* node, float scale);
void swap(float* x, float* y);
// (p1 - p0) x (p2 - p0).
float cross(const engine::Vec2& p0, const engine::Vec2& p1, const engine::Vec2& p2);
// (p1 - p0) . (p2 - p0) with each difference truncated toward zero to an integer first.
float dot(const engine::Vec2& p0, const engine::Vec2& p1, const engine::Vec2& p2);
bool inRectangle(const engine::Vec2& p, float x1, float x2, float y1, float y2);
bool segcrossSimple(const segment& s, const segment& t);
// True when the segment touches the axis-aligned rectangle with opposite corners p1 and p2.
bool segmentRectCollision(engine::Vec2 p1, engine::Vec2 p2, const segment& s);
