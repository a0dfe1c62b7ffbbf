// The browser platform: a WebGL 1 context on the page's canvas (the GLES 2 renderer draws through
// emscripten's GLES 2), the mouse and touches through emscripten's html5 callbacks, frames on
// requestAnimationFrame, and the page's visibility as the loop's background.
//
// What it supports:
//  - the canvas letterboxed at 16:9 inside the browser window, its pixels at the device's pixel
//    ratio; a window resize (or a phone turned) reaches the loop and the renderer;
//  - the mouse as touch 0 while its button is down (held still, it rests like a finger: its
//    position is delivered each frame), and every finger of a touch screen by its id;
//  - Escape and Backspace as the back key, F1 as the menu key, as on the desktop;
//  - a hidden page (another tab, a minimised window, a phone's home button) sends the loop to the
//    background and calls the hidden hook (the store syncs there); showing it brings it back;
//  - a lost WebGL context stops the frames with one message in the page.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/host/platform.h"

namespace engine {

class Renderer;

namespace web {

// Makes the renderer in the canvas' WebGL context, which is current when it is called. Null with
// the reason in `error` when it cannot start.
using RendererFactory = std::function<Renderer*(std::string& error)>;

class Page : public Platform {
public:
    // `canvas` is a CSS selector of the page's canvas; `aspect` the width over height it keeps.
    explicit Page(std::string canvas = "#canvas", double aspect = 16.0 / 9.0);
    ~Page() override;
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    // Fits the canvas to the window, makes the WebGL 1 context current and asks the factory for
    // the renderer. False with a one-line reason (no WebGL, no canvas) otherwise.
    bool open(const RendererFactory& makeRenderer, std::string& error);
    // Hands input, visibility and resizes to `loop` and runs its frames on requestAnimationFrame
    // until the game ends or the context is lost. Returns at once: the browser calls back.
    void run(HostLoop& loop);

    // Called once, right after the first frame is drawn.
    void setFirstFrameCallback(std::function<void()> callback) {
        firstFrame_ = std::move(callback);
    }
    // Called whenever the page is hidden, before the loop goes to the background.
    void setHiddenCallback(std::function<void()> callback) { hidden_ = std::move(callback); }

    uint64_t framesDrawn() const { return frames_; }
    bool contextLost() const { return lost_; }

    // --- Platform ---
    Size viewSize() const override { return view_; }
    Renderer* renderer() override { return renderer_; }
    double now() override;
    void present() override;
    bool closing() const override { return lost_; }

    // The html5 callbacks' way in; not for other callers.
    void mouse(int type, float x, float y, bool buttonDown);
    void touches(int type, int count, const int* ids, const float* xs, const float* ys);
    void key(KeyCode code);
    void visibility(bool hidden);
    void refit();
    void lose();
    bool frame();

private:
    std::string canvas_;
    double aspect_;
    Size view_;
    Renderer* renderer_ = nullptr;
    HostLoop* loop_ = nullptr;
    intptr_t context_ = 0;
    bool mouseDown_ = false;
    bool mouseSent_ = false;  // the mouse delivered something since the last frame
    float mouseX_ = 0, mouseY_ = 0;
    bool lost_ = false;
    bool ended_ = false;
    uint64_t frames_ = 0;
    std::function<void()> firstFrame_, hidden_;
};

}  // namespace web
}  // namespace engine
