// The part of zlib's interface the engine uses, for the browser build: emscripten as Debian ships
// it has no zlib. Whole-buffer semantics: inflate() decodes all of next_in on its first call (the
// engine always hands it the whole stream) and then gives out what fits in next_out; compress2()
// writes valid zlib streams of stored blocks (the browser never writes textures, only reads them).
#pragma once

#include <cstddef>

using Bytef = unsigned char;
using uInt = unsigned int;
using uLong = unsigned long;
using uLongf = unsigned long;

#define Z_NULL 0
#define MAX_WBITS 15

enum {
    Z_OK = 0,
    Z_STREAM_END = 1,
    Z_STREAM_ERROR = -2,
    Z_DATA_ERROR = -3,
    Z_MEM_ERROR = -4,
    Z_BUF_ERROR = -5,
};
enum { Z_NO_FLUSH = 0, Z_FINISH = 4 };

struct z_stream {
    const Bytef* next_in = nullptr;
    uInt avail_in = 0;
    uLong total_in = 0;
    Bytef* next_out = nullptr;
    uInt avail_out = 0;
    uLong total_out = 0;
    const char* msg = nullptr;
    void* state = nullptr;
};
using z_streamp = z_stream*;

// windowBits 8..15 reads a zlib stream; adding 32 also takes gzip, told apart by the header.
int inflateInit(z_stream* strm);
int inflateInit2(z_stream* strm, int windowBits);
int inflate(z_stream* strm, int flush);
int inflateEnd(z_stream* strm);

uLong crc32(uLong crc, const Bytef* buf, uInt len);
uLong adler32(uLong adler, const Bytef* buf, uInt len);

uLong compressBound(uLong sourceLen);
int compress2(Bytef* dest, uLongf* destLen, const Bytef* source, uLong sourceLen, int level);
int compress(Bytef* dest, uLongf* destLen, const Bytef* source, uLong sourceLen);
