/*
 * Routes named static calls with no argument or one string argument to the installed HostCalls
 * object, or to a built-in recorder when none is installed. The recorder keeps each call as a
 * HostRequest in a list guarded by a mutex, which callers can copy or drain. A separate converter
 * rewrites UTF-8 as modified UTF-8, replacing malformed input with U+FFFD.
 */
#include "engine/host_calls.h"

#include <atomic>
#include <cstdint>

#include "engine/log.h"

namespace engine {

namespace {

std::atomic<HostCalls*> g_current{nullptr};

// Writes 16 bits as 4 + 6 + 6: 0x20AC becomes E2 82 AC. Surrogate halves are accepted too, which
// appendModified relies on.
void appendThreeByte(uint32_t unit, std::string* out) {
    out->push_back(static_cast<char>(0xE0 | (unit >> 12)));
    out->push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (unit & 0x3F)));
}

void appendModified(uint32_t cp, std::string* out) {
    // Zero takes two bytes so that the output never contains a zero byte and can be passed on as a
    // C string.
    if (cp == 0) {
        out->push_back(static_cast<char>(0xC0));
        out->push_back(static_cast<char>(0x80));
    } else if (cp < 0x80) {
        out->push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        appendThreeByte(cp, out);
    } else {
        // Above U+FFFF the code point is split into a surrogate pair of three bytes each: U+1F600
        // gives D83D and DE00, written as ED A0 BD ED B8 80.
        const uint32_t v = cp - 0x10000;
        appendThreeByte(0xD800 | (v >> 10), out);
        appendThreeByte(0xDC00 | (v & 0x3FF), out);
    }
}

}  // namespace

void RecordingHostCalls::callStaticVoid(const std::string& className, const std::string& method) {
    logDebug("host call %s.%s()", className.c_str(), method.c_str());
    HostRequest request;
    request.className = className;
    request.method = method;
    record(std::move(request));
}

void RecordingHostCalls::callStaticVoidString(const std::string& className,
                                              const std::string& method, const std::string& value) {
    logDebug("host call %s.%s(\"%s\")", className.c_str(), method.c_str(), value.c_str());
    HostRequest request;
    request.className = className;
    request.method = method;
    // Set even for an empty value, so the flag and not the text tells whether an argument was
    // passed.
    request.hasArgument = true;
    request.argument = value;
    record(std::move(request));
}

void RecordingHostCalls::record(HostRequest request) {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(std::move(request));
}

std::vector<HostRequest> RecordingHostCalls::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

std::vector<HostRequest> RecordingHostCalls::takeRequests() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<HostRequest> taken;
    // Swapping under the lock empties the list in one step: a request recorded at the same time
    // lands in this batch or the next, never in both.
    taken.swap(requests_);
    return taken;
}

RecordingHostCalls& nativeHostStandIn() {
    static RecordingHostCalls standIn;
    return standIn;
}

HostCalls& hostCalls() {
    // Acquire pairs with the release in setHostCalls, so a thread that sees the new pointer also
    // sees the object it points to fully set up.
    HostCalls* current = g_current.load(std::memory_order_acquire);
    return current ? *current : nativeHostStandIn();
}

void setHostCalls(HostCalls* calls) {
    // Only the pointer is kept: the object must outlive its use by any thread. Null brings the
    // built-in recorder back.
    g_current.store(calls, std::memory_order_release);
}

std::string modifiedUtf8FromUtf8(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size() + utf8.size() / 8);
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t n = utf8.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char lead = s[i];
        if (lead < 0x80) {
            appendModified(lead, &out);
            ++i;
            continue;
        }
        // The ranges of the second byte follow the table of well-formed UTF-8 sequences, which
        // rules out over-long forms, surrogates and values above U+10FFFF at the second byte.
        int length = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        }
        // No sequence starts with this byte: it is a stray continuation byte, C0, C1 or F5 to FF.
        if (length == 0) {
            appendModified(0xFFFD, &out);
            ++i;
            continue;
        }
        // Strips the length bits from the lead byte: the mask is 0x1F for two bytes, 0x0F for
        // three and 0x07 for four.
        uint32_t cp = lead & (0xFF >> (length + 1));
        int taken = 1;
        bool good = true;
        for (; taken < length; ++taken) {
            if (i + taken >= n) {
                good = false;
                break;
            }
            const unsigned char c = s[i + taken];
            const unsigned char lo = taken == 1 ? low : 0x80;
            const unsigned char hi = taken == 1 ? high : 0xBF;
            if (c < lo || c > hi) {
                good = false;
                break;
            }
            cp = (cp << 6) | (c & 0x3F);
        }
        // A bad sequence is replaced as a whole up to the byte that broke it; that byte starts
        // the next round.
        appendModified(good ? cp : 0xFFFD, &out);
        // `taken` is at least 1, so the loop always advances. For E2 82 41 it stops at 2: one
        // U+FFFD is written and 41 is read next as a letter.
        i += static_cast<size_t>(taken);
    }
    return out;
}

}  // namespace engine
