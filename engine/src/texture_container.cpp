// The encrypted texture container: XXTEA over a zlib stream with a CRC-32 check. Every field of a
// file is checked before it is trusted, so a damaged or foreign file gives one reason and no
// partial picture.
#include "engine/texture_container.h"

#include <zlib.h>

#if defined(JS_HAVE_LIBDEFLATE)
#include <libdeflate.h>
#endif

#include <cstdio>
#include <cstring>
#include <limits>

#include "engine/log.h"

namespace engine {
namespace {

// The layout is magic at byte 0, version at 4, flags at 6, width at 8, height at 12, pixel format
// at 16, stream length at 20, CRC at 24 and a reserved zero word at 28. The header stays readable;
// only what follows it is enciphered.
constexpr size_t kHeaderSize = 32;
constexpr uint32_t kPixelFormatRgba8888 = 1;
constexpr uint16_t kFlagPremultiplied = 1;
// Flags are single bits, so a premultiplied picture with row differences carries 3. The encoder
// sets this bit on every file, while the decoders test it and also accept files without it.
constexpr uint16_t kFlagRowDelta = 2;
constexpr uint16_t kKnownFlags = kFlagPremultiplied | kFlagRowDelta;
// At this limit the pixels take 8192 * 8192 * 4 = 268435456 bytes, which still fits zlib's 32-bit
// counters.
constexpr uint32_t kMaxSide = 8192;

TextureKey& currentKey() {
    static TextureKey key{};
    return key;
}

uint16_t read16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t read32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
void write16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void write32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// The enciphered area: the stream rounded up to whole words, never fewer than the two words the
// block cipher needs.
size_t paddedLength(size_t streamLength) {
    // A 13-byte stream takes 4 words, or 16 bytes. A 3-byte one would take 1 word and is raised to
    // 2, or 8 bytes. The encoder and openContainer must agree on this, since the file size is
    // checked against it exactly.
    size_t words = (streamLength + 3) / 4;
    if (words < 2) words = 2;
    return words * 4;
}

// The cipher works on little-endian words; on a little-endian machine (every target of the game)
// that is a plain copy, which keeps a 2048x2048 sheet's load time down.
void loadWords(const uint8_t* bytes, std::vector<uint32_t>& words) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::memcpy(words.data(), bytes, words.size() * 4);
#else
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = read32(bytes + i * 4);
#endif
}
// Turns the words back into little-endian byte order in place.
void storeWords(std::vector<uint32_t>& words) {
#if !(defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__)
    // stream() hands the words out as raw bytes, so on a big-endian machine each word must be
    // rewritten with its low byte first.
    for (uint32_t& w : words) {
        uint8_t b[4];
        write32(b, w);
        std::memcpy(&w, b, 4);
    }
#else
    (void)words;
#endif
}

// Adds each row to the one below it, top to bottom; plain loops over restrict pointers so the
// compiler vectorises them.
void undoRowDelta(uint8_t* pixels, size_t stride, uint32_t rows) {
    // Row 0 is stored whole. Sums wrap at 256 to match the encoder's subtraction: a column stored
    // as 10, 2, 255 becomes 10, 12, 11. The order matters because the row above must already be
    // restored.
    for (uint32_t y = 1; y < rows; ++y) {
        const uint8_t* __restrict above = pixels + size_t(y - 1) * stride;
        uint8_t* __restrict row = pixels + size_t(y) * stride;
        for (size_t i = 0; i < stride; ++i)
            row[i] = uint8_t(row[i] + above[i]);
    }
}

// The parameters widen every number to unsigned long long, so each placeholder in fmt must be of
// the llu or llx kind. With one placeholder b goes unused, and text that does not fit the buffer
// is cut off.
std::string format(const char* fmt, unsigned long long a, unsigned long long b = 0) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, fmt, a, b);
    return buffer;
}

// Inflates a whole zlib stream into exactly `expected` bytes; anything else is damage.
#if defined(JS_HAVE_LIBDEFLATE)
// libdeflate inflates a whole buffer in one call, faster than zlib's streaming inflate, and the
// inflate is most of a large sheet's load time (bench_content times the decode).
bool inflateExactly(const uint8_t* in, size_t inLength, uint8_t* out, size_t expected,
                    std::string& error) {
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    if (!d) {
        error = "texture container: out of memory starting to inflate";
        return false;
    }
    size_t usedIn = 0, produced = 0;
    // Given both counters, this call reports success even when the output is short or input is
    // left over, so the two comparisons further down have to catch those cases.
    const libdeflate_result rc =
        libdeflate_zlib_decompress_ex(d, in, inLength, out, expected, &usedIn, &produced);
    libdeflate_free_decompressor(d);
    if (rc == LIBDEFLATE_INSUFFICIENT_SPACE) {
        error =
            format("texture container inflates to more than width*height*4 = %llu bytes", expected);
        return false;
    }
    if (rc != LIBDEFLATE_SUCCESS) {
        error = "texture container zlib stream is damaged: bad or truncated data";
        return false;
    }
    if (produced != expected) {
        error = format("texture container inflates to %llu bytes, width*height*4 is %llu", produced,
                       expected);
        return false;
    }
    if (usedIn != inLength) {
        error = format("texture container has %llu bytes after the end of its zlib stream",
                       inLength - usedIn);
        return false;
    }
    return true;
}
#else
// Keeps the same contract with zlib: true only when the stream ends, fills out exactly and uses up
// its input. After a failure out may already hold some bytes.
bool inflateExactly(const uint8_t* in, size_t inLength, uint8_t* out, size_t expected,
                    std::string& error) {
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) {
        error = "texture container: zlib could not start inflating";
        return false;
    }
    zs.next_in = const_cast<uint8_t*>(in);
    zs.avail_in = uInt(inLength);
    zs.next_out = out;
    zs.avail_out = uInt(expected);
    // One call is enough because all the input and all the output room are given up front. An
    // exact fit still reaches Z_STREAM_END, since zlib needs no output room to read the end mark
    // and the checksum.
    const int rc = inflate(&zs, Z_FINISH);
    // What the checks need is copied out before inflateEnd, so the returns below have nothing left
    // to free.
    const size_t produced = zs.total_out;
    const size_t leftIn = zs.avail_in;
    const bool outputFull = zs.avail_out == 0;
    const std::string zlibMessage = zs.msg ? zs.msg : "it ends early";
    inflateEnd(&zs);
    if (rc == Z_BUF_ERROR && outputFull) {
        error =
            format("texture container inflates to more than width*height*4 = %llu bytes", expected);
        return false;
    }
    if (rc != Z_STREAM_END) {
        error = "texture container zlib stream is damaged: " + zlibMessage;
        return false;
    }
    if (produced != expected) {
        error = format("texture container inflates to %llu bytes, width*height*4 is %llu", produced,
                       expected);
        return false;
    }
    if (leftIn != 0) {
        error = format("texture container has %llu bytes after the end of its zlib stream", leftIn);
        return false;
    }
    return true;
}
#endif

}  // namespace

// The key is set one word at a time and shared by the whole process. Set the parts before calling
// textureKey, because a copy taken earlier does not change.
void setTextureKeyPart(uint32_t value, int index) {
    if (index < 0 || index > 3) {
        logError("texture key part index %d is outside 0..3; the key is unchanged", index);
        return;
    }
    currentKey()[size_t(index)] = value;
}

TextureKey textureKey() {
    return currentKey();
}

namespace xxtea {

namespace {
constexpr uint32_t kDelta = 0x9e3779b9u;
// Mixes a word's two neighbours, y after it and z before it, with the round's sum and one key
// word. Both p & 3 and e lie in 0..3, so their XOR is a valid key index: p = 6 and e = 3 give 2 ^
// 3 = 1.
inline uint32_t mix(uint32_t y, uint32_t z, uint32_t sum, size_t p, uint32_t e,
                    const TextureKey& key) {
    return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (key[(p & 3) ^ e] ^ z));
}
}  // namespace

// Enciphers n words in place and leaves fewer than two untouched. Short inputs get more rounds: 2
// words give 6 + 26 = 32, and from 53 words on it is 6.
void encrypt(uint32_t* v, size_t n, const TextureKey& key) {
    if (n < 2) return;
    unsigned rounds = unsigned(6 + 52 / n);
    uint32_t sum = 0;
    uint32_t z = v[n - 1];
    while (rounds-- > 0) {
        sum += kDelta;
        const uint32_t e = (sum >> 2) & 3;
        size_t p = 0;
        for (; p < n - 1; ++p) {
            const uint32_t y = v[p + 1];
            // z becomes this word's new value and feeds the next word, so the words must be
            // handled in this order.
            z = v[p] += mix(y, z, sum, p, e, key);
        }
        // After the loop p is n - 1, and the last word takes the first one as its next neighbour,
        // which closes the ring.
        const uint32_t y = v[0];
        z = v[n - 1] += mix(y, z, sum, p, e, key);
    }
}

void decrypt(uint32_t* v, size_t n, const TextureKey& key) {
    if (n < 2) return;
    unsigned rounds = unsigned(6 + 52 / n);
    // This is the sum that encrypt's last round used, modulo 2^32. From here the rounds and the
    // words are walked backwards.
    uint32_t sum = uint32_t(rounds * kDelta);
    uint32_t y = v[0];
    while (rounds-- > 0) {
        const uint32_t e = (sum >> 2) & 3;
        size_t p = n - 1;
        // Going down, v[p - 1] still holds its enciphered value and y the word above, already
        // restored. Those are the neighbours encrypt used for this word. For the last word y is
        // v[0], which this round has not undone yet.
        for (; p > 0; --p) {
            const uint32_t z = v[p - 1];
            y = v[p] -= mix(y, z, sum, p, e, key);
        }
        const uint32_t z = v[n - 1];
        y = v[0] -= mix(y, z, sum, p, e, key);
        sum -= kDelta;
    }
}

}  // namespace xxtea

bool isTextureContainer(const uint8_t* data, size_t size) {
    return data && size >= 4 && std::memcmp(data, kTextureContainerMagic, 4) == 0;
}

// Builds the whole file in memory: row differences, compression, header, then enciphering. A
// failure is logged and gives an empty vector. The pixels must be exactly width * height * 4
// bytes, with no gaps between rows.
std::vector<uint8_t> encodeTextureContainer(const Image& image, const TextureKey& key) {
    const size_t pixelBytes = size_t(image.width) * size_t(image.height) * 4;
    if (image.width <= 0 || image.height <= 0 || image.rgba.size() != pixelBytes) {
        logError("texture container: the image is empty or its pixels do not match %dx%d",
                 image.width, image.height);
        return {};
    }
    // Shaded art changes little from one row to the next: the differences compress far better.
    const size_t stride = size_t(image.width) * 4;
    std::vector<uint8_t> rows(image.rgba);
    // Runs from the last byte back to the start of the second row, so the byte one row up is still
    // the original when it is subtracted. The column 10, 12, 11 is stored as 10, 2, 255.
    for (size_t i = rows.size(); i-- > stride;)
        rows[i] = uint8_t(rows[i] - rows[i - stride]);
    uLongf streamLength = compressBound(uLong(pixelBytes));
    // Sized for compressBound's worst case. compress2 then sets streamLength to the real size, and
    // the buffer is cut down to fit.
    std::vector<uint8_t> out(kHeaderSize + paddedLength(streamLength), 0);
    // Level 6 is zlib's usual balance; the generator runs once per build, loading runs every start.
    if (compress2(out.data() + kHeaderSize, &streamLength, rows.data(), uLong(pixelBytes), 6) !=
        Z_OK) {
        logError("texture container: zlib could not compress a %dx%d image", image.width,
                 image.height);
        return {};
    }
    const size_t padded = paddedLength(streamLength);
    out.resize(kHeaderSize + padded);
    // Clears the bytes between the end of the stream and the word boundary, because openContainer
    // refuses a file whose padding is not zero.
    std::memset(out.data() + kHeaderSize + streamLength, 0, padded - streamLength);

    uint8_t* h = out.data();
    std::memcpy(h, kTextureContainerMagic, 4);
    write16(h + 4, kTextureContainerVersion);
    write16(h + 6, uint16_t(kFlagRowDelta | (image.premultiplied ? kFlagPremultiplied : 0)));
    write32(h + 8, uint32_t(image.width));
    write32(h + 12, uint32_t(image.height));
    write32(h + 16, kPixelFormatRgba8888);
    write32(h + 20, uint32_t(streamLength));
    // Taken over the plain stream, before enciphering and without the padding, so a reader can
    // check it only after deciphering.
    write32(h + 24, uint32_t(crc32(0L, out.data() + kHeaderSize, uInt(streamLength))));
    write32(h + 28, 0);

    // Goes through read32 and write32 so that the words in the file are little-endian on any
    // machine.
    std::vector<uint32_t> words(padded / 4);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = read32(out.data() + kHeaderSize + i * 4);
    xxtea::encrypt(words.data(), words.size(), key);
    for (size_t i = 0; i < words.size(); ++i)
        write32(out.data() + kHeaderSize + i * 4, words[i]);
    return out;
}

namespace {

// A container's checked header and its deciphered, CRC-checked zlib stream.
struct OpenContainer {
    uint32_t width = 0, height = 0;
    uint16_t flags = 0;
    uint32_t streamLength = 0;
    std::vector<uint32_t> words;
    // Points into words, so it is valid only while this object lives and words is not resized. The
    // bytes are in file order once storeWords has run.
    const uint8_t* stream() const { return reinterpret_cast<const uint8_t*>(words.data()); }
    size_t pixelBytes() const { return size_t(width) * size_t(height) * 4; }
};

bool openContainer(const uint8_t* data, size_t size, const TextureKey& key, OpenContainer& out,
                   std::string& error) {
    // The header checks come before the word buffer is allocated, and error names the first one
    // that fails. The sizes and flags in out are set only on success, though words may have
    // changed on a failure.
    if (!data || size < kHeaderSize) {
        error = format("texture container is %llu bytes, shorter than its 32-byte header", size);
        return false;
    }
    if (!isTextureContainer(data, size)) {
        error = "not a texture container (the magic is not \"JSTX\")";
        return false;
    }
    const uint16_t version = read16(data + 4);
    const uint16_t flags = read16(data + 6);
    const uint32_t width = read32(data + 8);
    const uint32_t height = read32(data + 12);
    const uint32_t pixelFormat = read32(data + 16);
    const uint32_t streamLength = read32(data + 20);
    const uint32_t storedCrc = read32(data + 24);
    const uint32_t reserved = read32(data + 28);
    if (version != kTextureContainerVersion) {
        error = format("texture container version %llu, this game reads version %llu", version,
                       kTextureContainerVersion);
        return false;
    }
    // A file with other flag bits is refused rather than decoded with those bits ignored.
    if ((flags & ~kKnownFlags) != 0 || reserved != 0) {
        error = format("texture container header has unknown flags 0x%llx or reserved 0x%llx set",
                       flags, reserved);
        return false;
    }
    if (pixelFormat != kPixelFormatRgba8888) {
        error = format("texture container pixel format %llu is not RGBA8888 (1)", pixelFormat);
        return false;
    }
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) {
        error =
            format("texture container size %llux%llu is outside 1..8192 on a side", width, height);
        return false;
    }
    if (streamLength == 0) {
        error = "texture container holds an empty zlib stream";
        return false;
    }
    const uint64_t padded = paddedLength(streamLength);
    // The file must be exactly the header plus the padded stream: a 13-byte stream needs 32 + 16 =
    // 48 bytes. A shorter file is refused here, a longer one just below.
    if (kHeaderSize + padded > size) {
        error = format(
            "texture container stream of %llu bytes runs past the end of the %llu-byte "
            "file (truncated?)",
            streamLength, size);
        return false;
    }
    if (kHeaderSize + padded != size) {
        error = format("texture container has %llu bytes after its %llu-byte stream",
                       size - kHeaderSize - padded, streamLength);
        return false;
    }

    out.words.assign(size_t(padded / 4), 0);
    loadWords(data + kHeaderSize, out.words);
    xxtea::decrypt(out.words.data(), out.words.size(), key);
    storeWords(out.words);
    const uint8_t* stream = out.stream();

    // The sum is over deciphered bytes, so a wrong key normally shows up here, before anything is
    // inflated.
    const uint32_t crc = uint32_t(crc32(0L, stream, uInt(streamLength)));
    if (crc != storedCrc) {
        error = "texture container CRC mismatch: wrong texture key or damaged payload";
        return false;
    }
    // The CRC does not cover the padding, so it is checked apart. For a 13-byte stream these are
    // bytes 13 to 15.
    for (size_t i = streamLength; i < padded; ++i) {
        if (stream[i] != 0) {
            error = "texture container padding is not zero (damaged payload)";
            return false;
        }
    }
    out.width = width;
    out.height = height;
    out.flags = flags;
    out.streamLength = streamLength;
    return true;
}

}  // namespace

bool decodeTextureContainer(const uint8_t* data, size_t size, const TextureKey& key, Image& out,
                            std::string& error) {
    OpenContainer container;
    if (!openContainer(data, size, key, container, error)) return false;
    // The work goes into a local image that is moved to out at the end, so a failure leaves the
    // caller's image as it was.
    Image image;
    image.width = int(container.width);
    image.height = int(container.height);
    image.premultiplied = (container.flags & kFlagPremultiplied) != 0;
    image.rgba.resize(container.pixelBytes());
    if (!inflateExactly(container.stream(), container.streamLength, image.rgba.data(),
                        image.rgba.size(), error))
        return false;
    if (container.flags & kFlagRowDelta)
        undoRowDelta(image.rgba.data(), size_t(container.width) * 4, container.height);
    out = std::move(image);
    return true;
}

// What has to last between two read calls. zlib's inner state points back to its z_stream, so zs
// must keep its address; the object is held by pointer and only that pointer is moved.
struct TextureContainerRows::Stream {
    OpenContainer container;
    z_stream zs{};
    bool started = false;
    std::vector<uint8_t> above;  // the last row read, for rows stored as differences
};

// Defined after Stream because stream_ needs the complete type to destroy it.
TextureContainerRows::TextureContainerRows() = default;

TextureContainerRows::~TextureContainerRows() {
    if (stream_ && stream_->started) inflateEnd(&stream_->zs);
}

// Checks and deciphers the whole container now and leaves only the inflating to read. The
// deciphered stream is kept in the object, so data is not needed once this returns.
bool TextureContainerRows::open(const uint8_t* data, size_t size, const TextureKey& key,
                                std::string& error) {
    auto stream = std::make_unique<Stream>();
    if (!openContainer(data, size, key, stream->container, error)) return false;
    if (inflateInit(&stream->zs) != Z_OK) {
        error = "texture container: zlib could not start inflating";
        return false;
    }
    stream->started = true;
    stream->zs.next_in = const_cast<uint8_t*>(stream->container.stream());
    stream->zs.avail_in = uInt(stream->container.streamLength);
    stream->above.assign(size_t(stream->container.width) * 4, 0);
    stream_ = std::move(stream);
    rowsRead_ = 0;
    return true;
}

int TextureContainerRows::width() const {
    return stream_ ? int(stream_->container.width) : 0;
}

int TextureContainerRows::height() const {
    return stream_ ? int(stream_->container.height) : 0;
}

bool TextureContainerRows::premultiplied() const {
    return stream_ && (stream_->container.flags & kFlagPremultiplied) != 0;
}

// Inflates the next rows straight into out, which must hold rows * width * 4 bytes. Rows come in
// order from the top. rowsRead_ moves on only after success, and out may hold unfinished rows
// after a failure.
bool TextureContainerRows::read(uint8_t* out, int rows, std::string& error) {
    if (!stream_ || rows <= 0 || rowsRead_ + rows > height()) {
        error = "texture container: no more rows to read";
        return false;
    }
    Stream& s = *stream_;
    const size_t stride = size_t(s.container.width) * 4;
    const size_t wanted = stride * size_t(rows);
    s.zs.next_out = out;
    s.zs.avail_out = uInt(wanted);
    // The last call must also see the stream end, so it uses Z_FINISH. With a height of 10 and
    // reads of 4, 4 and 2 rows, the third makes 8 + 2 = 10.
    const bool last = rowsRead_ + rows == height();
    const int rc = inflate(&s.zs, last ? Z_FINISH : Z_NO_FLUSH);
    const std::string zlibMessage = s.zs.msg ? s.zs.msg : "it ends early";
    // Room left in out means zlib had no more to give: the stream ended, its input ran out, or its
    // data is bad.
    if (s.zs.avail_out != 0) {
        error = rc == Z_STREAM_END || rc == Z_BUF_ERROR
                    ? format("texture container inflates to %llu bytes, width*height*4 is %llu",
                             s.zs.total_out, s.container.pixelBytes())
                    : "texture container zlib stream is damaged: " + zlibMessage;
        return false;
    }
    if (last) {
        // out is full but zlib has not reached the end of the stream, which is reported as too
        // much data.
        if (rc == Z_BUF_ERROR || rc == Z_OK) {
            error = format("texture container inflates to more than width*height*4 = %llu bytes",
                           s.container.pixelBytes());
            return false;
        }
        if (rc != Z_STREAM_END) {
            error = "texture container zlib stream is damaged: " + zlibMessage;
            return false;
        }
        if (s.zs.avail_in != 0) {
            error = format("texture container has %llu bytes after the end of its zlib stream",
                           s.zs.avail_in);
            return false;
        }
    } else if (rc != Z_OK) {
        // A stream can end exactly at this boundary; out is then full, but nothing is left for the
        // rows still to come.
        error = rc == Z_STREAM_END
                    ? format("texture container inflates to %llu bytes, width*height*4 is %llu",
                             s.zs.total_out, s.container.pixelBytes())
                    : "texture container zlib stream is damaged: " + zlibMessage;
        return false;
    }
    if (s.container.flags & kFlagRowDelta) {
        for (int y = 0; y < rows; ++y) {
            uint8_t* row = out + size_t(y) * stride;
            // Only the picture's first row is stored whole. The first row of a later call is added
            // to the last row of the call before it, which above has kept.
            if (rowsRead_ + y > 0) {
                const uint8_t* above = y > 0 ? row - stride : s.above.data();
                for (size_t i = 0; i < stride; ++i)
                    row[i] = uint8_t(row[i] + above[i]);
            }
        }
        std::memcpy(s.above.data(), out + size_t(rows - 1) * stride, stride);
    }
    rowsRead_ += rows;
    return true;
}

}  // namespace engine
