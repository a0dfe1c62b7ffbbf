// The command line of the desktop game and the simulator: options as "--name value" or
// "--name=value", flags with no value, and the number checks both programs make. Each program
// keeps its own table of options and messages; this only walks the arguments.
#pragma once

#include <string>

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

// A whole number in [low, high], and nothing else in the text.
bool wholeNumber(const std::string& text, long low, long high, long& out);
// A finite number in [low, high], and nothing else in the text.
bool decimal(const std::string& text, double low, double high, double& out);

}  // namespace cli
