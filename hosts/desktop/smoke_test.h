// The desktop smoke test: a short session driven through SDL's own event queue. A mouse drag is
// pushed across the window, the last frame is read back, and the window is closed with a quit
// event, so the whole path from SDL to the game's touch handlers and back to the screen runs.
#pragma once

#include <chrono>
#include <memory>

#include "desktop_app.h"
#include "engine/formats/image.h"
#include "engine_sdl/sdl_window.h"

namespace desktop {

class TouchProbe;

class SmokeTest {
public:
    SmokeTest(engine::sdl::Window& host, const DesktopOptions& options);
    ~SmokeTest();
    SmokeTest(const SmokeTest&) = delete;
    SmokeTest& operator=(const SmokeTest&) = delete;

    void firstFrameShown(double millisecondsSinceStart) { firstFrameMs_ = millisecondsSinceStart; }
    // Prints the one-line summary; returns the exit status (0 when the session did what it must).
    int finish(int runStatus);

private:
    void beforeFrame(uint64_t frames);
    void pushMouse(uint32_t type, float fx, float fy);

    engine::sdl::Window& host_;
    DesktopOptions options_;
    TouchProbe* probe_ = nullptr;
    engine::Image shot_;
    double firstFrameMs_ = -1;
};

}  // namespace desktop
