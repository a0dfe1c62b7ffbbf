// Contact sheets for reviewing the art: every frame of a sheet on a checkerboard with its name.
#pragma once

#include <string>
#include <vector>

#include "canvas.h"
#include "sheet.h"

namespace ag {

Canvas contactSheet(const std::string& title, const std::vector<FrameImage>& frames, int columns,
                    int cell);

}  // namespace ag
