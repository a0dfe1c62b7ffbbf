// The desktop program's command line.
#pragma once

#include <string>

#include "desktop_app.h"

namespace desktop {

enum class ParseResult { Run, Help, Version, Error };

// Fills `out` from argv. On Error, `message` is one line naming the option and what is wrong.
ParseResult parseOptions(int argc, char** argv, DesktopOptions& out, std::string& message);
const char* usageText();
// "Juice Storm VERSION", the version the game was built as.
std::string versionText();

}  // namespace desktop
