// Private to the content loaders: a whole file into memory in one read, since sheets are
// megabytes and loading time counts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// False with "<path>: cannot open the file" (or read) in `error`.
bool readWholeFile(const std::string& path, std::vector<uint8_t>& out, std::string& error);

}  // namespace engine
