// Words on the game's pictures: glyphs from the DejaVu fonts turned into distance fields, so text
// is filled, outlined and shadowed with the same shape tools as everything else.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "canvas.h"

namespace ag {

// A sampled distance field (pixels, positive outside) with its own origin.
struct Field {
    int w = 0, h = 0;
    float pad = 12;
    std::vector<float> d;
    Box ink;             // the glyphs' extent in field pixels
    float baseline = 0;  // y of the baseline in field pixels
    float sample(V2 p) const;
};

class Font {
public:
    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    bool load(const std::string& path, std::string& error);
    // Distance field of one line of text at a pixel height; `tracking` adds space between glyphs.
    Field line(const std::string& utf8, float pxHeight, float tracking = 0, float pad = 12) const;
    float advance(const std::string& utf8, float pxHeight, float tracking = 0) const;

private:
    friend Shape arcText(const Font&, const std::string&, float, V2, float, float, float, float);
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Places a field with the centre of its ink at `c` (y down), scaled and turned.
Shape fieldShape(const Field& f, V2 c, float scale = 1.f, float angleRad = 0.f);
// Places a field with the left end of its baseline at `p`.
Shape fieldShapeAtBaseline(const Field& f, V2 p, float scale = 1.f);
// Text running clockwise along a circle, centred on angle `mid` (radians, 0 = up), letters
// upright on the outside of the circle at `radius` (their baseline), or on the inside when
// `bottom` is set (reading left to right along the lower arc).
Shape arcText(const Font& f, const std::string& text, float px, V2 centre, float radius, float mid,
              float tracking = 0, float bottom = 0);

// The fonts the generator draws with, loaded once.
struct Fonts {
    Font bold, condensed, serif, sans, mono;
    bool load(const std::string& dir, std::string& error);
};
const Fonts& fonts();
bool loadFonts(const std::string& dir, std::string& error);

// A cartoon word: gradient fill, thick outline and drop shadow. Returns the ink shape.
struct WordStyle {
    Col top{1, 1, 1, 1}, bottom{1, 0.85f, 0.3f, 1};
    Col outline{0.25f, 0.12f, 0.05f, 1};
    float outlineWidth = 5;
    Col shadow{0, 0, 0, 0.45f};
    V2 shadowOffset{0, 4};
    Col inner{1, 1, 1, 0};  // optional thin inner line
    float gloss = 0.35f;    // white sheen on the upper half
};
void drawWord(Canvas& cv, const Shape& ink, const WordStyle& st);

}  // namespace ag
