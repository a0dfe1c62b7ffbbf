#include "page_curl.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace engine {
namespace gles2 {

namespace {

constexpr float kPiF = 3.14159265358979f;
// The fold line leans this far from vertical, so the corner leads the roll.
constexpr float kLeanDegrees = 22.0f;

struct Curled {
    Vec2 position;
    float height;   // above the page plane; the painter's order follows it
    uint8_t shade;  // 0..255 brightness
};

}  // namespace

std::size_t buildCurledPage(const Size& size, float curl, const PageCurlGrid& grid,
                            std::vector<Quad>& out) {
    out.clear();
    const int cols = std::max(1, grid.columns), rows = std::max(1, grid.rows);
    const float w = size.width, h = size.height;
    if (w <= 0 || h <= 0) return 0;
    curl = std::min(1.0f, std::max(0.0f, curl));

    // n points from the fold line towards the rolled part; the roll starts at the corner (w, 0).
    const float lean = kLeanDegrees * kPiF / 180.0f;
    const Vec2 n(std::cos(lean), -std::sin(lean));
    const Vec2 corner(w, 0);
    const float radius = std::max(8.0f, 0.1f * std::min(w, h));
    const float reach = w * n.x - h * n.y;  // the page's extent along n
    const float travel = curl * (reach + kPiF * radius + 1.0f);

    const auto bend = [&](const Vec2& p) {
        // s: how far past the fold line the point lies, measured along the sheet.
        const float s = (p.x - corner.x) * n.x + (p.y - corner.y) * n.y + travel;
        Curled c{p, 0.0f, 255};
        if (s <= 0) return c;
        if (s < kPiF * radius) {
            const float theta = s / radius;
            const float along = radius * std::sin(theta) - s;
            c.position = Vec2(p.x + n.x * along, p.y + n.y * along);
            c.height = radius * (1.0f - std::cos(theta));
            const float light = theta < kPiF / 2 ? 0.72f + 0.28f * std::cos(theta)
                                                 : 0.55f + 0.2f * -std::cos(theta);
            c.shade = static_cast<uint8_t>(light * 255.0f);
            return c;
        }
        const float along = -(s - kPiF * radius) - s;
        c.position = Vec2(p.x + n.x * along, p.y + n.y * along);
        c.height = 2.0f * radius + (s - kPiF * radius) * 1e-3f;
        c.shade = static_cast<uint8_t>(0.75f * 255.0f);
        return c;
    };

    std::vector<Curled> points(static_cast<size_t>((cols + 1) * (rows + 1)));
    for (int j = 0; j <= rows; ++j) {
        for (int i = 0; i <= cols; ++i) {
            const Vec2 p(w * static_cast<float>(i) / static_cast<float>(cols),
                         h * static_cast<float>(j) / static_cast<float>(rows));
            points[static_cast<size_t>(j * (cols + 1) + i)] = bend(p);
        }
    }
    const auto at = [&](int i, int j) -> const Curled& {
        return points[static_cast<size_t>(j * (cols + 1) + i)];
    };

    struct Cell {
        float height;
        int i, j;
    };
    std::vector<Cell> cells;
    cells.reserve(static_cast<size_t>(cols * rows));
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < cols; ++i) {
            const float top = std::max(std::max(at(i, j).height, at(i + 1, j).height),
                                       std::max(at(i, j + 1).height, at(i + 1, j + 1).height));
            cells.push_back(Cell{top, i, j});
        }
    }
    std::stable_sort(cells.begin(), cells.end(),
                     [](const Cell& a, const Cell& b) { return a.height < b.height; });

    const auto vertex = [&](int i, int j, QuadVertex& v) {
        const Curled& c = at(i, j);
        v.x = c.position.x;
        v.y = c.position.y;
        v.u = static_cast<float>(i) / static_cast<float>(cols);
        v.v = static_cast<float>(j) / static_cast<float>(rows);
        v.r = v.g = v.b = c.shade;
        v.a = 255;
    };
    out.resize(cells.size());
    std::size_t flat = 0;
    while (flat < cells.size() && cells[flat].height == 0.0f)
        ++flat;
    for (size_t k = 0; k < cells.size(); ++k) {
        const Cell& cell = cells[k];
        Quad& q = out[k];
        vertex(cell.i, cell.j, q.bl);
        vertex(cell.i + 1, cell.j, q.br);
        vertex(cell.i, cell.j + 1, q.tl);
        vertex(cell.i + 1, cell.j + 1, q.tr);
    }
    return flat;
}

}  // namespace gles2
}  // namespace engine
