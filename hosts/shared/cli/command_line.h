// The command line of the desktop game and the simulator: options as "--name value" or
// "--name=value", flags with no value, and the number checks both programs make. Each program
// keeps its own table of options (name, kind, what it sets, help) with its own messages; this
// walks the arguments and looks the options up.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace cli {

class CommandLine {
public:
    CommandLine(int argc, char** argv) : argc_(argc), argv_(argv) {}

    // Moves to the next option and gives its name ("--size" of "--size=1280x720"); false at the
    // end.
    bool next(std::string& name);
    // The current option's value, from "=value" or the next argument. False with
    // "NAME needs WHAT" in `error` when there is none.
    bool value(const char* what, std::string& out, std::string& error);
    // The current option is a flag: false with "NAME takes no value" when it came with "=value".
    bool flag(std::string& error);
    // The value given with "=" ("" when none), for options whose value is optional.
    bool hasInlineValue() const { return inline_; }
    const std::string& inlineValue() const { return inlineValue_; }

private:
    int argc_;
    char** argv_;
    int index_ = 0;
    std::string name_;
    std::string inlineValue_;
    bool inline_ = false;
};

enum class OptionKind {
    Flag,           // no value; "=value" is an error
    Value,          // "--name value" or "--name=value"
    OptionalValue,  // "--name" or "--name=value"
};

// Stores an option's value (empty for a flag or an optional value not given) in the program's
// options; false with one line in `error` when the value is not right.
using Setter = std::function<bool(const std::string& value, std::string& error)>;

struct Option {
    const char* name;
    OptionKind kind;
    // What the value is, for "NAME needs WHAT" (Value options).
    const char* what;
    Setter set;
    // The whole message when a Value option comes without one, in place of "NAME needs WHAT";
    // null for that default.
    const char* missing;
    // The option's lines in the program's --help, or "" for an option left out of it.
    const char* help;
};
using OptionTable = std::vector<Option>;

// The row named `name`; null when the table has none.
const Option* findOption(const OptionTable& table, const std::string& name);
// Takes the current option's value as its kind says and hands it to its `set`.
bool applyOption(CommandLine& line, const Option& option, std::string& error);
// Every row's help lines, in the table's order.
std::string optionHelp(const OptionTable& table);

// A whole number in [low, high], and nothing else in the text.
bool wholeNumber(const std::string& text, long low, long high, long& out);
// A finite number in [low, high], and nothing else in the text.
bool decimal(const std::string& text, double low, double high, double& out);

// How a program words a refused value: the line for what the option wants ("--level wants a
// level from 1 to 40") and the text it was given.
using Wording = std::string (*)(const std::string& wants, const std::string& value);

// A row's `set` for a whole number in [low, high], which it hands to `store`; any other text is
// refused with the program's wording of `wants` and the text.
Setter boundedWholeNumber(long low, long high, std::string wants, Wording wording,
                          std::function<void(long)> store);
// The same, storing the number in `field`.
template <typename Field>
Setter boundedWholeNumber(long low, long high, std::string wants, Wording wording, Field& field) {
    return boundedWholeNumber(low, high, std::move(wants), wording,
                              [&field](long n) { field = static_cast<Field>(n); });
}

}  // namespace cli
