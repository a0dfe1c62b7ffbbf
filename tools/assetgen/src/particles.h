// Particle effects in the particle designer's property-list format: juice bursts per fruit
// colour, the finger sparks and the win-screen confetti.
#pragma once

#include <string>
#include <vector>

#include "canvas.h"
#include "manifest.h"

namespace ag {

// The little pictures particles are drawn with ("drop", "star", "confetti", ...).
Canvas particleTexture(const std::string& kind);
// Builds the property list for a particle entry. Its texture is embedded as base64 of gzip of
// PNG when the entry asks for `embed=<kind>`, or named by `texture=<file>`.
bool particlePlist(const Entry& e, std::string& plist, std::string& error);

}  // namespace ag
