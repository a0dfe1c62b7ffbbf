// A stand-in for the generated assets in tests and benchmarks: the image and particle files the
// gameplay scene and the result screens load, written into a folder, and every sprite frame they
// name registered at a known size (fruit are kFruitSize square).
#pragma once

#include <string>

#include "engine/formats/image.h"

namespace jstest {

constexpr float kFruitSize = 100;

// An opaque white picture of this size.
engine::Image solidImage(int w, int h);

bool writeScratchAssets(const std::string& dir, std::string& error);
void registerScratchFrames();

}  // namespace jstest
