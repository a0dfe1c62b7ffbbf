// juicestorm in the browser: the game on the web platform (engine/backends/web), WebGL 1 through
// the GLES 2 renderer, Web Audio sound and the settings in IndexedDB. The page (shell.html) shows
// the loading progress and any error that stops the game; window.juicestorm.state() reads
// page_state.h's JSON. Opened as index.html?scripted it plays simulator scripts headlessly
// instead (scripted_run.h).
#include <emscripten.h>

#include <memory>
#include <string>

#include "GameApplication.h"
#include "engine/audio.h"
#include "engine/host/platform.h"
#include "engine/key_value_store.h"
#include "engine/log.h"
#include "engine/texture_cache.h"
#include "engine_gles2/gles2_renderer.h"
#include "engine_web/web_page.h"
#include "engine_web/web_services.h"
#include "page_state.h"
#include "scripted_run.h"

namespace {

// clang-format off
EM_JS(void, reportError, (const char* message), {
    const text = UTF8ToString(message);
    console.error("juicestorm: " + text);
    if (Module.showError) Module.showError(text);
});
EM_JS(void, reportFirstFrame, (double milliseconds), {
    if (Module.firstFrameShown) Module.firstFrameShown(milliseconds);
});
EM_JS(int, assetPackageLoaded, (), {
    try {
        return FS.analyzePath("/assets/hb1.png").exists ? 1 : 0;
    } catch (e) {
        return 0;
    }
});
// clang-format on

// Everything lives as long as the page: the browser calls back into it after main returns.
struct Game {
    engine::web::Page page;
    std::unique_ptr<engine::gles2::GlesRenderer> renderer;
    std::unique_ptr<engine::HostLoop> loop;
    std::unique_ptr<engine::Application> app;
};
Game* gGame = nullptr;

}  // namespace

int main() {
    if (!assetPackageLoaded()) {
        reportError(
            "the asset package (index.data) is missing or incomplete; rebuild the web preset");
        return 1;
    }
    if (webhost::pageIsScripted()) {
        webhost::openScriptedPage("/assets");
        return 0;
    }
    engine::setAssetRoot("/assets");
    engine::UserDefault::getInstance().setBackend(std::make_unique<engine::web::IndexedDbStore>());

    gGame = new Game();
    Game& game = *gGame;
    std::string error;
    const auto makeRenderer = [&game](std::string& why) -> engine::Renderer* {
        game.renderer = std::make_unique<engine::gles2::GlesRenderer>();
        if (!game.renderer->init()) {
            why = "the GLES 2 renderer could not start in WebGL (see the console)";
            game.renderer.reset();
        }
        return game.renderer.get();
    };
    if (!game.page.open(makeRenderer, error)) {
        reportError(error.c_str());
        return 1;
    }
    game.page.setFirstFrameCallback([] {
        const double ms = emscripten_get_now();
        engine::logInfo("first frame shown %.0f ms after the page started loading", ms);
        reportFirstFrame(ms);
    });
    // A hidden page may be closed without another event: the settings reach IndexedDB now.
    game.page.setHiddenCallback([] { engine::web::syncStore(); });

    game.loop = std::make_unique<engine::HostLoop>(game.page);
    engine::PlatformServices services;
    services.audio = engine::web::makeAudio();
    game.loop->install(std::move(services));
    // A hidden tab comes back to a paused level, as a window that lost focus does.
    GameApplication::setPausesOnBackground(true);
    game.app = std::make_unique<GameApplication>();
    webhost::setPage(&game.page);
    if (!game.loop->launch(*game.app)) {
        reportError("the game did not start (see the console)");
        return 1;
    }
    game.page.run(*game.loop);
    return 0;
}
