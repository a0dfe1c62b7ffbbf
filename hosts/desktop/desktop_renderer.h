// The renderer the desktop program makes in its window's GL context: GLES 2, with an upload thread
// on a context that shares the window context's objects. Shared with the window benchmark, so it
// measures what the game draws with.
#pragma once

#include <memory>
#include <string>

#include "engine_gles2/gles2_renderer.h"

namespace desktop {

// Call with the window's context current. Null with the reason in `error` when it cannot start.
std::unique_ptr<engine::gles2::GlesRenderer> makeWindowRenderer(std::string& error);

}  // namespace desktop
