// JNI_OnLoad: the first code of the library that runs when a JVM loads it.
#include "JniEntry.h"

#include <jni.h>

#include <atomic>

#include "engine/host_calls.h"
#include "engine_jni/jni_host.h"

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
    g_loadResult.store(JNI_VERSION_1_4);
    g_loadCount.fetch_add(1);
    return JNI_VERSION_1_4;
}
