// The engine inside a JVM: keeps the JavaVM the library was loaded into, finds the JNIEnv of the
// calling thread (attaching native threads on first use), and makes the game's host requests as
// JNI static method calls. A class or method the host lacks makes a request a silent no-op.
#pragma once

#include <jni.h>

#include <string>

#include "engine/host_calls.h"

namespace engine {
namespace jni {

// Called from JNI_OnLoad. Every later call into the host uses this VM.
void setJavaVM(JavaVM* vm);
JavaVM* javaVM();

// The JNIEnv of the calling thread; a thread the VM does not know is attached (as a daemon) and
// detached again when it ends. Null when there is no VM or attaching failed.
JNIEnv* currentEnv();

// A new local Java string from the game's UTF-8, converted to modified UTF-8 so that embedded
// zeros, characters beyond the BMP and ill-formed bytes arrive safely. Null (with the pending
// exception cleared) only when the VM could not allocate it.
jstring newJavaString(JNIEnv* env, const std::string& utf8);

// HostCalls as JNI: FindClass, GetStaticMethodID, CallStaticVoidMethod on the calling thread.
class JniHostCalls : public HostCalls {
public:
    void callStaticVoid(const std::string& className, const std::string& method) override;
    void callStaticVoidString(const std::string& className, const std::string& method,
                              const std::string& value) override;
};

// The process-wide instance JNI_OnLoad installs with engine::setHostCalls.
JniHostCalls& jniHostCalls();

}  // namespace jni
}  // namespace engine
