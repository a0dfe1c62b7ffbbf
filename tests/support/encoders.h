// What the tests and the fuzzers' seed corpus encode to feed the engine's readers: deflate and
// gzip streams and JPEG pictures from the reference libraries (PNG comes from the engine's own
// writer, TIFF from support/tiff_writer.h), and scratch folders that clean up after themselves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/formats/image.h"

namespace jstest {

// zlib's deflate with the given window bits: MAX_WBITS for a zlib stream, 16 + MAX_WBITS for
// gzip, a negative value for a raw stream.
std::vector<uint8_t> deflateOf(const std::vector<uint8_t>& raw, int windowBits);
// A gzip stream, with `name` in its header when one is given (some tools write one).
std::vector<uint8_t> gzipOf(const std::vector<uint8_t>& raw, const char* name = nullptr);
// A baseline JPEG of the picture's colours (alpha is dropped).
std::vector<uint8_t> jpegOf(const engine::Image& image, int quality = 95);

// A fresh folder under the system's temporary folder, removed with everything in it when this
// ends. Empty path() when none could be made.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& prefix = "js");
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

}  // namespace jstest
