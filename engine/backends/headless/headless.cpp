/*
 * Drives the engine without a window by installing a recording audio backend and an in-memory
 * store into a HostLoop, then advancing that loop on request. Touches and keys go into the same
 * loop. Construction and destruction both reset the shared director and change the global texture
 * cache and audio engine, so two of these must not be alive at once.
 */
#include "engine_headless/headless.h"

#include <memory>

#include "engine/director.h"
#include "engine/glview.h"
#include "engine/key_value_store.h"
#include "engine/texture_cache.h"
#include "engine/touch.h"

namespace engine {
namespace headless {

Platform::Platform(float frameWidth, float frameHeight)
    : view_(frameWidth, frameHeight), loop_(*this, FrameClock::fixed(kFrameTime)) {
    Director::getInstance()->reset();
    auto audio = std::make_unique<RecordingAudio>();
    // The pointer is taken before ownership moves away, and audio() relies on that backend staying
    // installed.
    audio_ = audio.get();
    PlatformServices services;
    services.audio = std::move(audio);
    services.store = std::make_unique<MemoryKeyValueBackend>();
    loop_.install(std::move(services));
    // Nothing headless draws pixels; pictures are measured now and read if a renderer uploads them.
    TextureCache::getInstance().setDecodeOnLoad(false);
}

Platform::~Platform() {
    // The director lets go of its scene while the audio backend is still in place, so calls made
    // on the way out have somewhere to go.
    Director::getInstance()->reset();
    TextureCache::getInstance().setDecodeOnLoad(true);
    AudioEngine::getInstance().setBackend(nullptr);
}

void Platform::step(int frames) {
    // A zero or negative count runs nothing.
    for (int i = 0; i < frames; ++i)
        loop_.frame();
}

void Platform::stepWith(double dt) {
    loop_.frameWithStep(static_cast<float>(dt));
}

void Platform::touch(int phase, float x, float y, int id) {
    Director* director = Director::getInstance();
    Vec2 view(x, y);
    // Without a GL view the design coordinates pass through unconverted.
    if (GLView* v = director->getOpenGLView()) view = v->convertToView(Vec2(x, y));
    // Each call delivers a set of one finger, so the arrays are just the addresses of single
    // values.
    loop_.touches(static_cast<TouchPhase>(phase), 1, &id, &view.x, &view.y);
}

void Platform::touchDown(float x, float y, int id) {
    touch(static_cast<int>(TouchPhase::Began), x, y, id);
}
void Platform::touchMove(float x, float y, int id) {
    touch(static_cast<int>(TouchPhase::Moved), x, y, id);
}
void Platform::touchUp(float x, float y, int id) {
    touch(static_cast<int>(TouchPhase::Ended), x, y, id);
}
void Platform::touchCancel(float x, float y, int id) {
    touch(static_cast<int>(TouchPhase::Cancelled), x, y, id);
}

void Platform::key(KeyCode key) {
    loop_.key(key);
}

}  // namespace headless
}  // namespace engine
