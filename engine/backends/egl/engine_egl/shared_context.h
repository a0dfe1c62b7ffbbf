// EGL pieces that hosts with an EGL context of their own use (the desktop window; Android later):
//  - a context that shares objects with the current one, for the renderer's upload thread;
//  - starting the GL driver early on a thread of its own, while the window is still being made.
#pragma once

#include <memory>
#include <string>
#include <thread>

#include "engine/renderer.h"

namespace engine {
namespace egl {

// Made on the thread whose EGL context is current; the GL context itself is made on the upload
// thread, and current there without a surface (EGL_KHR_surfaceless_context), or with a 1 x 1
// pixel buffer where that is missing. Null with the reason in `error` when there is no current
// EGL context or its configuration cannot be found.
std::unique_ptr<UploadContext> makeSharedContextForCurrent(std::string& error);

// Loading and starting Mesa's driver is most of the time a window's first GL context takes. It
// does not depend on the window, so this starts it on Mesa's surfaceless display (kept for the
// rest of the run, as the offscreen context keeps it) while the caller opens its window; the
// window's display then finds the driver loaded and started.
class DriverWarmUp {
public:
    DriverWarmUp() = default;
    ~DriverWarmUp() { finish(); }
    DriverWarmUp(const DriverWarmUp&) = delete;
    DriverWarmUp& operator=(const DriverWarmUp&) = delete;

    void start();
    // Waits for it; true when the driver started. Harmless to call twice.
    bool finish();

private:
    std::thread thread_;
    bool ok_ = false;
};

}  // namespace egl
}  // namespace engine
