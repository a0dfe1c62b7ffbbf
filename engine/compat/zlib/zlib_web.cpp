#include "zlib.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace {

// A hostile stream could claim gigabytes; nothing the game reads comes near this.
constexpr size_t kMaxOutput = size_t(256) << 20;

struct Bits {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;  // next byte
    uint32_t buffer = 0;
    int count = 0;
    bool overrun = false;

    // `n` bits, least significant first; zeros (and overrun set) past the end.
    uint32_t take(int n) {
        while (count < n) {
            uint32_t byte = 0;
            if (pos < size) {
                byte = data[pos++];
            } else {
                overrun = true;
            }
            buffer |= byte << count;
            count += 8;
        }
        const uint32_t value = buffer & ((1u << n) - 1u);
        buffer >>= n;
        count -= n;
        return value;
    }
    void alignToByte() {
        buffer = 0;
        count = 0;
    }
};

// A canonical Huffman code as counts per length and the symbols in code order (as RFC 1951 lays
// it out), decoded one bit at a time.
struct Huffman {
    uint16_t counts[16] = {};
    uint16_t symbols[320] = {};

    // False for an over-subscribed set of lengths; incomplete sets are allowed (a single code).
    bool build(const uint8_t* lengths, int n) {
        std::memset(counts, 0, sizeof counts);
        for (int i = 0; i < n; ++i)
            ++counts[lengths[i]];
        counts[0] = 0;
        int left = 1;
        for (int len = 1; len < 16; ++len) {
            left = left * 2 - counts[len];
            if (left < 0) return false;
        }
        uint16_t offsets[16] = {};
        for (int len = 1; len < 15; ++len)
            offsets[len + 1] = uint16_t(offsets[len] + counts[len]);
        for (int i = 0; i < n; ++i) {
            if (lengths[i] != 0) symbols[offsets[lengths[i]]++] = uint16_t(i);
        }
        return true;
    }

    // The next symbol, or -1 for a code that is not in the set.
    int decode(Bits& in) const {
        int code = 0, first = 0, index = 0;
        for (int len = 1; len < 16; ++len) {
            code |= int(in.take(1));
            const int count = counts[len];
            if (code - first < count) return symbols[index + code - first];
            index += count;
            first = (first + count) << 1;
            code <<= 1;
            if (in.overrun) return -1;
        }
        return -1;
    }
};

const uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                  31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const uint16_t kDistanceBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                    33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                    1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

enum class Result { Done, Truncated, Damaged, TooLarge };

struct Inflater {
    Bits in;
    std::vector<uint8_t>& out;
    const char* why = nullptr;

    Result fail(const char* reason) {
        why = reason;
        return in.overrun ? Result::Truncated : Result::Damaged;
    }

    Result codes(const Huffman& lengths, const Huffman& distances) {
        for (;;) {
            const int symbol = lengths.decode(in);
            if (symbol < 0) return fail("invalid literal/length code");
            if (symbol < 256) {
                if (out.size() >= kMaxOutput) return Result::TooLarge;
                out.push_back(uint8_t(symbol));
                continue;
            }
            if (symbol == 256) return Result::Done;
            const int index = symbol - 257;
            if (index >= 29) return fail("invalid literal/length code");
            const size_t length = kLengthBase[index] + in.take(kLengthExtra[index]);
            const int d = distances.decode(in);
            if (d < 0 || d >= 30) return fail("invalid distance code");
            const size_t distance = kDistanceBase[d] + in.take(kDistanceExtra[d]);
            if (in.overrun) return fail("unexpected end of stream");
            if (distance > out.size()) return fail("invalid distance too far back");
            if (out.size() + length > kMaxOutput) return Result::TooLarge;
            const size_t from = out.size() - distance;
            for (size_t i = 0; i < length; ++i)
                out.push_back(out[from + i]);
        }
    }

    Result stored() {
        in.alignToByte();
        if (in.pos + 4 > in.size) {
            in.overrun = true;
            return fail("unexpected end of stream");
        }
        const uint8_t* p = in.data + in.pos;
        const unsigned length = p[0] | (p[1] << 8);
        const unsigned check = p[2] | (p[3] << 8);
        if ((length ^ 0xFFFFu) != check) return fail("invalid stored block lengths");
        in.pos += 4;
        if (in.pos + length > in.size) {
            in.overrun = true;
            return fail("unexpected end of stream");
        }
        if (out.size() + length > kMaxOutput) return Result::TooLarge;
        out.insert(out.end(), in.data + in.pos, in.data + in.pos + length);
        in.pos += length;
        return Result::Done;
    }

    Result fixed() {
        static Huffman lengths, distances;
        static bool built = false;
        if (!built) {
            uint8_t l[288];
            int i = 0;
            for (; i < 144; ++i)
                l[i] = 8;
            for (; i < 256; ++i)
                l[i] = 9;
            for (; i < 280; ++i)
                l[i] = 7;
            for (; i < 288; ++i)
                l[i] = 8;
            lengths.build(l, 288);
            uint8_t d[30];
            std::memset(d, 5, sizeof d);
            distances.build(d, 30);
            built = true;
        }
        return codes(lengths, distances);
    }

    Result dynamic() {
        static const uint8_t order[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                          11, 4,  12, 3, 13, 2, 14, 1, 15};
        const int nlen = int(in.take(5)) + 257;
        const int ndist = int(in.take(5)) + 1;
        const int ncode = int(in.take(4)) + 4;
        if (nlen > 286 || ndist > 30) return fail("too many length or distance symbols");
        uint8_t lengths[320] = {};
        for (int i = 0; i < ncode; ++i)
            lengths[order[i]] = uint8_t(in.take(3));
        Huffman codeCode;
        if (!codeCode.build(lengths, 19)) return fail("invalid code lengths set");
        std::memset(lengths, 0, sizeof lengths);
        int i = 0;
        while (i < nlen + ndist) {
            const int symbol = codeCode.decode(in);
            if (symbol < 0) return fail("invalid code lengths set");
            if (symbol < 16) {
                lengths[i++] = uint8_t(symbol);
                continue;
            }
            uint8_t value = 0;
            int repeat = 0;
            if (symbol == 16) {
                if (i == 0) return fail("invalid bit length repeat");
                value = lengths[i - 1];
                repeat = 3 + int(in.take(2));
            } else if (symbol == 17) {
                repeat = 3 + int(in.take(3));
            } else {
                repeat = 11 + int(in.take(7));
            }
            if (i + repeat > nlen + ndist) return fail("invalid bit length repeat");
            while (repeat-- > 0)
                lengths[i++] = value;
        }
        if (lengths[256] == 0) return fail("invalid code -- missing end-of-block");
        Huffman literal, distance;
        if (!literal.build(lengths, nlen)) return fail("invalid literal/lengths set");
        if (!distance.build(lengths + nlen, ndist)) return fail("invalid distances set");
        return codes(literal, distance);
    }

    Result run() {
        bool last = false;
        while (!last) {
            last = in.take(1) != 0;
            const uint32_t type = in.take(2);
            Result r = Result::Done;
            if (type == 0) {
                r = stored();
            } else if (type == 1) {
                r = fixed();
            } else if (type == 2) {
                r = dynamic();
            } else {
                r = fail("invalid block type");
            }
            if (in.overrun && r == Result::Done) r = fail("unexpected end of stream");
            if (r != Result::Done) return r;
        }
        in.alignToByte();
        return Result::Done;
    }
};

uint32_t readBigEndian32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
uint32_t readLittleEndian32(const uint8_t* p) {
    return (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}

struct State {
    bool acceptGzip = false;
    bool decoded = false;
    int result = Z_OK;
    const char* message = nullptr;
    size_t consumed = 0;
    std::vector<uint8_t> output;
    size_t delivered = 0;
};

// Skips a gzip header; 0 when the input ends inside it, -1 when it is not one we read.
long gzipHeaderLength(const uint8_t* p, size_t n) {
    if (n < 10) return 0;
    if (p[2] != 8) return -1;
    const uint8_t flags = p[3];
    size_t at = 10;
    if (flags & 4) {
        if (at + 2 > n) return 0;
        at += 2 + (p[at] | (p[at + 1] << 8));
    }
    for (const uint8_t bit : {uint8_t(8), uint8_t(16)}) {
        if (!(flags & bit)) continue;
        while (at < n && p[at] != 0)
            ++at;
        if (at >= n) return 0;
        ++at;
    }
    if (flags & 2) at += 2;
    return at > n ? 0 : long(at);
}

// Decodes the whole input into the state: the result, its message and the bytes consumed.
void decodeAll(State& s, const uint8_t* data, size_t size) {
    s.decoded = true;
    const bool gzip = s.acceptGzip && size >= 2 && data[0] == 0x1F && data[1] == 0x8B;
    size_t start = 0;
    if (gzip) {
        const long header = gzipHeaderLength(data, size);
        if (header < 0) {
            s.result = Z_DATA_ERROR;
            s.message = "unknown compression method";
            return;
        }
        if (header == 0) {
            s.result = Z_BUF_ERROR;
            s.consumed = size;
            return;
        }
        start = size_t(header);
    } else {
        if (size < 2) {
            s.result = Z_BUF_ERROR;
            s.consumed = size;
            return;
        }
        if ((data[0] & 0x0F) != 8 || (data[0] >> 4) > 7 || ((data[0] << 8) | data[1]) % 31 != 0) {
            s.result = Z_DATA_ERROR;
            s.message = "incorrect header check";
            return;
        }
        if (data[1] & 0x20) {
            s.result = Z_DATA_ERROR;
            s.message = "need dictionary";
            return;
        }
        start = 2;
    }
    Inflater inflater{Bits{data + start, size - start}, s.output};
    const Result r = inflater.run();
    const size_t end = start + inflater.in.pos;
    if (r == Result::TooLarge) {
        s.result = Z_MEM_ERROR;
        s.message = "inflates to more than 256 MiB";
        return;
    }
    if (r == Result::Truncated) {
        s.result = Z_BUF_ERROR;
        s.consumed = size;
        return;
    }
    if (r == Result::Damaged) {
        s.result = Z_DATA_ERROR;
        s.message = inflater.why;
        return;
    }
    const size_t trailer = gzip ? 8 : 4;
    if (end + trailer > size) {
        s.result = Z_BUF_ERROR;
        s.consumed = size;
        return;
    }
    const uint8_t* t = data + end;
    const Bytef* produced = s.output.empty() ? nullptr : s.output.data();
    if (gzip) {
        const uLong crc = crc32(0, produced, uInt(s.output.size()));
        if (readLittleEndian32(t) != uint32_t(crc) ||
            readLittleEndian32(t + 4) != uint32_t(s.output.size())) {
            s.result = Z_DATA_ERROR;
            s.message = "incorrect data check";
            return;
        }
    } else if (readBigEndian32(t) != uint32_t(adler32(1, produced, uInt(s.output.size())))) {
        s.result = Z_DATA_ERROR;
        s.message = "incorrect data check";
        return;
    }
    s.consumed = end + trailer;
    s.result = Z_STREAM_END;
}

}  // namespace

int inflateInit2(z_stream* strm, int windowBits) {
    if (!strm) return Z_STREAM_ERROR;
    State* state = new (std::nothrow) State();
    if (!state) return Z_MEM_ERROR;
    state->acceptGzip = windowBits >= 32;
    strm->state = state;
    strm->msg = nullptr;
    strm->total_in = strm->total_out = 0;
    return Z_OK;
}

int inflateInit(z_stream* strm) {
    return inflateInit2(strm, MAX_WBITS);
}

int inflate(z_stream* strm, int flush) {
    if (!strm || !strm->state) return Z_STREAM_ERROR;
    State& s = *static_cast<State*>(strm->state);
    if (!s.decoded) {
        decodeAll(s, strm->next_in, strm->avail_in);
        strm->msg = s.message;
        if (s.result == Z_DATA_ERROR || s.result == Z_MEM_ERROR) return s.result;
        strm->next_in += s.consumed;
        strm->avail_in -= uInt(s.consumed);
        strm->total_in += s.consumed;
    }
    if (s.result == Z_DATA_ERROR || s.result == Z_MEM_ERROR) return s.result;
    const size_t pending = s.output.size() - s.delivered;
    const size_t give = pending < strm->avail_out ? pending : strm->avail_out;
    if (give > 0) {
        std::memcpy(strm->next_out, s.output.data() + s.delivered, give);
        s.delivered += give;
        strm->next_out += give;
        strm->avail_out -= uInt(give);
        strm->total_out += give;
    }
    if (s.delivered < s.output.size()) return give > 0 && flush != Z_FINISH ? Z_OK : Z_BUF_ERROR;
    if (s.result == Z_STREAM_END) return Z_STREAM_END;
    return give > 0 && flush != Z_FINISH ? Z_OK : Z_BUF_ERROR;
}

int inflateEnd(z_stream* strm) {
    if (!strm || !strm->state) return Z_STREAM_ERROR;
    delete static_cast<State*>(strm->state);
    strm->state = nullptr;
    return Z_OK;
}

uLong crc32(uLong crc, const Bytef* buf, uInt len) {
    static uint32_t table[256];
    static bool built = false;
    if (!built) {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        built = true;
    }
    if (!buf) return 0;
    uint32_t c = uint32_t(crc) ^ 0xFFFFFFFFu;
    for (uInt i = 0; i < len; ++i)
        c = table[(c ^ buf[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

uLong adler32(uLong adler, const Bytef* buf, uInt len) {
    if (!buf) return 1;
    uint32_t a = uint32_t(adler) & 0xFFFF, b = uint32_t(adler) >> 16;
    while (len > 0) {
        // 5552 bytes keep the sums below 2^32 before the modulo.
        const uInt chunk = len < 5552 ? len : 5552;
        for (uInt i = 0; i < chunk; ++i) {
            a += buf[i];
            b += a;
        }
        a %= 65521;
        b %= 65521;
        buf += chunk;
        len -= chunk;
    }
    return (uLong(b) << 16) | a;
}

uLong compressBound(uLong sourceLen) {
    // Header, trailer and five bytes per stored block of at most 65535 bytes.
    return sourceLen + 5 * (sourceLen / 65535 + 1) + 6;
}

int compress2(Bytef* dest, uLongf* destLen, const Bytef* source, uLong sourceLen, int) {
    if (!dest || !destLen || (!source && sourceLen > 0)) return Z_STREAM_ERROR;
    if (*destLen < compressBound(sourceLen)) return Z_BUF_ERROR;
    Bytef* p = dest;
    *p++ = 0x78;
    *p++ = 0x01;
    uLong left = sourceLen;
    const Bytef* from = source;
    do {
        const unsigned block = left > 65535 ? 65535 : unsigned(left);
        left -= block;
        *p++ = left == 0 ? 1 : 0;
        *p++ = Bytef(block & 0xFF);
        *p++ = Bytef(block >> 8);
        *p++ = Bytef(~block & 0xFF);
        *p++ = Bytef((~block >> 8) & 0xFF);
        if (block > 0) std::memcpy(p, from, block);
        p += block;
        from += block;
    } while (left > 0);
    const uint32_t check = uint32_t(adler32(1, source ? source : dest, uInt(sourceLen)));
    *p++ = Bytef(check >> 24);
    *p++ = Bytef(check >> 16);
    *p++ = Bytef(check >> 8);
    *p++ = Bytef(check);
    *destLen = uLongf(p - dest);
    return Z_OK;
}

int compress(Bytef* dest, uLongf* destLen, const Bytef* source, uLong sourceLen) {
    return compress2(dest, destLen, source, sourceLen, 6);
}
