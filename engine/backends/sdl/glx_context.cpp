/*
 * Makes a second GLX context that shares objects with the one current on the calling thread, for
 * uploads. The factory reads the display, screen and configuration off the current context and
 * makes a tiny off-screen surface; the object it returns creates its own context at the first
 * makeCurrent(). So the factory must run where the window's context is current, and that context
 * must still exist at the first makeCurrent().
 */
#include "engine_sdl/glx_context.h"

#include <GL/glx.h>
#include <GL/glxext.h>

#include "engine/log.h"

namespace engine {
namespace sdl {

namespace {

// Owns the pixel buffer and the context it creates; the display and the share context are only
// borrowed.
class GlxSharedContext : public UploadContext {
public:
    GlxSharedContext(Display* display, GLXFBConfig config, GLXContext share, GLXPbuffer surface,
                     PFNGLXCREATECONTEXTATTRIBSARBPROC create)
        : display_(display), config_(config), share_(share), surface_(surface), create_(create) {}
    ~GlxSharedContext() override {
        if (context_) glXDestroyContext(display_, context_);
        glXDestroyPbuffer(display_, surface_);
    }
    bool makeCurrent() override {
        // A failed creation leaves context_ null, so a later call tries again.
        if (!context_) {
            const int attributes[] = {GLX_CONTEXT_MAJOR_VERSION_ARB,
                                      2,
                                      GLX_CONTEXT_MINOR_VERSION_ARB,
                                      0,
                                      GLX_CONTEXT_PROFILE_MASK_ARB,
                                      GLX_CONTEXT_ES2_PROFILE_BIT_EXT,
                                      None};
            context_ = create_(display_, config_, share_, True, attributes);
            if (!context_) {
                logWarning("glXCreateContextAttribsARB sharing with the window's context failed");
                return false;
            }
        }
        return glXMakeContextCurrent(display_, surface_, surface_, context_) == True;
    }
    // GLX unbinds a context only when both drawables are None along with the null context.
    void release() override { glXMakeContextCurrent(display_, None, None, nullptr); }

private:
    Display* display_;
    GLXFBConfig config_;
    GLXContext share_;
    GLXPbuffer surface_;
    PFNGLXCREATECONTEXTATTRIBSARBPROC create_;
    GLXContext context_ = nullptr;
};

}  // namespace

std::unique_ptr<UploadContext> makeGlxSharedContextForCurrent(std::string& error) {
    Display* display = glXGetCurrentDisplay();
    GLXContext current = glXGetCurrentContext();
    if (!display || !current) {
        error = "no GLX context is current on this thread";
        return nullptr;
    }
    auto create = reinterpret_cast<PFNGLXCREATECONTEXTATTRIBSARBPROC>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCreateContextAttribsARB")));
    if (!create) {
        error = "GLX has no glXCreateContextAttribsARB";
        return nullptr;
    }
    int configId = 0, screen = 0;
    if (glXQueryContext(display, current, GLX_FBCONFIG_ID, &configId) != Success ||
        glXQueryContext(display, current, GLX_SCREEN, &screen) != Success) {
        error = "the current GLX context does not tell its configuration";
        return nullptr;
    }
    // GLX ignores other attributes once an id is given, so this finds the very configuration the
    // current context uses.
    const int byId[] = {GLX_FBCONFIG_ID, configId, None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, screen, byId, &count);
    if (!configs || count < 1) {
        if (configs) XFree(configs);
        error = "the current context's GLX configuration cannot be found";
        return nullptr;
    }
    const GLXFBConfig config = configs[0];
    // Frees only the array; the configuration handle copied out of it stays valid.
    XFree(configs);
    // The context needs a drawable to become current, and one pixel is enough for that.
    const int size[] = {GLX_PBUFFER_WIDTH, 1, GLX_PBUFFER_HEIGHT, 1, None};
    const GLXPbuffer surface = glXCreatePbuffer(display, config, size);
    if (!surface) {
        error = "no 1x1 GLX pixel buffer for the upload context";
        return nullptr;
    }
    return std::make_unique<GlxSharedContext>(display, config, current, surface, create);
}

}  // namespace sdl
}  // namespace engine
