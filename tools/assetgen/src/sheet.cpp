/*
 * Packs trimmed frames into the smallest texture found among a range of bin widths and describes
 * the result as property-list text. packSheet trims the frames, sorts them by size and repeats the
 * whole placement for each width; pixels are copied only once the best layout is known. Every
 * attempt builds its own MaxRects, whose list of free rectangles is its only state, so one attempt
 * cannot influence the next. sheetPlist reads nothing but the finished PackedSheet, so packSheet
 * has to succeed first.
 */
#include "sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace ag {

namespace {

// The far edges are exclusive: x = 10 with w = 5 covers columns 10 to 14, so rectangles that
// merely touch do not overlap.
struct Rect {
    int x, y, w, h;
};

const int kPad = 2;         // transparent texels between frames, against bilinear bleeding
const int kWidthStep = 16;  // between the bin widths tried

// Shared edges count as inside, so two equal rectangles contain each other; split has to break
// that tie.
bool contains(const Rect& a, const Rect& b) {
    return b.x >= a.x && b.y >= a.y && b.x + b.w <= a.x + a.w && b.y + b.h <= a.y + a.h;
}

// MaxRects with the best-short-side-fit rule: good density for mixed sizes, fully deterministic.
class MaxRects {
public:
    MaxRects(int w, int h) { free_.push_back({0, 0, w, h}); }

    // Picks the free rectangle whose tighter side has the least slack and uses its top-left
    // corner. A 30 x 20 item goes into a 34 x 60 space (slack 4 and 40) before a 40 x 30 one
    // (slack 10 and 10). On false, neither out nor the free list has changed.
    bool insert(int w, int h, Rect& out) {
        int bestShort = 1 << 30, bestLong = 1 << 30;
        bool found = false;
        for (const Rect& f : free_) {
            // Width is compared with width and height with height, so items are never turned.
            // sheetPlist depends on this when it writes rotated as false.
            if (f.w < w || f.h < h) continue;
            int ls = std::min(f.w - w, f.h - h), ll = std::max(f.w - w, f.h - h);
            // Equal short slack is settled by the long slack, then by the topmost and leftmost
            // corner, so the order of the free list does not matter. When the position test reads
            // out, it already holds an earlier candidate, as real slacks are far below the 1 << 30
            // starting values.
            if (ls < bestShort || (ls == bestShort && ll < bestLong) ||
                (ls == bestShort && ll == bestLong &&
                 (f.y < out.y || (f.y == out.y && f.x < out.x)))) {
                bestShort = ls;
                bestLong = ll;
                out = {f.x, f.y, w, h};
                found = true;
            }
        }
        if (!found) return false;
        split(out);
        return true;
    }

private:
    // Replaces each free rectangle the new item overlaps with up to four strips, each as tall or
    // as wide as the old one. A 30 x 20 item in the corner of a 100 x 100 space leaves 70 x 100 to
    // the right and 100 x 80 below. The strips overlap, so an item can cut into several free
    // rectangles and all of them must be checked.
    void split(const Rect& used) {
        std::vector<Rect> next;
        for (const Rect& f : free_) {
            if (used.x >= f.x + f.w || used.x + used.w <= f.x || used.y >= f.y + f.h ||
                used.y + used.h <= f.y) {
                next.push_back(f);
                continue;
            }
            if (used.x > f.x) next.push_back({f.x, f.y, used.x - f.x, f.h});
            if (used.x + used.w < f.x + f.w)
                next.push_back({used.x + used.w, f.y, f.x + f.w - used.x - used.w, f.h});
            if (used.y > f.y) next.push_back({f.x, f.y, f.w, used.y - f.y});
            if (used.y + used.h < f.y + f.h)
                next.push_back({f.x, used.y + used.h, f.w, f.y + f.h - used.y - used.h});
        }
        // Drop free rectangles contained in others.
        free_.clear();
        for (size_t i = 0; i < next.size(); ++i) {
            bool inside = false;
            for (size_t j = 0; j < next.size() && !inside; ++j) {
                if (i == j) continue;
                // Of two equal rectangles the one with the lower index stays. Without the j > i
                // test each would be dropped because of the other, and their space would be lost.
                if (contains(next[j], next[i]) && !(contains(next[i], next[j]) && j > i))
                    inside = true;
            }
            if (!inside) free_.push_back(next[i]);
        }
    }
    // Free rectangles may overlap one another, but after a split none lies inside another.
    std::vector<Rect> free_;
};

// Returns inclusive corners, so the width is x1 - x0 + 1. The box starts inside out, and x1 still
// at -1 after the scan means no pixel had an alpha above 0. Even an alpha of 1 counts as visible,
// so faint edges are kept.
void trimBounds(const engine::Image& img, int& x0, int& y0, int& x1, int& y1) {
    x0 = img.width;
    y0 = img.height;
    x1 = -1;
    y1 = -1;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (img.rgba[(size_t(y) * img.width + x) * 4 + 3]) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    if (x1 < 0) {
        // A picture with nothing visible keeps one transparent pixel in the middle.
        x0 = x1 = img.width / 2;
        y0 = y1 = img.height / 2;
    }
}

// Offsets are differences of half pixel counts, hence multiples of 0.5, and one decimal is exact:
// 3 prints as "3" and -2.5 as "-2.5".
std::string num(double v) {
    char buf[32];
    if (v == std::floor(v))
        std::snprintf(buf, sizeof buf, "%d", int(v));
    else
        std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

}  // namespace

namespace {

// Places every item in a bin `binW` wide and `maxSize` high; false when one does not fit (its
// index in `failed`). `usedW` and `usedH` are the extent of what was placed.
bool placeAll(const std::vector<std::pair<int, int>>& sizes, const std::vector<size_t>& order,
              int binW, int maxSize, std::vector<Rect>& placed, int& usedW, int& usedH,
              size_t& failed) {
    MaxRects mr(binW, maxSize);
    // Results are stored by item index, not in placing order, so placed[k] belongs to sizes[k].
    placed.assign(sizes.size(), Rect{0, 0, 0, 0});
    usedW = usedH = 0;
    for (size_t k : order) {
        const int w = sizes[k].first, h = sizes[k].second;
        Rect r{0, 0, 0, 0};
        // The padding is reserved to the right of and below each item, at the bin's edge too: a
        // bin 64 wide takes items of up to 62.
        if (!mr.insert(w + kPad, h + kPad, r)) {
            failed = k;
            return false;
        }
        // The recorded rectangle and the extents leave the padding out, so the texture can be cut
        // close to the outermost frames.
        placed[k] = {r.x, r.y, w, h};
        usedH = std::max(usedH, r.y + h);
        usedW = std::max(usedW, r.x + w);
    }
    return true;
}

// Adding 3 before the whole-number division rounds up: 5 to 8 all give 8, and 0 stays 0.
int roundUp4(int v) {
    return (v + 3) / 4 * 4;
}

}  // namespace

bool packSheet(const std::string& sheetName, const std::vector<FrameImage>& frames, int maxSize,
               PackedSheet& out, std::string& error) {
    // The corners are inclusive, as trimBounds returns them, and refer to the untrimmed frame.
    struct Item {
        size_t index;
        int x0, y0, x1, y1;
    };
    std::vector<Item> items;
    std::vector<std::pair<int, int>> sizes;
    int widest = 1;
    for (size_t i = 0; i < frames.size(); ++i) {
        Item it{i, 0, 0, 0, 0};
        trimBounds(frames[i].image, it.x0, it.y0, it.x1, it.y1);
        items.push_back(it);
        sizes.emplace_back(it.x1 - it.x0 + 1, it.y1 - it.y0 + 1);
        widest = std::max(widest, sizes.back().first + kPad);
    }
    auto area = [](const Item& a) { return (a.x1 - a.x0 + 1) * (a.y1 - a.y0 + 1); };
    std::vector<size_t> order(items.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Large frames go in while the bin is still open, by longest side and then by area. The name
    // settles what is left, because std::sort does not promise to keep equal items in their given
    // order.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        int ha = std::max(items[a].x1 - items[a].x0, items[a].y1 - items[a].y0);
        int hb = std::max(items[b].x1 - items[b].x0, items[b].y1 - items[b].y0);
        if (ha != hb) return ha > hb;
        if (area(items[a]) != area(items[b])) return area(items[a]) > area(items[b]);
        return frames[items[a].index].name < frames[items[b].index].name;
    });
    // The texels are memory on the device, so the sheet is the smallest texture the frames fit:
    // bins from the widest frame up to the largest size are tried, each cut to what its frames
    // use, and the least area wins (the narrower on a tie).
    std::vector<Rect> placed, best;
    int bestW = 0, bestH = 0;
    // -1 means that no width has worked yet. 0 could not say so, since an empty frame list gives a
    // real area of 0.
    long long bestArea = -1;
    size_t failed = 0;
    // The step is capped so that maxSize itself is the last width tried, and the jump to maxSize +
    // 1 ends the loop, which would otherwise stay at the cap forever. A widest padded frame of 70
    // with a limit of 100 tries 72, 88 and 100.
    for (int binW = std::min(maxSize, roundUp4(widest)); binW <= maxSize;
         binW = binW == maxSize ? maxSize + 1 : std::min(maxSize, binW + kWidthStep)) {
        int usedW = 0, usedH = 0;
        if (!placeAll(sizes, order, binW, maxSize, placed, usedW, usedH, failed)) continue;
        // Rounding up could pass a limit that is not a multiple of 4, so the result is capped
        // again: 99 used with a limit of 99 stays 99, not 100.
        const int w = std::min(maxSize, roundUp4(usedW)), h = std::min(maxSize, roundUp4(usedH));
        const long long a = static_cast<long long>(w) * h;
        if (bestArea < 0 || a < bestArea) {
            bestArea = a;
            best = placed;
            bestW = w;
            bestH = h;
        }
    }
    if (bestArea < 0) {
        // Every width failed, so the index comes from the last try, at full width. The size
        // reported is without padding: a frame 2047 wide is refused at 2048 because it needs 2049.
        const Item& it = items[failed];
        error = sheetName + ": frame \"" + frames[it.index].name + "\" (" +
                std::to_string(sizes[failed].first) + " x " + std::to_string(sizes[failed].second) +
                ") does not fit in " + std::to_string(maxSize) + " x " + std::to_string(maxSize);
        return false;
    }
    out.texture.width = bestW;
    out.texture.height = bestH;
    out.texture.premultiplied = false;
    // Starting from zeros makes the padding and the unused areas fully transparent.
    out.texture.rgba.assign(size_t(out.texture.width) * out.texture.height * 4, 0);
    out.frames.clear();
    for (size_t k = 0; k < items.size(); ++k) {
        const Item& it = items[k];
        const engine::Image& src = frames[it.index].image;
        const Rect& r = best[k];
        // Rows are copied one by one because the frame and the texture have different widths; each
        // texel is 4 bytes.
        for (int y = 0; y < r.h; ++y)
            std::memcpy(&out.texture.rgba[(size_t(r.y + y) * out.texture.width + r.x) * 4],
                        &src.rgba[(size_t(it.y0 + y) * src.width + it.x0) * 4], size_t(r.w) * 4);
        PackedFrame pf;
        pf.name = frames[it.index].name;
        pf.x = r.x;
        pf.y = r.y;
        pf.w = r.w;
        pf.h = r.h;
        pf.trimX = it.x0;
        pf.trimY = it.y0;
        pf.sourceW = src.width;
        pf.sourceH = src.height;
        out.frames.push_back(pf);
    }
    std::sort(out.frames.begin(), out.frames.end(),
              [](const PackedFrame& a, const PackedFrame& b) { return a.name < b.name; });
    return true;
}

std::string sheetPlist(const PackedSheet& sheet, const std::string& textureFile) {
    std::string s;
    s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    s += "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";
    s += "<plist version=\"1.0\">\n<dict>\n    <key>frames</key>\n    <dict>\n";
    for (const PackedFrame& f : sheet.frames) {
        // Offset: centre of the trimmed rectangle minus centre of the untrimmed one, y up.
        double ox = (f.trimX + f.w * 0.5) - f.sourceW * 0.5;
        // The terms are the other way round from ox because image rows run downwards. A 10 x 10
        // frame trimmed to 4 x 6 at (1, 0) gives ox = 3 - 5 = -2 and oy = 5 - 3 = 2: left of the
        // centre and above it.
        double oy = f.sourceH * 0.5 - (f.trimY + f.h * 0.5);
        s += "        <key>" + f.name + "</key>\n        <dict>\n";
        s += "            <key>frame</key>\n            <string>{{" + std::to_string(f.x) + "," +
             std::to_string(f.y) + "},{" + std::to_string(f.w) + "," + std::to_string(f.h) +
             "}}</string>\n";
        s += "            <key>offset</key>\n            <string>{" + num(ox) + "," + num(oy) +
             "}</string>\n";
        s += "            <key>rotated</key>\n            <false/>\n";
        s += "            <key>sourceColorRect</key>\n            <string>{{" +
             std::to_string(f.trimX) + "," + std::to_string(f.trimY) + "},{" + std::to_string(f.w) +
             "," + std::to_string(f.h) + "}}</string>\n";
        s += "            <key>sourceSize</key>\n            <string>{" +
             std::to_string(f.sourceW) + "," + std::to_string(f.sourceH) + "}</string>\n";
        s += "        </dict>\n";
    }
    s += "    </dict>\n    <key>metadata</key>\n    <dict>\n";
    s += "        <key>format</key>\n        <integer>2</integer>\n";
    s += "        <key>realTextureFileName</key>\n        <string>" + textureFile + "</string>\n";
    s += "        <key>size</key>\n        <string>{" + std::to_string(sheet.texture.width) + "," +
         std::to_string(sheet.texture.height) + "}</string>\n";
    // Carries the same name as realTextureFileName, so either key leads to the one texture.
    s += "        <key>textureFileName</key>\n        <string>" + textureFile + "</string>\n";
    s += "    </dict>\n</dict>\n</plist>\n";
    return s;
}

}  // namespace ag
