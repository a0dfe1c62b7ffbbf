/*
 * Draws a labelled grid of frames on one canvas: a title strip, then for each frame a
 * checkerboard, the picture scaled to fit and its name underneath.
 */
#include "review.h"

#include <algorithm>

#include "text.h"

namespace ag {

Canvas contactSheet(const std::string& title, const std::vector<FrameImage>& frames, int columns,
                    int cell) {
    const int label = 18, head = 40;
    // Rounds up so that a part-filled last row gets its space: 7 frames in 3 columns give (7 + 2)
    // / 3 = 3 rows.
    int rows = (int(frames.size()) + columns - 1) / columns;
    Canvas cv(columns * cell, head + rows * (cell + label));
    cv.clear(hex(0x2b2f38));
    Shape t = fieldShapeAtBaseline(fonts().bold.line(title, 26), V2(12, 30));
    cv.fill(t, hex(0xffffff));
    for (size_t i = 0; i < frames.size(); ++i) {
        int cx = int(i % columns) * cell, cy = head + int(i / columns) * (cell + label);
        // Checkerboard behind the frame so transparency shows.
        for (int y = 0; y < cell; ++y)
            for (int x = 0; x < cell; ++x) {
                bool dark = ((x / 8) + (y / 8)) % 2;
                cv.blendPixel(cx + x, cy + y, dark ? hex(0x9aa0a8) : hex(0xc8ccd2), 1.f,
                              Blend::Over);
            }
        Canvas img = Canvas::fromImage(frames[i].image);
        // Shrinks but never enlarges: in a cell of 106, a 200-pixel frame is drawn at 0.5 and a
        // 50-pixel one at full size.
        float sc = std::min(1.f, float(cell - 6) / std::max(img.w, img.h));
        cv.draw(img, V2(cx + cell * 0.5f, cy + cell * 0.5f), sc);
        std::string name = frames[i].name;
        float px = 12;
        Field f = fonts().sans.line(name, px, 0, 3);
        float w = f.ink.x1 - f.ink.x0;
        // Long names shrink to the cell width; the floor of 1 prevents a division by zero when a
        // name has no ink.
        float s = std::min(1.f, (cell - 4) / std::max(1.f, w));
        cv.fill(fieldShape(f, V2(cx + cell * 0.5f, cy + cell + label * 0.5f), s), hex(0xe8ecf2));
    }
    return cv;
}

}  // namespace ag
