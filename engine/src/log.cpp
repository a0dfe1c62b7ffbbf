#include "engine/log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <set>

namespace engine {
namespace {

LogSink& sink() {
    // Built on first use, so logging works even from other static initialisers.
    static LogSink s;
    return s;
}
LogLevel& threshold() {
    static LogLevel level = LogLevel::Info;
    return level;
}

const char* levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

void emit(LogLevel level, const char* fmt, va_list args) {
    if (level < threshold()) return;
    char buffer[1024];
    std::vsnprintf(buffer, sizeof buffer, fmt, args);
    // Messages quote names and text from files: a control byte among them must not reach a
    // terminal as it is.
    const std::string text = printableText(buffer, true);
    if (sink()) {
        sink()(level, text);
    } else {
        std::fprintf(stderr, "juicestorm %s: %s\n", levelName(level), text.c_str());
    }
}

}  // namespace

std::string printableText(const std::string& text, bool keepLineBreaks) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c != 0x7F) {
            out.push_back(ch);
        } else if (c == '\n' && keepLineBreaks) {
            out.push_back(ch);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            out += "\\x";
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

LogSink setLogSink(LogSink s) {
    LogSink old = std::move(sink());
    sink() = std::move(s);
    return old;
}
void setLogLevel(LogLevel level) {
    threshold() = level;
}
LogLevel logLevel() {
    return threshold();
}

// This is a macro because va_start must run inside the variadic function itself.
#define JS_LOG_BODY(level)  \
    va_list args;           \
    va_start(args, fmt);    \
    emit(level, fmt, args); \
    va_end(args)

void logDebug(const char* fmt, ...) {
    JS_LOG_BODY(LogLevel::Debug);
}
void logInfo(const char* fmt, ...) {
    JS_LOG_BODY(LogLevel::Info);
}
void logWarning(const char* fmt, ...) {
    JS_LOG_BODY(LogLevel::Warning);
}
void logError(const char* fmt, ...) {
    JS_LOG_BODY(LogLevel::Error);
}
#undef JS_LOG_BODY

namespace {
// Reports can come from the upload and read-ahead threads too.
std::mutex& seenMutex() {
    static std::mutex m;
    return m;
}
std::set<std::string>& seenKeys() {
    static std::set<std::string> seen;
    return seen;
}
}  // namespace

bool firstTime(const std::string& key) {
    std::lock_guard<std::mutex> lock(seenMutex());
    // insert reports true only for a key not yet in the set, so testing and marking are one step
    // under the lock.
    return seenKeys().insert(key).second;
}

void forgetFirstTimes() {
    std::lock_guard<std::mutex> lock(seenMutex());
    seenKeys().clear();
}

}  // namespace engine
