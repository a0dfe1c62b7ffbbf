// appicons: draws the game's icon (a watermelon cut by the blade on the night sky of the menus)
// at the sizes the desktop launcher and the browser's installed page ask for.
//
//   appicons --out DIR SIZE...
//
// Writes DIR/juicestorm-SIZE.png for each SIZE (16 to 1024). The picture is painted once at
// 1024 px with the game's own fruit art and scaled down, so every size shows the same icon.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "art.h"
#include "canvas.h"
#include "engine/formats/image.h"
#include "files.h"

using namespace ag;

namespace {

constexpr int kMaster = 1024;

Canvas paintIcon() {
    const float s = kMaster;
    Canvas cv(kMaster, kMaster);
    const V2 c(s / 2, s / 2);
    // The tile: a rounded square with the dusk-to-night gradient of the menus.
    const Shape tile = rect(c, V2(s * 0.46f, s * 0.46f), s * 0.2f);
    cv.fill(tile, linear(V2(0, s * 0.04f), V2(0, s * 0.96f), hex(0x3b1f6b), hex(0x0d1030)));
    cv.fill(circle(c + V2(0, -s * 0.04f), s * 0.36f),
            radial(c + V2(0, -s * 0.04f), s * 0.36f, withAlpha(hex(0xffd36b), 0.45f),
                   withAlpha(hex(0xffd36b), 0.f)));
    // The fruit, the game's own watermelon, large and a little turned.
    cv.draw(fruitPicture("watermelon", int(s * 0.66f), int(s * 0.58f)), c + V2(0, s * 0.03f), 1.f,
            -0.25f);
    // The blade's stroke across it: a bright taper with a soft glow.
    const V2 a = c + V2(-s * 0.38f, s * 0.30f), b = c + V2(s * 0.38f, -s * 0.30f);
    Canvas glow(kMaster, kMaster);
    glow.fill(taperSegment(a, b, s * 0.012f, s * 0.05f), hex(0x9fe8ff));
    glow.blur(s * 0.02f);
    cv.draw(glow, c, 1.f, 0.f, 0.9f, Blend::Add);
    cv.fill(taperSegment(a, b, s * 0.004f, s * 0.022f), hex(0xffffff));
    // Nothing outside the tile.
    Canvas mask(kMaster, kMaster);
    mask.fill(tile, hex(0xffffff));
    for (size_t i = 0; i < cv.px.size(); i += 4) {
        const float m = mask.px[i + 3];
        for (int k = 0; k < 4; ++k)
            cv.px[i + k] *= m;
    }
    return cv;
}

// Halves by averaging while the picture is at least twice the size, then resamples: small
// icons stay smooth instead of picking scattered pixels.
Canvas scaledTo(const Canvas& master, int size) {
    Canvas cv = master;
    while (cv.w >= 2 * size)
        cv = cv.downscaled(2);
    return cv.w == size ? cv : cv.resized(size, size);
}

}  // namespace

int main(int argc, char** argv) {
    std::string out;
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--out" && i + 1 < argc) {
            out = argv[++i];
            continue;
        }
        char* end = nullptr;
        const long n = std::strtol(arg.c_str(), &end, 10);
        if (arg.empty() || *end != '\0' || n < 16 || n > kMaster) {
            std::fprintf(stderr, "appicons: \"%s\" is not a size from 16 to 1024\n", arg.c_str());
            return 2;
        }
        sizes.push_back(static_cast<int>(n));
    }
    if (out.empty() || sizes.empty()) {
        std::fprintf(stderr, "usage: appicons --out DIR SIZE...\n");
        return 2;
    }
    std::string error;
    if (!makeDirs(out, error)) {
        std::fprintf(stderr, "appicons: %s\n", error.c_str());
        return 1;
    }
    const Canvas master = paintIcon();
    for (int size : sizes) {
        const std::string path = out + "/juicestorm-" + std::to_string(size) + ".png";
        const Canvas icon = scaledTo(master, size);
        if (!engine::writePng(path, icon.toImage(), error)) {
            std::fprintf(stderr, "appicons: %s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
    }
    return 0;
}
