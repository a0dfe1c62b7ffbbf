/*
 * Turns byte vectors and RGBA pictures into deflate, gzip and JPEG data in memory, and makes and
 * removes temporary folders. The two zlib encoders set up a stream and hand it to one helper,
 * which runs it to its end and frees it. JPEG goes through libjpeg row by row.
 */
#include "support/encoders.h"

#include <jpeglib.h>
#include <stdlib.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>

namespace jstest {

namespace {

// Runs a stream set up by the caller over all of `raw`.
std::vector<uint8_t> finishDeflate(z_stream& zs, const std::vector<uint8_t>& raw, size_t extra) {
    // The single Z_FINISH call below must find room for the whole output. deflateBound reads the
    // stream's window and wrapper settings, so the caller has to initialise the stream first.
    std::vector<uint8_t> out(deflateBound(&zs, static_cast<uLong>(raw.size())) + 64 + extra);
    zs.next_in = const_cast<Bytef*>(raw.data());
    zs.avail_in = static_cast<uInt>(raw.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

}  // namespace

std::vector<uint8_t> deflateOf(const std::vector<uint8_t>& raw, int windowBits) {
    z_stream zs{};
    deflateInit2(&zs, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    return finishDeflate(zs, raw, 0);
}

std::vector<uint8_t> gzipOf(const std::vector<uint8_t>& raw, const char* name) {
    z_stream zs{};
    deflateInit2(&zs, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    gz_header header{};
    std::string stored = name ? name : "";
    // deflateSetHeader keeps only a pointer, and zlib reads the header and the name while
    // deflating, so `header` and `stored` must both outlive finishDeflate.
    header.name = name ? reinterpret_cast<Bytef*>(&stored[0]) : Z_NULL;
    deflateSetHeader(&zs, &header);
    return finishDeflate(zs, raw, stored.size());
}

std::vector<uint8_t> jpegOf(const engine::Image& image, int quality) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    // With `mem` null, libjpeg allocates the buffer with malloc. It fills in `mem` and `size` for
    // the finished picture in jpeg_finish_compress, and jpeg_destroy_compress leaves the buffer to
    // the caller, hence the free below.
    jpeg_mem_dest(&cinfo, &mem, &size);
    cinfo.image_width = static_cast<JDIMENSION>(image.width);
    cinfo.image_height = static_cast<JDIMENSION>(image.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // Picks its settings from in_color_space, so that comes first; it also resets the quality, so
    // jpeg_set_quality comes after.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(image.width) * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        const uint8_t* src =
            image.rgba.data() + static_cast<size_t>(cinfo.next_scanline) * image.width * 4;
        for (int x = 0; x < image.width; ++x) {
            row[x * 3 + 0] = src[x * 4 + 0];
            row[x * 3 + 1] = src[x * 4 + 1];
            row[x * 3 + 2] = src[x * 4 + 2];
        }
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&cinfo, &p, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<uint8_t> out(mem, mem + size);
    jpeg_destroy_compress(&cinfo);
    std::free(mem);
    return out;
}

ScratchDir::ScratchDir(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp writes the name it chose over the X's in `pattern`.
    if (mkdtemp(&pattern[0])) path_ = pattern;
}

ScratchDir::~ScratchDir() {
    if (path_.empty()) return;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace jstest
