#include "command_line.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace cli {

bool CommandLine::next(std::string& name) {
    if (++index_ >= argc_) return false;
    name_ = argv_[index_];
    inline_ = false;
    inlineValue_.clear();
    const auto eq = name_.find('=');
    if (name_.rfind("--", 0) == 0 && eq != std::string::npos) {
        inlineValue_ = name_.substr(eq + 1);
        name_ = name_.substr(0, eq);
        inline_ = true;
    }
    name = name_;
    return true;
}

bool CommandLine::value(const char* what, std::string& out, std::string& error) {
    if (inline_) {
        out = inlineValue_;
        return true;
    }
    if (index_ + 1 < argc_) {
        out = argv_[++index_];
        return true;
    }
    error = name_ + " needs " + what;
    return false;
}

bool CommandLine::flag(std::string& error) {
    if (!inline_) return true;
    error = name_ + " takes no value";
    return false;
}

const Option* findOption(const OptionTable& table, const std::string& name) {
    for (const Option& o : table) {
        if (name == o.name) return &o;
    }
    return nullptr;
}

bool applyOption(CommandLine& line, const Option& option, std::string& error) {
    std::string value;
    switch (option.kind) {
        case OptionKind::Flag:
            if (!line.flag(error)) return false;
            break;
        case OptionKind::Value:
            if (!line.value(option.what, value, error)) {
                if (option.missing) error = option.missing;
                return false;
            }
            break;
        case OptionKind::OptionalValue:
            if (line.hasInlineValue()) value = line.inlineValue();
            break;
    }
    return !option.set || option.set(value, error);
}

std::string optionHelp(const OptionTable& table) {
    std::string text;
    for (const Option& o : table)
        text += o.help;
    return text;
}

bool wholeNumber(const std::string& text, long low, long high, long& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < low || v > high) return false;
    out = v;
    return true;
}

bool decimal(const std::string& text, double low, double high, double& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(v) || v < low || v > high) return false;
    out = v;
    return true;
}

Setter boundedWholeNumber(long low, long high, std::string wants, Wording wording,
                          std::function<void(long)> store) {
    return [low, high, wants = std::move(wants), wording, store = std::move(store)](
               const std::string& value, std::string& error) {
        long n = 0;
        if (!wholeNumber(value, low, high, n)) {
            error = wording(wants, value);
            return false;
        }
        store(n);
        return true;
    };
}

}  // namespace cli
