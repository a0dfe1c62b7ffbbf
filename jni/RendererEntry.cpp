// The natives of the host's renderer, com.kestrelplay.juicestormgame.JuiceStormRenderer. The host
// calls every one of them on its GL thread (an Android host queues the UI thread's touches, keys,
// pause and resume onto it), the thread that runs every frame of the game, so nothing here locks.
//
//   void    nativeInit(int width, int height)          the GL surface exists (again)
//   boolean nativeRender()                             one frame; false once the game asked to end
//   void    nativeTouchesBegin/Move/End/Cancel(int[] ids, float[] xs, float[] ys)   view pixels
//   boolean nativeKeyDown(int keyCode)                 true for the back (4) and menu (82) keys
//   void    nativeOnPause() / nativeOnResume()         the app goes to the background / comes back
//   void    nativeSetAssetRoot(String folder)          where the game's asset files are
//   void    nativeSetDataDir(String folder)            where the settings file lives (before the
//                                                      first nativeInit; memory only without it)
#include "RendererEntry.h"

#include <jni.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "GameApplication.h"
#include "engine/director.h"
#include "engine/glview.h"
#include "engine/host/file_store.h"
#include "engine/host/platform.h"
#include "engine/key_value_store.h"
#include "engine/keypad.h"
#include "engine/log.h"
#include "engine/notification_center.h"
#include "engine/texture_cache.h"
#include "engine/touch.h"
#include "engine_gles2/gles2_renderer.h"

namespace {

// Android's key codes for the two hardware keys the game listens to.
constexpr jint kKeycodeBack = 4;
constexpr jint kKeycodeMenu = 82;

// The host's side of the engine's platform contract: the surface's size, the GLES 2 renderer
// made in the host's context, the steady clock. The host's GLSurfaceView shows each frame itself.
class JniPlatform : public engine::Platform {
public:
    engine::Size viewSize() const override { return size; }
    engine::Renderer* renderer() override { return gles; }
    double now() override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    engine::Size size;
    engine::gles2::GlesRenderer* gles = nullptr;
};

// All of them live for the process, like the GL thread that uses them: they are never deleted,
// so no GL call is made at exit when the context may be long gone.
GameApplication* gApplication = nullptr;
engine::gles2::GlesRenderer* gRenderer = nullptr;
JniPlatform* gPlatform = nullptr;
engine::HostLoop* gLoop = nullptr;

uint32_t gFramebuffer = 0;

// The surface size also sizes the framebuffer the design area is stretched over.
void useSurface(int width, int height) {
    if (gRenderer) gRenderer->setFramebuffer(gFramebuffer, width, height);
}

void firstInit(int width, int height) {
    gRenderer = new engine::gles2::GlesRenderer();
    if (!gRenderer->init()) {
        // Nothing is drawn until the surface is made again and the renderer can start in it.
        engine::logError(
            "nativeInit: the GLES 2 renderer could not start in the host's GL context");
    }
    useSurface(width, height);
    gPlatform = new JniPlatform();
    gPlatform->size = engine::Size(static_cast<float>(width), static_cast<float>(height));
    gPlatform->gles = gRenderer;
    gLoop = new engine::HostLoop(*gPlatform);
    gApplication = new GameApplication();
    // The settings backend was chosen by nativeSetDataDir; nothing else to install.
    if (!gLoop->start(*gApplication)) engine::logError("nativeInit: the game did not start");
}

// The surface was lost and made again: every GL object of the old context is gone.
void restoreContext(int width, int height) {
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    // A surface made again after a rotation comes with the other size; touches follow it.
    if (view->getFrameSize().width != static_cast<float>(width) ||
        view->getFrameSize().height != static_cast<float>(height)) {
        gPlatform->size = engine::Size(static_cast<float>(width), static_cast<float>(height));
        gLoop->resize(gPlatform->size.width, gPlatform->size.height);
    }
    useSurface(width, height);
    bool ok = true;
    if (gRenderer) {
        gRenderer->invalidateStateCache();
        ok = gRenderer->reloadDefaultPrograms();
        ok = gRenderer->initPrimitives() && ok;
    }
    const int failed = engine::TextureCache::getInstance().reloadAllTextures();
    engine::NotificationCenter::getInstance().postNotification("event_come_to_foreground", nullptr);
    if (gRenderer) gRenderer->applyDefaultGLState();
    if (!ok)
        engine::logError("nativeInit: the GL resources could not be made again in the new context");
    if (failed > 0) engine::logWarning("nativeInit: %d texture(s) could not be read again", failed);
}

// Java's UTF-16 to the engine's UTF-8; an unpaired surrogate becomes U+FFFD.
std::string utf8Of(JNIEnv* env, jstring text) {
    std::string out;
    if (!text) return out;
    const jsize length = env->GetStringLength(text);
    std::vector<jchar> units(static_cast<size_t>(length));
    if (length > 0) env->GetStringRegion(text, 0, length, units.data());
    for (size_t i = 0; i < units.size(); ++i) {
        uint32_t cp = units[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00u);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

// One touch event: every finger of the three arrays, as many as the shortest array holds.
void deliverTouches(JNIEnv* env, engine::TouchPhase phase, jintArray ids, jfloatArray xs,
                    jfloatArray ys) {
    if (!gLoop || !ids || !xs || !ys) return;
    const jsize count =
        std::min({env->GetArrayLength(ids), env->GetArrayLength(xs), env->GetArrayLength(ys)});
    if (count <= 0) return;
    std::vector<jint> id(static_cast<size_t>(count));
    std::vector<jfloat> x(static_cast<size_t>(count)), y(static_cast<size_t>(count));
    env->GetIntArrayRegion(ids, 0, count, id.data());
    env->GetFloatArrayRegion(xs, 0, count, x.data());
    env->GetFloatArrayRegion(ys, 0, count, y.data());
    std::vector<int> fingers(id.begin(), id.end());
    gLoop->touches(phase, count, fingers.data(), x.data(), y.data());
}

}  // namespace

void setHostFramebuffer(uint32_t framebuffer) {
    gFramebuffer = framebuffer;
    if (gRenderer) {
        gRenderer->setFramebuffer(framebuffer, gRenderer->framebufferWidth(),
                                  gRenderer->framebufferHeight());
    }
}

uint32_t hostFramebuffer() {
    return gFramebuffer;
}

float lastFrameStep() {
    return gLoop ? gLoop->lastStep() : 0.0f;
}

#define JS_RENDERER_NATIVE(ret, name) \
    extern "C" JNIEXPORT ret JNICALL Java_com_kestrelplay_juicestormgame_JuiceStormRenderer_##name

// The first call of the process starts the game; every later one finds the director's view and
// only brings the GL resources back into the new context: no new application, no scene change.
JS_RENDERER_NATIVE(void, nativeInit)(JNIEnv*, jobject, jint width, jint height) {
    if (width <= 0 || height <= 0) {
        engine::logError("nativeInit: the surface is %dx%d pixels; nothing can be drawn", width,
                         height);
        return;
    }
    if (!gLoop) {
        firstInit(width, height);
    } else {
        restoreContext(width, height);
    }
    // Making the resources again takes time the player did not see.
    gLoop->restartClock();
}

// One turn of the engine's host loop: a stopped frame loop runs nothing, and the first frame
// after it (or after a resume) steps one interval, never the time away.
JS_RENDERER_NATIVE(jboolean, nativeRender)(JNIEnv*, jobject) {
    if (!gLoop) return JNI_TRUE;
    return gLoop->frame() ? JNI_TRUE : JNI_FALSE;
}

JS_RENDERER_NATIVE(void, nativeTouchesBegin)
(JNIEnv* env, jobject, jintArray ids, jfloatArray xs, jfloatArray ys) {
    deliverTouches(env, engine::TouchPhase::Began, ids, xs, ys);
}
JS_RENDERER_NATIVE(void, nativeTouchesMove)
(JNIEnv* env, jobject, jintArray ids, jfloatArray xs, jfloatArray ys) {
    deliverTouches(env, engine::TouchPhase::Moved, ids, xs, ys);
}
JS_RENDERER_NATIVE(void, nativeTouchesEnd)
(JNIEnv* env, jobject, jintArray ids, jfloatArray xs, jfloatArray ys) {
    deliverTouches(env, engine::TouchPhase::Ended, ids, xs, ys);
}
JS_RENDERER_NATIVE(void, nativeTouchesCancel)
(JNIEnv* env, jobject, jintArray ids, jfloatArray xs, jfloatArray ys) {
    deliverTouches(env, engine::TouchPhase::Cancelled, ids, xs, ys);
}

// Other keys (volume and the like) are left to the system.
JS_RENDERER_NATIVE(jboolean, nativeKeyDown)(JNIEnv*, jobject, jint keyCode) {
    if (keyCode != kKeycodeBack && keyCode != kKeycodeMenu) return JNI_FALSE;
    if (!gLoop) return JNI_TRUE;
    gLoop->key(keyCode == kKeycodeBack ? engine::KeyCode::Back : engine::KeyCode::Menu);
    return JNI_TRUE;
}

JS_RENDERER_NATIVE(void, nativeOnPause)(JNIEnv*, jobject) {
    if (gLoop) gLoop->enterBackground();
}

JS_RENDERER_NATIVE(void, nativeOnResume)(JNIEnv*, jobject) {
    if (gLoop) gLoop->enterForeground();
}

JS_RENDERER_NATIVE(void, nativeSetAssetRoot)(JNIEnv* env, jobject, jstring folder) {
    engine::setAssetRoot(utf8Of(env, folder));
}

JS_RENDERER_NATIVE(void, nativeSetDataDir)(JNIEnv* env, jobject, jstring folder) {
    const std::string dir = utf8Of(env, folder);
    if (dir.empty()) {
        engine::logWarning("nativeSetDataDir: no folder given; the settings stay in memory");
        return;
    }
    // The progress survives the process from here on; a damaged file is kept aside by the store.
    engine::UserDefault::getInstance().setBackend(
        std::make_unique<engine::FileKeyValueBackend>(dir + "/juicestorm.store"));
}
