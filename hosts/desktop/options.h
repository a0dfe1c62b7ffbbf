// The desktop program's command line.
#pragma once

#include <string>

#include "desktop_app.h"

namespace desktop {

enum class ParseResult { Run, Help, Error };

// Fills `out` from argv. On Error, `message` is one line naming the option and what is wrong.
ParseResult parseOptions(int argc, char** argv, DesktopOptions& out, std::string& message);
const char* usageText();

}  // namespace desktop
