// The EGL display the offscreen contexts use, and the error text of a failed EGL call. Internal to
// the EGL backend.
#pragma once

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <string>

namespace engine {
namespace egl {

// `what` failed, with the EGL error code.
std::string eglFailure(const char* what);

struct Display {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
    std::string error;
};

// One display for the process: initialising a display again after terminating it is slow in
// Mesa, and contexts come and go far more often than the display. Thread-safe.
Display& sharedDisplay();

}  // namespace egl
}  // namespace engine
