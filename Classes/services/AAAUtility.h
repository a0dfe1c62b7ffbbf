// Deciphers the identifiers the host asks for: standard Base64, then each byte XORed with the
// one-character key plus its position, taken modulo 255.
#pragma once

#include <string>

class AAAUtility {
public:
    // Base64-decodes `text` (stopping at the first character outside the alphabet, so "="
    // padding ends it) and XORs byte i with (key + i) mod 255, the key read as 0..255. The n
    // bytes come back as a string of size n; like every std::string it ends in a zero.
    static std::string simpleDecrypt(const std::string& text, char key);

    // Room needed for Base64decode: ((p + 3) / 4) * 3 + 1, p being the number of leading
    // characters of `bufcoded` from the alphabet (the +1 is for the terminating zero).
    static int Base64decode_len(const char* bufcoded);
    // Decodes the leading alphabet characters of `bufcoded` into `bufplain` (at least
    // Base64decode_len bytes): three bytes per full group of four, then one byte for a final group
    // of two characters or two for a group of three (a single last character yields nothing).
    // Writes a terminating zero after them and returns the number of bytes decoded.
    static int Base64decode(char* bufplain, const char* bufcoded);
};
