// Sprite sheets: frames trimmed of their transparent borders, packed into one texture of at most
// 2048 x 2048, and described in the packer's property-list format 2.
#pragma once

#include <string>
#include <vector>

#include "engine/formats/image.h"

namespace ag {

struct FrameImage {
    std::string name;
    engine::Image image;  // untrimmed, straight alpha
};

struct PackedFrame {
    std::string name;
    int x = 0, y = 0, w = 0, h = 0;  // trimmed rectangle in the texture
    int trimX = 0, trimY = 0;        // trimmed rectangle's top-left in the untrimmed image
    int sourceW = 0, sourceH = 0;
};

struct PackedSheet {
    engine::Image texture;
    std::vector<PackedFrame> frames;  // sorted by name
};

// Trims, places (largest first, best short side fit, in the bin width that gives the smallest
// texture) and copies the pixels. False with a reason
// when the frames do not fit.
bool packSheet(const std::string& sheetName, const std::vector<FrameImage>& frames, int maxSize,
               PackedSheet& out, std::string& error);

// The property list text for a packed sheet whose texture file is `textureFile`.
std::string sheetPlist(const PackedSheet& sheet, const std::string& textureFile);

}  // namespace ag
