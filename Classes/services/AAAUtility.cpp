#include "services/AAAUtility.h"

#include <vector>

namespace {

// 64 marks a character outside the alphabet (the terminating zero and "=" among them).
struct DecodeTable {
    unsigned char value[256];
    DecodeTable() {
        static const char kAlphabet[] =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (unsigned char& v : value)
            v = 64;
        for (int i = 0; i < 64; ++i)
            value[static_cast<unsigned char>(kAlphabet[i])] = static_cast<unsigned char>(i);
    }
};

const DecodeTable kTable;

inline unsigned sextet(const char* p) {
    return kTable.value[static_cast<unsigned char>(*p)];
}

int alphabetPrefix(const char* text) {
    int p = 0;
    while (sextet(text + p) < 64)
        ++p;
    return p;
}

}  // namespace

int AAAUtility::Base64decode_len(const char* bufcoded) {
    return ((alphabetPrefix(bufcoded) + 3) / 4) * 3 + 1;
}

int AAAUtility::Base64decode(char* bufplain, const char* bufcoded) {
    const int p = alphabetPrefix(bufcoded);
    const char* in = bufcoded;
    unsigned char* out = reinterpret_cast<unsigned char*>(bufplain);
    int left = p;
    for (; left >= 4; left -= 4, in += 4) {
        *out++ = static_cast<unsigned char>(sextet(in) << 2 | sextet(in + 1) >> 4);
        *out++ = static_cast<unsigned char>(sextet(in + 1) << 4 | sextet(in + 2) >> 2);
        *out++ = static_cast<unsigned char>(sextet(in + 2) << 6 | sextet(in + 3));
    }
    if (left >= 2) *out++ = static_cast<unsigned char>(sextet(in) << 2 | sextet(in + 1) >> 4);
    if (left == 3) *out++ = static_cast<unsigned char>(sextet(in + 1) << 4 | sextet(in + 2) >> 2);
    *out = 0;
    return static_cast<int>(out - reinterpret_cast<unsigned char*>(bufplain));
}

std::string AAAUtility::simpleDecrypt(const std::string& text, char key) {
    std::vector<char> buffer(static_cast<size_t>(Base64decode_len(text.c_str())));
    const int n = Base64decode(buffer.data(), text.c_str());
    const unsigned k = static_cast<unsigned char>(key);
    std::string out(buffer.data(), static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const unsigned mask = (k + static_cast<unsigned>(i)) % 255u;
        out[static_cast<size_t>(i)] =
            static_cast<char>(static_cast<unsigned char>(out[static_cast<size_t>(i)]) ^ mask);
    }
    return out;
}
