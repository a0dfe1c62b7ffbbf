// One logger for the engine and the game: four levels and a single sink. The desktop and the sim
// print to stderr; an Android host routes the sink to the platform log.
#pragma once

#include <functional>
#include <string>

namespace engine {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

using LogSink = std::function<void(LogLevel, const std::string&)>;

// Replaces the sink (nullptr restores stderr). Returns the previous sink.
LogSink setLogSink(LogSink sink);
// Messages below this level are dropped. Default: Info.
void setLogLevel(LogLevel level);
LogLevel logLevel();

void logDebug(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void logInfo(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void logWarning(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void logError(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// `text` with every control byte written as an escape (\r, \t, \x1b; line breaks too
// unless `keepLineBreaks`), for messages that quote names or text read from files. Every log line
// goes through it, line breaks kept.
std::string printableText(const std::string& text, bool keepLineBreaks = false);

// True the first time it is asked with a given key, false afterwards. Misuse reports use it so
// that a mistake repeated every frame is reported once.
bool firstTime(const std::string& key);
// Forgets every key firstTime has seen, so each test starts as a fresh process would.
void forgetFirstTimes();

}  // namespace engine
