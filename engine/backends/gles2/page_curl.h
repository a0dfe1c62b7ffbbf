// The page of a page turn as a grid of quads: the page rolls up from its lower right corner
// around a cylinder whose axis sweeps across it, and the rolled-over part lies on top, back side
// up. Pure geometry, so it can be checked without GL.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/geometry.h"
#include "engine/quad.h"

namespace engine {
namespace gles2 {

struct PageCurlGrid {
    int columns = 32;
    int rows = 18;
};

// Fills `out` with the cells of a page covering (0, 0)..size, curled by `curl` (0 = lying flat,
// 1 = rolled off the page's area). Cells come in painter's order: the flat part first, the higher
// parts of the roll after, so no depth buffer is needed. Texture coordinates map the page onto a
// render target whose first row is the bottom one; vertex colours shade the roll and darken the
// back of the sheet (premultiplied, alpha 255). Returns how many of the first cells lie wholly
// flat, each corner where it lies on the unturned page.
std::size_t buildCurledPage(const Size& size, float curl, const PageCurlGrid& grid,
                            std::vector<Quad>& out);

}  // namespace gles2
}  // namespace engine
