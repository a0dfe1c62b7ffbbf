// Requests from the game to its host application: static methods of a host class called with no
// argument or with one string. On Android and in the JVM tests they become JNI calls; hosts
// without a JVM (desktop, sim) use a native stand-in that records and logs every request.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace engine {

class HostCalls {
public:
    virtual ~HostCalls() = default;
    // `className` is a JNI class path ("com/example/Activity"). A class or method the host does
    // not have makes the call do nothing; nothing is reported to the caller.
    virtual void callStaticVoid(const std::string& className, const std::string& method) = 0;
    // `value` is UTF-8 as the game holds it; the host receives it converted safely (see
    // modifiedUtf8FromUtf8), whatever bytes it holds.
    virtual void callStaticVoidString(const std::string& className, const std::string& method,
                                      const std::string& value) = 0;
};

struct HostRequest {
    std::string className;
    std::string method;
    bool hasArgument = false;
    std::string argument;  // the UTF-8 bytes the game passed
};

// The stand-in for hosts without a JVM: every request is kept in order and logged at debug level.
class RecordingHostCalls : public HostCalls {
public:
    void callStaticVoid(const std::string& className, const std::string& method) override;
    void callStaticVoidString(const std::string& className, const std::string& method,
                              const std::string& value) override;

    std::vector<HostRequest> requests() const;
    // Hands over what was recorded since the last call (the sim reads it once per dump).
    std::vector<HostRequest> takeRequests();

private:
    void record(HostRequest request);
    mutable std::mutex mutex_;
    std::vector<HostRequest> requests_;
};

// The implementation every request goes through. Until a host installs another one (the JNI
// layer does in JNI_OnLoad), it is the process-wide stand-in below.
HostCalls& hostCalls();
// Installs `calls` (not owned; it must outlive its use). nullptr restores the stand-in.
void setHostCalls(HostCalls* calls);
// The process-wide stand-in, also when another implementation is current.
RecordingHostCalls& nativeHostStandIn();

// Converts UTF-8 into the "modified UTF-8" that JNI's string functions take: U+0000 becomes
// C0 80, characters above U+FFFF become a surrogate pair with each half in three bytes, and every
// ill-formed sequence (stray or cut-off bytes, over-long forms, encoded surrogates, values above
// U+10FFFF) becomes U+FFFD, one for each maximal ill-formed part. The result never holds a zero
// byte, so it can be passed as a C string.
std::string modifiedUtf8FromUtf8(const std::string& utf8);

}  // namespace engine
