#include "engine/formats/base64.h"

namespace engine {
namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// 0..63 for alphabet characters, 64 for whitespace, 65 for '=', 255 for anything else.
struct Table {
    uint8_t v[256];
    Table() {
        for (uint8_t& x : v)
            x = 255;
        for (int i = 0; i < 64; ++i)
            v[uint8_t(kAlphabet[i])] = uint8_t(i);
        v[uint8_t(' ')] = v[uint8_t('\t')] = v[uint8_t('\n')] = v[uint8_t('\r')] = 64;
        v[uint8_t('\f')] = v[uint8_t('\v')] = 64;
        v[uint8_t('=')] = 65;
    }
};

}  // namespace

bool base64Decode(const char* text, size_t size, std::vector<uint8_t>& out) {
    static const Table table;
    std::vector<uint8_t> bytes;
    // An upper bound: 7 characters reserve 6 bytes and yield at most 5.
    bytes.reserve(size / 4 * 3 + 3);
    uint32_t acc = 0;
    int have = 0;  // sextets in acc
    size_t padding = 0;
    for (size_t i = 0; i < size; ++i) {
        const uint8_t c = table.v[uint8_t(text[i])];
        if (c == 64) continue;
        if (c == 255) return false;
        if (c == 65) {
            ++padding;
            continue;
        }
        if (padding) return false;  // data after "="
        acc = (acc << 6) | c;
        if (++have == 4) {
            bytes.push_back(uint8_t(acc >> 16));
            bytes.push_back(uint8_t(acc >> 8));
            bytes.push_back(uint8_t(acc));
            acc = 0;
            have = 0;
        }
    }
    // A group of 2 or 3 sextets carries 1 or 2 bytes; a single sextet carries nothing.
    if (have == 1) return false;
    // Padding with no open group, as in "QUJD=", is an error.
    if (have == 0 && padding) return false;
    // Padding may be left out, but if present it must complete the group: "QQ" and "QQ==" decode,
    // "QQ=" does not.
    if (have && padding && size_t(have) + padding != 4) return false;
    if (have == 2) {
        // 12 bits, of which the top 8 are data: "QQ" gives 16 * 64 + 16 = 1040, and 1040 >> 4 =
        // 65.
        bytes.push_back(uint8_t(acc >> 4));
    } else if (have == 3) {
        // 18 bits: two bytes and 2 spare bits at the bottom.
        bytes.push_back(uint8_t(acc >> 10));
        bytes.push_back(uint8_t(acc >> 2));
    }
    out = std::move(bytes);
    return true;
}

std::string base64Encode(const uint8_t* data, size_t size) {
    std::string s;
    s.reserve((size + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        const uint32_t v = (uint32_t(data[i]) << 16) | (uint32_t(data[i + 1]) << 8) | data[i + 2];
        s += kAlphabet[v >> 18];
        s += kAlphabet[(v >> 12) & 63];
        s += kAlphabet[(v >> 6) & 63];
        s += kAlphabet[v & 63];
    }
    if (i < size) {
        // One left-over byte gives two characters and "==", two give three characters and "=".
        const bool two = i + 1 < size;
        const uint32_t v = (uint32_t(data[i]) << 16) | (two ? uint32_t(data[i + 1]) << 8 : 0);
        s += kAlphabet[v >> 18];
        s += kAlphabet[(v >> 12) & 63];
        s += two ? kAlphabet[(v >> 6) & 63] : '=';
        s += '=';
    }
    return s;
}

}  // namespace engine
