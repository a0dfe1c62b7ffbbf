// Base64 (RFC 4648, standard alphabet) for binary data carried inside text files, such as the
// picture a particle property list embeds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Decodes `size` characters; whitespace anywhere is skipped, "=" padding is optional at the very
// end. False, with `out` untouched, on any other character or a dangling last character.
bool base64Decode(const char* text, size_t size, std::vector<uint8_t>& out);
std::string base64Encode(const uint8_t* data, size_t size);

}  // namespace engine
