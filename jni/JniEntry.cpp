// JNI_OnLoad: the first code of the library that runs when a JVM loads it.
#include "JniEntry.h"

#include <jni.h>

#include <atomic>

#include "engine/host_calls.h"
#include "engine/log.h"
#include "engine_jni/jni_host.h"

#ifdef __ANDROID__
#include <android/log.h>
#endif

namespace {

std::atomic<int> g_loadCount{0};
std::atomic<int> g_loadResult{0};

}  // namespace

int jniOnLoadCount() {
    return g_loadCount.load();
}
int jniOnLoadResult() {
    return g_loadResult.load();
}

// Hands the VM to the engine, so that every later request to the host is a JNI call on it, and
// asks for JNI 1.4.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    engine::jni::setJavaVM(vm);
    engine::setHostCalls(&engine::jni::jniHostCalls());
#ifdef __ANDROID__
    // Log lines go to the platform log on a phone.
    engine::setLogSink([](engine::LogLevel level, const std::string& line) {
        static const int kPriority[] = {ANDROID_LOG_DEBUG, ANDROID_LOG_INFO, ANDROID_LOG_WARN,
                                        ANDROID_LOG_ERROR};
        __android_log_write(kPriority[static_cast<int>(level)], "juicestorm", line.c_str());
    });
#endif
    g_loadResult.store(JNI_VERSION_1_4);
    g_loadCount.fetch_add(1);
    return JNI_VERSION_1_4;
}
