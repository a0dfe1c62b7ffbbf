/*
 * Keeps one global application pointer and turns the launch result into 0 for success or 1 for
 * failure.
 */
#include "engine/application.h"

#include "engine/log.h"

namespace engine {
namespace {
Application* gApplication = nullptr;
}

Application::Application() {
    if (gApplication) logWarning("a second application object was made; the first stays in charge");
    if (!gApplication) gApplication = this;
}

Application::~Application() {
    // An object made second did not take the pointer, so its end must not clear it.
    if (gApplication == this) gApplication = nullptr;
}

Application* Application::getInstance() {
    return gApplication;
}

int Application::run() {
    return applicationDidFinishLaunching() ? 0 : 1;
}

}  // namespace engine
