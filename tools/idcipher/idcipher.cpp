// idcipher: makes the enciphered values of the host identifier table (config/host_ids.cfg).
//
//   idcipher KEY PLAIN        prints PLAIN enciphered with the one-character KEY, in Base64
//   idcipher -d KEY BASE64    prints the plain text back, to check a table entry
//
// Byte i of the identifier is XORed with (KEY + i) mod 255, then the bytes are written as
// standard Base64 with "=" padding; the game undoes both steps when the host asks for the value.
#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

unsigned char mask(unsigned char key, size_t i) {
    return static_cast<unsigned char>((key + i) % 255);
}

std::string encode(const std::string& bytes) {
    std::string out;
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                     static_cast<unsigned char>(bytes[i + 1]) << 8 |
                     static_cast<unsigned char>(bytes[i + 2]);
        for (int s = 18; s >= 0; s -= 6)
            out += kAlphabet[(v >> s) & 63];
    }
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Decodes up to the first character outside the alphabet, as the game does.
std::string decode(const std::string& text) {
    std::string out;
    unsigned v = 0;
    int bits = 0;
    for (char c : text) {
        const char* at = c ? strchr(kAlphabet, c) : nullptr;
        if (!at) break;
        v = (v << 6) | static_cast<unsigned>(at - kAlphabet);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((v >> bits) & 0xFF);
        }
    }
    return out;
}

std::string applyMask(const std::string& bytes, unsigned char key) {
    std::string out = bytes;
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char>(static_cast<unsigned char>(out[i]) ^ mask(key, i));
    return out;
}

int usage() {
    fprintf(stderr,
            "usage: idcipher KEY PLAIN       encipher PLAIN with the one-character KEY\n"
            "       idcipher -d KEY BASE64   decipher a table value\n"
            "KEY is one printable ASCII character other than space, '#', ';', '\\', '\"', '[' "
            "and ']' (the characters the table file can hold).\n");
    return 2;
}

bool goodKey(const char* key) {
    if (strlen(key) != 1) return false;
    const unsigned char c = static_cast<unsigned char>(key[0]);
    return c > 0x20 && c < 0x7F && !strchr("#;\\\"[]", c);
}

}  // namespace

int main(int argc, char** argv) {
    const bool decipher = argc == 4 && strcmp(argv[1], "-d") == 0;
    if (!(argc == 3 || decipher)) return usage();
    const char* key = argv[decipher ? 2 : 1];
    const std::string text = argv[decipher ? 3 : 2];
    if (!goodKey(key)) {
        fprintf(stderr, "idcipher: the key must be exactly one allowed character, not '%s'\n", key);
        return usage();
    }
    const unsigned char k = static_cast<unsigned char>(key[0]);
    if (decipher) {
        const std::string plain = applyMask(decode(text), k);
        fwrite(plain.data(), 1, plain.size(), stdout);
        fputc('\n', stdout);
    } else {
        if (text.empty()) {
            fprintf(stderr, "idcipher: nothing to encipher\n");
            return 2;
        }
        printf("%s\n", encode(applyMask(text, k)).c_str());
    }
    return 0;
}
