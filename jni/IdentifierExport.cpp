// The identifier export: the host asks for an identifier string by number. Any host thread may
// call it; it reads only constant data.
#include <jni.h>

#include "engine_jni/jni_host.h"
#include "services/AAABridge.h"

extern "C" JNIEXPORT jstring JNICALL Java_com_kestrelplay_juicestormgame_TopActivity_nativeGetID(
    JNIEnv* env, jclass /*caller*/, jint id) {
    return engine::jni::newJavaString(env, AAABridge::getID(static_cast<int32_t>(id)));
}
