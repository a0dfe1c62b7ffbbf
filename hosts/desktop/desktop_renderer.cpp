#include "desktop_renderer.h"

#include "engine/log.h"
#include "engine_egl/shared_context.h"
#include "engine_sdl/glx_context.h"

namespace desktop {

std::unique_ptr<engine::gles2::GlesRenderer> makeWindowRenderer(std::string& error) {
    // The upload context shares the window context's objects; made here, used on its own thread.
    // The window's context is GLX's on X11 and EGL's elsewhere; the one that is current says which.
    std::string glxError, eglError;
    std::unique_ptr<engine::UploadContext> uploads =
        engine::sdl::makeGlxSharedContextForCurrent(glxError);
    if (!uploads) uploads = engine::egl::makeSharedContextForCurrent(eglError);
    if (!uploads) {
        engine::logInfo("textures are uploaded when first drawn: %s; %s", glxError.c_str(),
                        eglError.c_str());
    }
    auto renderer = std::make_unique<engine::gles2::GlesRenderer>();
    if (!renderer->init()) {
        error = "the GLES 2 renderer could not start (see the lines above)";
        return nullptr;
    }
    if (uploads) renderer->startBackgroundUploads(std::move(uploads));
    return renderer;
}

}  // namespace desktop
