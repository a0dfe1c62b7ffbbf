#include "services/HostCallHelpers.h"

#include <mutex>

#include "engine/host_calls.h"

namespace {

constexpr const char kHostClass[] = "com/kestrelplay/juicestormgame/TopActivity";

std::mutex g_classMutex;
std::string g_classOverride;  // empty: the host class

}  // namespace

std::string hostClassPath() {
    std::lock_guard<std::mutex> lock(g_classMutex);
    return g_classOverride.empty() ? std::string(kHostClass) : g_classOverride;
}

void setHostClassPathForTests(const std::string& classPath) {
    std::lock_guard<std::mutex> lock(g_classMutex);
    g_classOverride = classPath;
}

void callStaticJavaFunctionByName(const char* method) {
    engine::hostCalls().callStaticVoid(hostClassPath(), method);
}

void callStaticJavaFunctionByNameSTRING(const char* method, const std::string& value) {
    engine::hostCalls().callStaticVoidString(hostClassPath(), method, value);
}
