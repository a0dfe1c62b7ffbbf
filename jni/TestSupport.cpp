// TEST SUPPORT ONLY. Native methods of com.kestrelplay.juicestormgame.NativeTestSupport, the
// class the JVM test host (hosts/jvm) drives the library through: they let a Java test check the
// load, make the bridge's requests with chosen bytes, and point the requests at another class.
// The game never calls them; configure with -DJS_JNI_TEST_SUPPORT=OFF to leave them out.
#include <jni.h>

#include <string>
#include <thread>

#include "AAABridge.h"
#include "HostCallHelpers.h"
#include "JniEntry.h"
#include "engine/host_calls.h"
#include "engine_jni/jni_host.h"
#include "juicestorm_config.h"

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
