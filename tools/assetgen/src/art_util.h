// Small painting habits shared by the recipes, so every picture has the same cartoon finish:
// dark outlines, soft body shading, a glossy highlight.
#pragma once

#include <string>

#include "canvas.h"
#include "text.h"

namespace ag {

// Outline colour for a base colour: darker and a little more saturated.
Col inkOf(Col base);
// White glossy highlight in the upper left of a round body.
void gloss(Canvas& cv, V2 c, float r, float strength = 0.75f, float angle = -0.6f);
// A body with outline and shading.
void body(Canvas& cv, const Shape& s, V2 c, float r, Col base, float outline, Col ink);
// A leaf (pointed ellipse) from `base` pointing along `dir`, with a midrib.
Shape leafShape(V2 base, V2 tip, float width);
void leaf(Canvas& cv, V2 base, V2 tip, float width, Col col, float outline);
// Soft drop shadow of a shape (under whatever is drawn next).
void dropShadow(Canvas& cv, const Shape& s, V2 off, float alpha, float soft);
// Trims the canvas to its visible pixels plus a margin.
Canvas cropToContent(const Canvas& cv, int margin);
// A word drawn centred in a canvas of the given size; `tall` stretches its letters upwards (1 keeps
// the font's shapes).
Canvas wordPicture(const std::string& text, const Font& font, float px, int w, int h,
                   const WordStyle& st, float tracking = 0, float tall = 1);
// Fits a line of text into `maxWidth` pixels: the pixel height to use.
float fitText(const Font& font, const std::string& text, float px, float maxWidth,
              float tracking = 0);

}  // namespace ag
