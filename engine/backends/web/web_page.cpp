#include "engine_web/web_page.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/keypad.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/touch.h"

namespace engine {
namespace web {

namespace {

// clang-format off
// The window's inner size in CSS pixels.
EM_JS(double, windowInnerWidth, (), { return window.innerWidth; });
EM_JS(double, windowInnerHeight, (), { return window.innerHeight; });
// Where the canvas starts in the window, in CSS pixels (events arrive in client coordinates).
EM_JS(double, canvasLeft, (const char* selector), {
    const canvas = document.querySelector(UTF8ToString(selector));
    return canvas ? canvas.getBoundingClientRect().left : 0;
});
EM_JS(double, canvasTop, (const char* selector), {
    const canvas = document.querySelector(UTF8ToString(selector));
    return canvas ? canvas.getBoundingClientRect().top : 0;
});
// A line in the page for the player, for what stops the game.
EM_JS(void, showPageError, (const char* message), {
    const text = UTF8ToString(message);
    if (Module.showError) Module.showError(text);
});
// clang-format on

// The canvas' offset, kept by refit() so that every event does not ask the layout.
double gLeft = 0, gTop = 0;

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* event, void* page) {
    // Only the primary button slices.
    const bool down = (event->buttons & 1) != 0;
    // Client coordinates become canvas coordinates: with the canvas starting at x = 100, a click
    // at clientX 130 arrives as 30.
    static_cast<Page*>(page)->mouse(type, float(event->clientX - gLeft),
                                    float(event->clientY - gTop), down);
    // EM_TRUE makes Emscripten suppress the browser's default action for the event.
    return EM_TRUE;
}

// Escape and Backspace are the back key and F1 the menu key, as on the desktop; the browser does
// not also act on them (Backspace going back a page, F1 opening its help).
EM_BOOL onKey(int, const EmscriptenKeyboardEvent* event, void* page) {
    const std::string key = event->key;
    KeyCode code;
    if (key == "Escape" || key == "Backspace") {
        code = KeyCode::Back;
    } else if (key == "F1") {
        code = KeyCode::Menu;
    } else {
        return EM_FALSE;
    }
    if (!event->repeat) static_cast<Page*>(page)->key(code);
    return EM_TRUE;
}

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* event, void* page) {
    std::vector<int> ids;
    std::vector<float> xs, ys;
    // The event lists the other fingers on the screen as well, so the ones that did not change are
    // left out. Otherwise lifting one finger would end the touches of those still down.
    for (int i = 0; i < event->numTouches; ++i) {
        const EmscriptenTouchPoint& t = event->touches[i];
        if (!t.isChanged) continue;
        // The mouse is touch 0; fingers come after it.
        ids.push_back(int(t.identifier) + 1);
        xs.push_back(float(t.clientX - gLeft));
        ys.push_back(float(t.clientY - gTop));
    }
    if (!ids.empty()) {
        static_cast<Page*>(page)->touches(type, int(ids.size()), ids.data(), xs.data(), ys.data());
    }
    // Suppressing the default action also keeps the browser from sending emulated mouse events for
    // a tap, which would arrive as a second touch with id 0.
    return EM_TRUE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* event, void* page) {
    static_cast<Page*>(page)->visibility(event->hidden != 0);
    return EM_FALSE;
}

EM_BOOL onResize(int, const EmscriptenUiEvent*, void* page) {
    static_cast<Page*>(page)->refit();
    return EM_FALSE;
}

EM_BOOL onContextLost(int, const void*, void* page) {
    static_cast<Page*>(page)->lose();
    return EM_TRUE;
}

EM_BOOL onAnimationFrame(double, void* page) {
    // EM_FALSE ends the animation frame loop; Emscripten asks for no further frame after it.
    return static_cast<Page*>(page)->frame() ? EM_TRUE : EM_FALSE;
}

}  // namespace

Page::Page(std::string canvas, double aspect) : canvas_(std::move(canvas)), aspect_(aspect) {}

Page::~Page() {
    // The listeners hold a raw pointer to this Page, so they go first. The call removes every
    // HTML5 listener of the module, not just the ones run() added.
    emscripten_html5_remove_all_event_listeners();
    if (context_ > 0) emscripten_webgl_destroy_context(context_);
}

bool Page::open(const RendererFactory& makeRenderer, std::string& error) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    // WebGL 1.0 with a plain opaque colour buffer: without alpha the page behind the canvas cannot
    // show through.
    attributes.majorVersion = 1;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_FALSE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;
    attributes.premultipliedAlpha = EM_FALSE;
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_DEFAULT;
    // Gives the canvas its size before the context is created on it; there is no renderer to
    // inform yet.
    refit();
    context_ = emscripten_webgl_create_context(canvas_.c_str(), &attributes);
    if (context_ <= 0) {
        error = "this browser gives the page no WebGL context (WebGL is off or not supported)";
        // Failure codes are zero or negative; storing 0 means "no context" for the destructor.
        context_ = 0;
        return false;
    }
    if (emscripten_webgl_make_context_current(context_) != EMSCRIPTEN_RESULT_SUCCESS) {
        error = "the page's WebGL context cannot be made current";
        return false;
    }
    // The factory runs with the context already current, so it may make GL calls. An error text it
    // sets itself is kept; the general one below fills in for an empty string.
    renderer_ = makeRenderer ? makeRenderer(error) : nullptr;
    if (!renderer_) {
        if (error.empty()) error = "no renderer for the page's WebGL context";
        return false;
    }
    // The first refit() had no renderer, so this one passes it the target size in device pixels.
    refit();
    return true;
}

void Page::run(HostLoop& loop) {
    loop_ = &loop;
    const char* target = canvas_.c_str();
    emscripten_set_mousedown_callback(target, this, EM_TRUE, onMouse);
    // Moves and releases outside the canvas still belong to a slice that started on it.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKey);
    emscripten_set_touchstart_callback(target, this, EM_TRUE, onTouch);
    emscripten_set_touchmove_callback(target, this, EM_TRUE, onTouch);
    emscripten_set_touchend_callback(target, this, EM_TRUE, onTouch);
    emscripten_set_touchcancel_callback(target, this, EM_TRUE, onTouch);
    emscripten_set_visibilitychange_callback(this, EM_TRUE, onVisibility);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onResize);
    emscripten_set_webglcontextlost_callback(target, this, EM_TRUE, onContextLost);
    refit();
    if (emscripten_get_visibility_status(nullptr) == EMSCRIPTEN_RESULT_SUCCESS) {
        EmscriptenVisibilityChangeEvent state;
        if (emscripten_get_visibility_status(&state) == EMSCRIPTEN_RESULT_SUCCESS && state.hidden)
            visibility(true);
    }
    emscripten_request_animation_frame_loop(onAnimationFrame, this);
}

// Milliseconds from Emscripten, turned into seconds.
double Page::now() {
    return emscripten_get_now() / 1000.0;
}

void Page::present() {
    // The browser shows the canvas when the animation frame callback returns.
    ++frames_;
    // The counter has just been raised, so the callback fires on the first presented frame and not
    // again.
    if (frames_ == 1 && firstFrame_) firstFrame_();
}

bool Page::frame() {
    if (!loop_ || ended_ || lost_) return false;
    // A mouse held still rests like a finger on a touch screen, which keeps reporting it.
    if (mouseDown_ && !mouseSent_) {
        const int id = 0;
        loop_->touches(TouchPhase::Moved, 1, &id, &mouseX_, &mouseY_);
    }
    mouseSent_ = false;
    if (!loop_->frame()) {
        ended_ = true;
        return false;
    }
    return true;
}

void Page::refit() {
    const double width = windowInnerWidth(), height = windowInnerHeight();
    // Fits the largest box of the wanted aspect into the window. With aspect 1.5 and a 1200 x 700
    // window, full width would need a height of 800, so the height becomes 700 and the width 1050.
    double w = width, h = width / aspect_;
    if (h > height) {
        h = height;
        w = height * aspect_;
    }
    // Whole pixels, and at least 1, so that a window collapsed to nothing still leaves a valid
    // canvas.
    w = std::max(1.0, std::floor(w));
    h = std::max(1.0, std::floor(h));
    emscripten_set_element_css_size(canvas_.c_str(), w, h);
    // The drawing buffer is in device pixels: 1050 x 700 at ratio 2 gives 2100 x 1400. A ratio
    // below 1 counts as 1.
    const double ratio = std::max(1.0, emscripten_get_device_pixel_ratio());
    const int pw = int(std::lround(w * ratio)), ph = int(std::lround(h * ratio));
    emscripten_set_canvas_element_size(canvas_.c_str(), pw, ph);
    // Read after the CSS size is set, since a new size can move the canvas in the layout.
    gLeft = canvasLeft(canvas_.c_str());
    gTop = canvasTop(canvas_.c_str());
    // Compared in CSS pixels, so a change of pixel ratio alone reaches the renderer but not the
    // loop. A repeated refit() at the same size does not call resize().
    const bool changed = view_.width != float(w) || view_.height != float(h);
    view_ = Size(float(w), float(h));
    if (renderer_) renderer_->setTargetSize(pw, ph);
    if (changed && loop_) loop_->resize(view_.width, view_.height);
}

void Page::mouse(int type, float x, float y, bool buttonDown) {
    if (!loop_) return;
    const int id = 0;
    mouseX_ = x;
    mouseY_ = y;
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
        if (!buttonDown || mouseDown_) return;
        mouseDown_ = true;
        mouseSent_ = true;
        loop_->touches(TouchPhase::Began, 1, &id, &x, &y);
    } else if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        if (!mouseDown_) return;
        // A release outside the window comes as a move with no button held.
        if (!buttonDown) {
            mouseDown_ = false;
            loop_->touches(TouchPhase::Ended, 1, &id, &x, &y);
            return;
        }
        mouseSent_ = true;
        loop_->touches(TouchPhase::Moved, 1, &id, &x, &y);
    } else if (type == EMSCRIPTEN_EVENT_MOUSEUP) {
        if (!mouseDown_ || buttonDown) return;
        mouseDown_ = false;
        loop_->touches(TouchPhase::Ended, 1, &id, &x, &y);
    }
}

void Page::key(KeyCode code) {
    if (loop_) loop_->key(code);
}

void Page::touches(int type, int count, const int* ids, const float* xs, const float* ys) {
    if (!loop_) return;
    // Touch moves take the default branch below and keep this phase.
    TouchPhase phase = TouchPhase::Moved;
    switch (type) {
        case EMSCRIPTEN_EVENT_TOUCHSTART:
            phase = TouchPhase::Began;
            break;
        case EMSCRIPTEN_EVENT_TOUCHEND:
            phase = TouchPhase::Ended;
            break;
        case EMSCRIPTEN_EVENT_TOUCHCANCEL:
            phase = TouchPhase::Cancelled;
            break;
        default:
            break;
    }
    loop_->touches(phase, count, ids, xs, ys);
}

void Page::visibility(bool hidden) {
    // Acts on real changes only, so a repeated event does not enter the background twice.
    if (!loop_ || hidden == loop_->inBackground()) return;
    if (hidden) {
        // The release may happen while the page is hidden and never be reported, so the drag is
        // cancelled at its last known position, before the loop enters the background.
        if (mouseDown_) {
            mouseDown_ = false;
            const int id = 0;
            loop_->touches(TouchPhase::Cancelled, 1, &id, &mouseX_, &mouseY_);
        }
        if (hidden_) hidden_();
        loop_->enterBackground();
    } else {
        loop_->enterForeground();
    }
}

void Page::lose() {
    // The first loss is reported and later ones are ignored. Setting `lost_` makes the next
    // frame() return false, which ends the frame loop.
    if (lost_) return;
    lost_ = true;
    const char* message = "the page's WebGL context was lost; reload the page to play on";
    logError("%s", message);
    showPageError(message);
}

}  // namespace web
}  // namespace engine
