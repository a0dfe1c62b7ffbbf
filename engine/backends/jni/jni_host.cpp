/*
 * Carries the game's host requests into Java from whichever thread makes them. A request gets the
 * thread's JNIEnv, attaching the thread if needed, looks up the class and method afresh, calls,
 * and drops anything thrown. setJavaVM() has to run first; until then currentEnv() gives null and
 * requests do nothing.
 */
#include "engine_jni/jni_host.h"

#include <pthread.h>

#include <atomic>

#include "engine/log.h"

namespace engine {
namespace jni {

namespace {

// Stored by one thread and read by others, hence the release and acquire pair.
std::atomic<JavaVM*> g_vm{nullptr};
// Holds a usable key only after makeDetachKey() has run through g_detachOnce.
pthread_key_t g_detachKey;
pthread_once_t g_detachOnce = PTHREAD_ONCE_INIT;

// Runs when a thread we attached ends: a thread must leave the VM before it dies.
void detachThread(void* vm) {
    if (vm) static_cast<JavaVM*>(vm)->DetachCurrentThread();
}

void makeDetachKey() {
    pthread_key_create(&g_detachKey, detachThread);
}

// Looks up a static method; on failure clears the pending Java exception and returns false.
bool findStatic(JNIEnv* env, const std::string& className, const std::string& method,
                const char* signature, jclass* cls, jmethodID* id) {
    *cls = env->FindClass(className.c_str());
    if (!*cls || env->ExceptionCheck()) {
        // Cleared first, because few JNI functions may be called while an exception is pending.
        env->ExceptionClear();
        if (*cls) env->DeleteLocalRef(*cls);
        return false;
    }
    *id = env->GetStaticMethodID(*cls, method.c_str(), signature);
    if (!*id || env->ExceptionCheck()) {
        env->ExceptionClear();
        env->DeleteLocalRef(*cls);
        return false;
    }
    // On success the caller owns the local reference in *cls and must delete it: an attached
    // native thread has no Java frame whose return would free it.
    return true;
}

// A host method that throws must not take the game down; the exception is reported and dropped.
void dropThrown(JNIEnv* env, const std::string& className, const std::string& method) {
    if (!env->ExceptionCheck()) return;
    env->ExceptionClear();
    logWarning("host method %s.%s threw an exception; ignored", className.c_str(), method.c_str());
}

}  // namespace

void setJavaVM(JavaVM* vm) {
    g_vm.store(vm, std::memory_order_release);
}

JavaVM* javaVM() {
    return g_vm.load(std::memory_order_acquire);
}

JNIEnv* currentEnv() {
    JavaVM* vm = javaVM();
    if (!vm) return nullptr;
    void* env = nullptr;
    jint state = vm->GetEnv(&env, JNI_VERSION_1_4);
    // A thread that was already attached returns here without the detach key being set, so its
    // detaching is left to whoever attached it.
    if (state == JNI_OK) return static_cast<JNIEnv*>(env);
    if (state != JNI_EDETACHED) return nullptr;
    JNIEnv* attached = nullptr;
#ifdef __ANDROID__
    // Android's jni.h declares this parameter as JNIEnv**, the desktop JDK's as void**. A daemon
    // thread does not hold up the VM's shutdown.
    jint rc = vm->AttachCurrentThreadAsDaemon(&attached, nullptr);
#else
    jint rc = vm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&attached), nullptr);
#endif
    if (rc != JNI_OK) {
        if (firstTime("jni-attach")) logError("could not attach a thread to the Java VM (%d)", rc);
        return nullptr;
    }
    pthread_once(&g_detachOnce, makeDetachKey);
    // The key is shared by the process but its value is per thread; pthreads runs detachThread at
    // thread exit only where the value is not null.
    pthread_setspecific(g_detachKey, vm);
    return attached;
}

jstring newJavaString(JNIEnv* env, const std::string& utf8) {
    // NewStringUTF stops at a zero byte. Modified UTF-8 writes an embedded zero as two non-zero
    // bytes, so "a", zero, "b" becomes 4 bytes and arrives whole.
    const std::string modified = modifiedUtf8FromUtf8(utf8);
    jstring text = env->NewStringUTF(modified.c_str());
    if (!text || env->ExceptionCheck()) {
        env->ExceptionClear();
        if (text) env->DeleteLocalRef(text);
        logWarning("could not make a Java string of %zu bytes", utf8.size());
        return nullptr;
    }
    return text;
}

void JniHostCalls::callStaticVoid(const std::string& className, const std::string& method) {
    JNIEnv* env = currentEnv();
    if (!env) return;
    jclass cls = nullptr;
    jmethodID id = nullptr;
    if (!findStatic(env, className, method, "()V", &cls, &id)) return;
    env->CallStaticVoidMethod(cls, id);
    // Comes straight after the call, so that no exception is pending for later JNI work or on
    // return to Java.
    dropThrown(env, className, method);
    env->DeleteLocalRef(cls);
}

void JniHostCalls::callStaticVoidString(const std::string& className, const std::string& method,
                                        const std::string& value) {
    JNIEnv* env = currentEnv();
    if (!env) return;
    jclass cls = nullptr;
    jmethodID id = nullptr;
    if (!findStatic(env, className, method, "(Ljava/lang/String;)V", &cls, &id)) return;
    jstring text = newJavaString(env, value);
    // If the string could not be made, the host method is not called at all, rather than called
    // with null.
    if (text) {
        env->CallStaticVoidMethod(cls, id, text);
        dropThrown(env, className, method);
        env->DeleteLocalRef(text);
    }
    env->DeleteLocalRef(cls);
}

JniHostCalls& jniHostCalls() {
    // Built on first use and kept until the process ends, so the reference stays good for whoever
    // installs it.
    static JniHostCalls calls;
    return calls;
}

}  // namespace jni
}  // namespace engine
