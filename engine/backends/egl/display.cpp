/*
 * Opens Mesa's surfaceless EGL display once and picks the configuration that contexts are made
 * with. The work runs in the initialiser of a function-local static, so the first caller does it
 * and callers on other threads wait until it ends. The outcome lasts for the process: a failure is
 * kept too, with its text, and is not tried again.
 */
#include "display.h"

#include <cstdio>

namespace engine {
namespace egl {

// eglGetError also resets the calling thread's error, so call this right after the failing call,
// before another EGL call replaces the code.
std::string eglFailure(const char* what) {
    char text[160];
    std::snprintf(text, sizeof text, "%s failed (EGL error 0x%04x)", what,
                  static_cast<unsigned>(eglGetError()));
    return text;
}

Display& sharedDisplay() {
    static Display d = [] {
        Display out;
        auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
            eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getPlatformDisplay) {
            out.error = "EGL has no eglGetPlatformDisplayEXT (is Mesa's libEGL installed?)";
            return out;
        }
        EGLDisplay display =
            getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display == EGL_NO_DISPLAY) {
            out.error = eglFailure("opening Mesa's surfaceless EGL display");
            return out;
        }
        EGLint major = 0, minor = 0;
        if (!eglInitialize(display, &major, &minor)) {
            out.error = eglFailure("eglInitialize on the surfaceless display") +
                        "; is libgl1-mesa-dri installed? EGL_LOG_LEVEL=warning tells more";
            return out;
        }
        const EGLint attributes[] = {EGL_SURFACE_TYPE,
                                     EGL_PBUFFER_BIT,
                                     EGL_RENDERABLE_TYPE,
                                     EGL_OPENGL_ES2_BIT,
                                     EGL_RED_SIZE,
                                     8,
                                     EGL_GREEN_SIZE,
                                     8,
                                     EGL_BLUE_SIZE,
                                     8,
                                     EGL_ALPHA_SIZE,
                                     8,
                                     EGL_NONE};
        EGLint count = 0;
        // The call can succeed and still match nothing, hence the check of count.
        if (!eglChooseConfig(display, attributes, &out.config, 1, &count) || count < 1) {
            out.error = "no EGL configuration offers GLES 2 with 8-bit RGBA";
            return out;
        }
        // Set last, so a display other than EGL_NO_DISPLAY means that initialising and choosing
        // the configuration both succeeded.
        out.display = display;
        return out;
    }();
    return d;
}

}  // namespace egl
}  // namespace engine
