// The vertex layout every textured quad is built in (sprites and particles): position, texture
// coordinate and a premultiplied colour, corner order bottom-left, bottom-right, top-left,
// top-right. Nodes build their quads; renderers only batch and submit them.
#pragma once

#include <cstdint>

namespace engine {

struct QuadVertex {
    float x = 0, y = 0;  // design units
    float u = 0, v = 0;  // texture coordinates, v = 0 at the top row of the texture
    uint8_t r = 255, g = 255, b = 255, a = 255;
};
static_assert(sizeof(QuadVertex) == 20, "tightly packed for the vertex buffer");

struct Quad {
    QuadVertex bl, br, tl, tr;
};

}  // namespace engine
