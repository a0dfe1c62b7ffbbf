// Writing the generated files: folders, bytes, gzip, JPEG and the texture key file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/formats/image.h"

namespace ag {

bool makeDirs(const std::string& dir, std::string& error);
// Creates the parent folders, writes to a temporary name and renames, so a reader never sees
// half a file.
bool writeFile(const std::string& path, const void* data, size_t size, std::string& error);
bool writeFile(const std::string& path, const std::string& text, std::string& error);
bool readFile(const std::string& path, std::vector<uint8_t>& out, std::string& error);
std::vector<uint8_t> gzipBytes(const std::vector<uint8_t>& data);
bool encodeJpeg(const engine::Image& image, int quality, std::vector<uint8_t>& out,
                std::string& error);
// Four 32-bit numbers, one a line, '#' starts a comment.
bool readTextureKey(const std::string& path, std::array<uint32_t, 4>& key, std::string& error);
// Runs a program with arguments and waits; false with the exit status in `error`.
bool runProgram(const std::vector<std::string>& argv, std::string& error);

}  // namespace ag
