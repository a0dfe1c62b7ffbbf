// TEST SUPPORT ONLY. Native methods of com.kestrelplay.juicestormgame.NativeTestSupport, the
// class the JVM test host (hosts/jvm) drives the library through: they let a Java test check the
// load, make the bridge's requests with chosen bytes, and point the requests at another class.
// For the renderer test they also make an offscreen GL context in place of the phone's surface
// and tell the renderer natives to draw into its framebuffer, read the frames back, and report
// what the game and the director are doing.
// The game never calls them; configure with -DJS_JNI_TEST_SUPPORT=OFF to leave them out.
#include <jni.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "GameApplication.h"
#include "JniEntry.h"
#include "RendererEntry.h"
#include "engine/application.h"
#include "engine/director.h"
#include "engine/formats/image.h"
#include "engine/host_calls.h"
#include "engine/keypad.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/notification_center.h"
#include "engine/sprite_frame_cache.h"
#include "engine/texture_cache.h"
#include "engine/touch.h"
#include "engine_egl/offscreen.h"
#include "engine_jni/jni_host.h"
#include "gameplay/Blade.h"
#include "gameplay/DrawLines.h"
#include "gameplay/LayerGamePlay.h"
#include "gameplay/RunningLevel.h"
#include "juicestorm_config.h"
#include "services/AAABridge.h"
#include "services/HostCallHelpers.h"
#include "support/layer_gameplay_test_access.h"

namespace {

std::string bytesOf(JNIEnv* env, jbyteArray array) {
    if (!array) return std::string();
    const jsize length = env->GetArrayLength(array);
    std::string bytes(static_cast<size_t>(length), '\0');
    if (length > 0) env->GetByteArrayRegion(array, 0, length, reinterpret_cast<jbyte*>(&bytes[0]));
    return bytes;
}

}  // namespace

#define JS_TEST_NATIVE(ret, name) \
    extern "C" JNIEXPORT ret JNICALL Java_com_kestrelplay_juicestormgame_NativeTestSupport_##name

JS_TEST_NATIVE(jint, onLoadCount)(JNIEnv*, jclass) {
    return jniOnLoadCount();
}

JS_TEST_NATIVE(jint, onLoadResult)(JNIEnv*, jclass) {
    return jniOnLoadResult();
}

// True when the engine holds the VM this thread runs in.
JS_TEST_NATIVE(jboolean, engineHasThisVM)(JNIEnv* env, jclass) {
    JavaVM* vm = nullptr;
    if (env->GetJavaVM(&vm) != JNI_OK) return JNI_FALSE;
    return vm != nullptr && vm == engine::jni::javaVM() ? JNI_TRUE : JNI_FALSE;
}

JS_TEST_NATIVE(jboolean, usesJniHostCalls)(JNIEnv*, jclass) {
    return &engine::hostCalls() == &engine::jni::jniHostCalls() ? JNI_TRUE : JNI_FALSE;
}

JS_TEST_NATIVE(void, startBanner)(JNIEnv*, jclass) {
    AAABridge::startBanner();
}
JS_TEST_NATIVE(void, showBanner)(JNIEnv*, jclass) {
    AAABridge::showBanner();
}
JS_TEST_NATIVE(void, hideBanner)(JNIEnv*, jclass) {
    AAABridge::hideBanner();
}
JS_TEST_NATIVE(void, showOfferWall)(JNIEnv*, jclass) {
    AAABridge::showOfferWall();
}

// The package id arrives as raw bytes so that the test can hand over bytes that are not UTF-8.
JS_TEST_NATIVE(void, showMoreGames)(JNIEnv* env, jclass, jbyteArray utf8) {
    AAABridge::showMoreGames(bytesOf(env, utf8));
}

// The same request made from a native thread the VM has never seen (it must be attached).
JS_TEST_NATIVE(void, showMoreGamesFromNativeThread)(JNIEnv* env, jclass, jbyteArray utf8) {
    const std::string bytes = bytesOf(env, utf8);
    std::thread worker([bytes] { AAABridge::showMoreGames(bytes); });
    worker.join();
}

JS_TEST_NATIVE(void, setHostClass)(JNIEnv* env, jclass, jstring path) {
    std::string classPath;
    if (path) {
        const char* chars = env->GetStringUTFChars(path, nullptr);
        if (chars) {
            classPath = chars;
            env->ReleaseStringUTFChars(path, chars);
        }
    }
    setHostClassPathForTests(classPath);
}

// The table value nativeGetID(id) deciphers for this build's store: the key character followed
// by the Base64 text; null for plain values and ids the table does not list.
JS_TEST_NATIVE(jstring, cipherEntry)(JNIEnv* env, jclass, jint id) {
    const jsconfig::HostIdEntry* entry = jsconfig::findHostId(id);
    if (!entry) return nullptr;
    const jsconfig::HostIdEntry* store = jsconfig::findHostId(65561);
    const bool amazon = store && std::string(store->other.text) == "amazon";
    const jsconfig::HostIdValue& value = amazon ? entry->amazon : entry->other;
    if (value.kind != jsconfig::HostIdKind::Enciphered) return nullptr;
    return engine::jni::newJavaString(env, std::string(1, value.key) + value.text);
}

// --- the renderer test: an offscreen context in place of the phone's GL surface ---------------

namespace {

// Made on first use and never deleted: the context goes when the test asks, not at exit.
engine::egl::OffscreenContext* gContext = nullptr;

// Pictures travel to Java as int[]{width, height, pixel...}, top row first, each pixel
// 0xAARRGGBB with the colour premultiplied by alpha (as the GL draws and blends it).
jintArray pictureArray(JNIEnv* env, const engine::Image& image) {
    const size_t pixels = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    std::vector<jint> values(2 + pixels);
    values[0] = image.width;
    values[1] = image.height;
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* p = &image.rgba[i * 4];
        const uint32_t argb =
            (uint32_t{p[3]} << 24) | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
        values[2 + i] = static_cast<jint>(argb);
    }
    jintArray out = env->NewIntArray(static_cast<jsize>(values.size()));
    if (out) env->SetIntArrayRegion(out, 0, static_cast<jsize>(values.size()), values.data());
    return out;
}

// The sheet frame `name` as the game shows it: untrimmed, upright, transparent where the packer
// cut the empty border away. Read from the sheet's file, not from the GPU.
bool framePicture(const std::string& name, engine::Image& out) {
    engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance().getSpriteFrameByName(name);
    if (!frame || !frame->getTexture()) return false;
    engine::Image sheet;
    std::string error;
    if (!engine::loadImageFile(frame->getTexture()->getSource(), sheet, error)) {
        std::fprintf(stderr, "test support: %s\n", error.c_str());
        return false;
    }
    engine::premultiplyAlpha(sheet);
    const engine::Rect& rect = frame->getRect();
    const int w = static_cast<int>(rect.size.width), h = static_cast<int>(rect.size.height);
    engine::Size original = frame->getOriginalSize();
    if (original.width <= 0 || original.height <= 0) original = rect.size;
    out.width = static_cast<int>(original.width);
    out.height = static_cast<int>(original.height);
    out.premultiplied = true;
    out.rgba.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4, 0);
    // Offsets are y up; rows here run down.
    const int left =
        static_cast<int>((original.width - rect.size.width) / 2 + frame->getOffset().x);
    const int top =
        static_cast<int>((original.height - rect.size.height) / 2 - frame->getOffset().y);
    for (int py = 0; py < h; ++py) {
        for (int px = 0; px < w; ++px) {
            // A rotated frame is stored turned clockwise: the picture's top-left at the top-right.
            const int sx = static_cast<int>(rect.origin.x) + (frame->isRotated() ? h - 1 - py : px);
            const int sy = static_cast<int>(rect.origin.y) + (frame->isRotated() ? px : py);
            const int dx = left + px, dy = top + py;
            if (sx < 0 || sy < 0 || sx >= sheet.width || sy >= sheet.height) continue;
            if (dx < 0 || dy < 0 || dx >= out.width || dy >= out.height) continue;
            const uint8_t* s = &sheet.rgba[(static_cast<size_t>(sy) * sheet.width + sx) * 4];
            uint8_t* d = &out.rgba[(static_cast<size_t>(dy) * out.width + dx) * 4];
            for (int c = 0; c < 4; ++c)
                d[c] = s[c];
        }
    }
    return true;
}

LayerGamePlay* runningGamePlay() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    for (engine::Node* child : scene->getChildren()) {
        if (auto* layer = dynamic_cast<LayerGamePlay*>(child)) return layer;
    }
    return nullptr;
}

// Counts the posts of the notification the game's screens listen to after a lost context.
class ForegroundWatch : public engine::Ref {
public:
    void onForeground(engine::Ref* object) {
        ++posts;
        if (object) ++postsWithObject;
    }
    int posts = 0;
    int postsWithObject = 0;
};
ForegroundWatch* gForeground = nullptr;

// Hears the hardware keys exactly as the game's layers do.
class KeyWatch : public engine::Ref, public engine::KeypadDelegate {
public:
    void keyBackClicked() override { keys += keys.empty() ? "back" : ",back"; }
    void keyMenuClicked() override { keys += keys.empty() ? "menu" : ",menu"; }
    engine::Ref* keypadDelegateObject() override { return this; }
    std::string keys;
};
KeyWatch* gKeys = nullptr;

// Warnings and errors the library logs, kept for the test (and still printed).
std::mutex gLogMutex;
std::vector<std::string> gLog;
bool gLogCaptured = false;

std::string utf8From(JNIEnv* env, jstring text) {
    std::string out;
    if (!text) return out;
    const char* chars = env->GetStringUTFChars(text, nullptr);
    if (chars) {
        out = chars;
        env->ReleaseStringUTFChars(text, chars);
    }
    return out;
}

}  // namespace

// Makes a new offscreen context current (destroying the old one) and has the renderer natives
// draw into its framebuffer. Null on success, else the reason.
JS_TEST_NATIVE(jstring, createGLContext)(JNIEnv* env, jclass, jint width, jint height) {
    if (!gContext) gContext = new engine::egl::OffscreenContext();
    std::string error;
    if (!gContext->create(width, height, error)) return engine::jni::newJavaString(env, error);
    setHostFramebuffer(gContext->framebuffer());
    return nullptr;
}

// Ends the context as a lost surface would: every GL object in it goes at once.
JS_TEST_NATIVE(void, destroyGLContext)(JNIEnv*, jclass) {
    if (gContext) gContext->destroy();
}

// The last frame drawn, or null without a context.
JS_TEST_NATIVE(jintArray, readFrame)(JNIEnv* env, jclass) {
    engine::Image image;
    if (!gContext || !gContext->readPixels(image)) return nullptr;
    return pictureArray(env, image);
}

// A sheet frame (by frame name) or an image file (by asset name) as the game would show it
// unscaled; null when neither exists.
JS_TEST_NATIVE(jintArray, picture)(JNIEnv* env, jclass, jstring name) {
    const std::string wanted = utf8From(env, name);
    engine::Image image;
    if (framePicture(wanted, image)) return pictureArray(env, image);
    std::string error;
    if (!engine::loadImageFile(engine::assetPath(wanted), image, error)) return nullptr;
    engine::premultiplyAlpha(image);
    return pictureArray(env, image);
}

JS_TEST_NATIVE(void, setStartLevel)(JNIEnv*, jclass, jint level, jint theme) {
    GameApplication::setStartLevel(level, theme);
}

JS_TEST_NATIVE(void, setFixedSeed)(JNIEnv*, jclass, jlong seed) {
    GameApplication::setFixedSeed(static_cast<long>(seed));
}

JS_TEST_NATIVE(void, watchForegroundNotifications)(JNIEnv*, jclass) {
    if (gForeground) return;
    gForeground = new ForegroundWatch();
    engine::NotificationCenter::getInstance().addObserver(
        gForeground, &ForegroundWatch::onForeground, "event_come_to_foreground");
}

// {posts, posts that carried an object}.
JS_TEST_NATIVE(jintArray, foregroundNotifications)(JNIEnv* env, jclass) {
    const jint values[2] = {gForeground ? gForeground->posts : 0,
                            gForeground ? gForeground->postsWithObject : 0};
    jintArray out = env->NewIntArray(2);
    if (out) env->SetIntArrayRegion(out, 0, 2, values);
    return out;
}

JS_TEST_NATIVE(void, watchKeys)(JNIEnv*, jclass) {
    if (gKeys) return;
    gKeys = new KeyWatch();
    engine::Director::getInstance()->getKeypadDispatcher()->addDelegate(gKeys);
}

// The keys heard since the last call, "back,menu,...".
JS_TEST_NATIVE(jstring, takeKeys)(JNIEnv* env, jclass) {
    std::string keys;
    if (gKeys) keys.swap(gKeys->keys);
    return engine::jni::newJavaString(env, keys);
}

JS_TEST_NATIVE(void, captureLog)(JNIEnv*, jclass) {
    if (gLogCaptured) return;
    gLogCaptured = true;
    auto previous = std::make_shared<engine::LogSink>();
    *previous = engine::setLogSink([previous](engine::LogLevel level, const std::string& line) {
        if (level >= engine::LogLevel::Warning) {
            std::lock_guard<std::mutex> lock(gLogMutex);
            gLog.push_back(line);
        }
        if (*previous) {
            (*previous)(level, line);
        } else {
            std::fprintf(stderr, "%s\n", line.c_str());
        }
    });
}

// The warnings and errors logged since the last call, one a line.
JS_TEST_NATIVE(jstring, takeLog)(JNIEnv* env, jclass) {
    std::string text;
    {
        std::lock_guard<std::mutex> lock(gLogMutex);
        for (const std::string& line : gLog)
            text += line + "\n";
        gLog.clear();
    }
    return engine::jni::newJavaString(env, text);
}

// Identities as numbers, so a test can see that the same object is still there.
JS_TEST_NATIVE(jlong, applicationId)(JNIEnv*, jclass) {
    return static_cast<jlong>(reinterpret_cast<intptr_t>(engine::Application::getInstance()));
}
JS_TEST_NATIVE(jlong, runningSceneId)(JNIEnv*, jclass) {
    return static_cast<jlong>(
        reinterpret_cast<intptr_t>(engine::Director::getInstance()->getRunningScene()));
}

JS_TEST_NATIVE(jboolean, isAnimating)(JNIEnv*, jclass) {
    return engine::Director::getInstance()->isAnimating() ? JNI_TRUE : JNI_FALSE;
}
JS_TEST_NATIVE(jlong, totalFrames)(JNIEnv*, jclass) {
    return static_cast<jlong>(engine::Director::getInstance()->getTotalFrames());
}
JS_TEST_NATIVE(jfloat, lastFrameStep)(JNIEnv*, jclass) {
    return lastFrameStep();
}

// A field of the running gameplay layer; Integer.MIN_VALUE when no gameplay scene runs. Points
// are in design units, rounded.
JS_TEST_NATIVE(jint, gamePlayField)(JNIEnv* env, jclass, jstring name) {
    LayerGamePlay* layer = runningGamePlay();
    if (!layer) return INT32_MIN;
    const RunningLevel game = layer->view();
    const std::string field = utf8From(env, name);
    if (field == "level") return game.level;
    if (field == "theme") return game.theme;
    if (field == "gameState") return game.gameState;
    if (field == "timeLeft") return game.timeLeft;
    if (field == "score") return game.score;
    if (field == "swipeX") return static_cast<jint>(inside(layer).swipePoint.x + 0.5f);
    if (field == "swipeY") return static_cast<jint>(inside(layer).swipePoint.y + 0.5f);
    if (field == "touching")
        return inside(layer).drawLines && inside(layer).drawLines->isTouching() ? 1 : 0;
    if (field == "bladePoints") {
        jint points = 0;
        for (const auto& blade : inside(layer).blades)
            points += static_cast<jint>(blade->getPath()->count());
        return points;
    }
    return INT32_MIN;
}

JS_TEST_NATIVE(jint, activeTouches)(JNIEnv*, jclass) {
    return static_cast<jint>(
        engine::Director::getInstance()->getTouchDispatcher()->activeTouchCount());
}
