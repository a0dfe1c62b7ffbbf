// GLX pieces for the desktop window on X11, which takes its GLES 2 context from GLX (see
// Window::open): a context that shares objects with the window's, for the renderer's upload thread.
#pragma once

#include <memory>
#include <string>

#include "engine/renderer.h"

namespace engine {
namespace sdl {

// Made on the thread whose GLX context is current (the window's); the context itself is made on
// the upload thread the first time it is made current there, on a 1 x 1 pixel buffer. Null with
// the reason in `error` when no GLX context is current or the driver cannot share one.
std::unique_ptr<UploadContext> makeGlxSharedContextForCurrent(std::string& error);

}  // namespace sdl
}  // namespace engine
