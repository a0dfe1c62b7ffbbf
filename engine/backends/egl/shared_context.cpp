/*
 * Gives a host that already has an EGL context a second one sharing its objects, and starts the
 * driver early on a separate thread. The factory runs where the host's context is current and
 * gathers the display, configuration and surface; the GL context follows at the first
 * makeCurrent() on the upload thread. The warm-up only triggers the shared display's one-time
 * opening, so a later user finds it done.
 */
#include "engine_egl/shared_context.h"

#include <cstring>

#include "display.h"
#include "engine/log.h"

namespace engine {
namespace egl {

namespace {

bool hasExtension(EGLDisplay display, const char* name) {
    const char* list = eglQueryString(display, EGL_EXTENSIONS);
    if (!list) return false;
    const size_t length = std::strlen(name);
    for (const char* p = std::strstr(list, name); p; p = std::strstr(p + length, name)) {
        // Accepts whole names only: a match must start the list or follow a space, and end at a
        // space or the terminator. Otherwise a longer extension name containing this one would
        // count.
        if ((p == list || p[-1] == ' ') && (p[length] == ' ' || p[length] == '\0')) return true;
    }
    return false;
}

// The context itself is made on the upload thread, the first time it is made current: making a
// context takes the driver a few milliseconds the drawing thread need not wait for.
class EglSharedContext : public UploadContext {
public:
    EglSharedContext(EGLDisplay display, EGLConfig config, EGLContext share, EGLSurface surface)
        : display_(display), config_(config), share_(share), surface_(surface) {}
    // Frees only what this object owns; the display and the share context belong to the host.
    ~EglSharedContext() override {
        if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
        if (surface_ != EGL_NO_SURFACE) eglDestroySurface(display_, surface_);
    }
    bool makeCurrent() override {
        // The bound API is per-thread state in EGL, so it is set on the thread that makes the
        // context.
        if (!eglBindAPI(EGL_OPENGL_ES_API)) return false;
        if (context_ == EGL_NO_CONTEXT) {
            const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
            context_ = eglCreateContext(display_, config_, share_, attributes);
            if (context_ == EGL_NO_CONTEXT) {
                logWarning("%s", eglFailure("eglCreateContext sharing with the window's").c_str());
                return false;
            }
        }
        return eglMakeCurrent(display_, surface_, surface_, context_) == EGL_TRUE;
    }
    void release() override {
        // Detaching works on the calling thread's context, so this belongs on the upload thread.
        // Once detached, the context can be destroyed from another thread.
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglReleaseThread();
    }

private:
    EGLDisplay display_;
    EGLConfig config_;
    EGLContext share_;
    EGLSurface surface_;
    EGLContext context_ = EGL_NO_CONTEXT;
};

}  // namespace

std::unique_ptr<UploadContext> makeSharedContextForCurrent(std::string& error) {
    EGLDisplay display = eglGetCurrentDisplay();
    EGLContext current = eglGetCurrentContext();
    if (display == EGL_NO_DISPLAY || current == EGL_NO_CONTEXT) {
        error = "no EGL context is current on this thread";
        return nullptr;
    }
    EGLint configId = 0;
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglQueryContext(display, current, EGL_CONFIG_ID, &configId)) {
        error = eglFailure("asking the current context for its configuration");
        return nullptr;
    }
    const EGLint byId[] = {EGL_CONFIG_ID, configId, EGL_NONE};
    // Asking by EGL_CONFIG_ID ignores the other attributes, so at most one configuration matches.
    // An id of 0 means the context was made without one.
    if (configId == 0 || !eglChooseConfig(display, byId, &config, 1, &count) || count < 1) {
        error = "the current context's EGL configuration cannot be found";
        return nullptr;
    }
    EGLSurface surface = EGL_NO_SURFACE;
    if (!hasExtension(display, "EGL_KHR_surfaceless_context")) {
        const EGLint size[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        surface = eglCreatePbufferSurface(display, config, size);
        if (surface == EGL_NO_SURFACE) {
            error = eglFailure("a 1x1 pixel buffer for the upload context");
            return nullptr;
        }
    }
    return std::make_unique<EglSharedContext>(display, config, current, surface);
}

void DriverWarmUp::start() {
    // Assigning to a std::thread that is still joinable ends the program, so an earlier run is
    // joined first.
    finish();
    thread_ = std::thread([this] { ok_ = sharedDisplay().display != EGL_NO_DISPLAY; });
}

bool DriverWarmUp::finish() {
    // The join also makes the thread's write to ok_ visible here, which is why ok_ needs no lock.
    if (thread_.joinable()) thread_.join();
    return ok_;
}

}  // namespace egl
}  // namespace engine
