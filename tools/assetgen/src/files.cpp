/*
 * File and process helpers that report failure as false plus a message in `error`. Writing creates
 * the parent folders first, fills a temporary file and renames it into place. The compressors work
 * purely in memory and hand back bytes for the caller to write. Nothing here keeps state between
 * calls, so several threads can write different files at once.
 */
#include "files.h"

#include <jpeglib.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace ag {

// Makes each prefix of the path in turn: "a/b" creates "a", then "a/b". A leading slash leaves
// `cur` empty and is skipped. EEXIST counts as success, which also lets two threads create the
// same folder at the same time.
bool makeDirs(const std::string& dir, std::string& error) {
    std::string cur;
    // The extra turn at i == size handles the last part, which has no slash after it.
    for (size_t i = 0; i <= dir.size(); ++i) {
        if (i == dir.size() || dir[i] == '/') {
            if (!cur.empty() && ::mkdir(cur.c_str(), 0755) != 0 && errno != EEXIST) {
                error = cur + ": cannot create the folder (" + std::strerror(errno) + ")";
                return false;
            }
        }
        if (i < dir.size()) cur += dir[i];
    }
    return true;
}

bool writeFile(const std::string& path, const void* data, size_t size, std::string& error) {
    size_t slash = path.rfind('/');
    if (slash != std::string::npos && !makeDirs(path.substr(0, slash), error)) return false;
    // The thread's hash keeps threads of one run off each other's temporary file. Staying in the
    // target's folder keeps the rename within one file system.
    std::ostringstream tmpName;
    tmpName << path << ".tmp" << std::hash<std::thread::id>()(std::this_thread::get_id());
    std::string tmp = tmpName.str();
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        error = path + ": cannot write (" + std::strerror(errno) + ")";
        return false;
    }
    bool ok = std::fwrite(data, 1, size, f) == size;
    // fclose stands first so the file is closed even after a short write. It also flushes the
    // buffer, so a full disk may only show up here.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        error = path + ": write failed";
        return false;
    }
    return true;
}

bool writeFile(const std::string& path, const std::string& text, std::string& error) {
    return writeFile(path, text.data(), text.size(), error);
}

bool readFile(const std::string& path, std::vector<uint8_t>& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open";
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

std::vector<uint8_t> gzipBytes(const std::vector<uint8_t>& data) {
    z_stream zs{};
    // Window bits 15 + 16 asks zlib for a gzip wrapper; its header carries no time stamp.
    deflateInit2(&zs, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst-case size, so a single deflate call with Z_FINISH can complete
    // the stream. The buffer is cut to the real length afterwards.
    std::vector<uint8_t> out(deflateBound(&zs, uLong(data.size())) + 32);
    zs.next_in = const_cast<Bytef*>(data.data());
    zs.avail_in = uInt(data.size());
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

bool encodeJpeg(const engine::Image& image, int quality, std::vector<uint8_t>& out,
                std::string& error) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    // libjpeg needs its error handler in place before the compressor is created, since creation
    // itself can report errors.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* mem = nullptr;
    unsigned long memSize = 0;
    // The library allocates and grows `mem`, but the caller owns it. The pointer and size are
    // final only after jpeg_finish_compress, and destroying the compressor doesn't release the
    // buffer, hence the free below.
    jpeg_mem_dest(&cinfo, &mem, &memSize);
    cinfo.image_width = JDIMENSION(image.width);
    cinfo.image_height = JDIMENSION(image.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.optimize_coding = TRUE;
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(size_t(image.width) * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        const uint8_t* src = &image.rgba[size_t(cinfo.next_scanline) * image.width * 4];
        for (int x = 0; x < image.width; ++x) {
            // JPEG has no alpha: composite over white.
            float a = src[x * 4 + 3] / 255.f;
            // Expects straight alpha. Black at alpha 128 becomes 255 * (1 - 128/255) = 127; the
            // 0.5 rounds to nearest.
            for (int k = 0; k < 3; ++k)
                row[x * 3 + k] = uint8_t(src[x * 4 + k] * a + 255.f * (1 - a) + 0.5f);
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    out.assign(mem, mem + memSize);
    jpeg_destroy_compress(&cinfo);
    std::free(mem);
    if (out.empty()) {
        error = "JPEG encoder produced nothing";
        return false;
    }
    return true;
}

bool readTextureKey(const std::string& path, std::array<uint32_t, 4>& key, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot open the texture key";
        return false;
    }
    std::string line;
    int n = 0, lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        size_t b = line.find_first_not_of(" \t\r");
        if (b == std::string::npos) continue;
        size_t e = line.find_last_not_of(" \t\r");
        std::string tok = line.substr(b, e - b + 1);
        char* end = nullptr;
        // strtoull sets errno on overflow but never clears it, so an old value would look like a
        // bad number.
        errno = 0;
        // Base 0 reads the prefix: "0x10" is 16, "010" is octal 8 and "10" is ten. Text left after
        // the number, as in "12 34", is refused below.
        unsigned long long v = std::strtoull(tok.c_str(), &end, 0);
        if (*end || errno || v > 0xffffffffULL) {
            error =
                path + ":" + std::to_string(lineNo) + ": \"" + tok + "\" is not a 32-bit number";
            return false;
        }
        // Tested before storing, so a fifth number can't be written past the end of the array.
        if (n == 4) {
            error = path + ":" + std::to_string(lineNo) + ": more than four key parts";
            return false;
        }
        key[n++] = uint32_t(v);
    }
    if (n != 4) {
        error = path + ": expected four key parts, found " + std::to_string(n);
        return false;
    }
    return true;
}

bool runProgram(const std::vector<std::string>& argv, std::string& error) {
    // The pointers borrow the strings in `argv`, and the list must end with a null. args[0] is
    // used as a path as it stands: posix_spawn doesn't search PATH, and no shell means spaces need
    // no quoting.
    std::vector<char*> args;
    for (auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid;
    // posix_spawn returns the error number itself, so the message uses `rc` and not errno.
    int rc = posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ);
    if (rc != 0) {
        error = argv[0] + ": cannot start (" + std::strerror(rc) + ")";
        return false;
    }
    int status = 0;
    // A signal can interrupt the wait while the child is still running, so it is taken up again.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by a signal has no exit code and counts as failed too.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = argv[0] + " failed with status " + std::to_string(status);
        return false;
    }
    return true;
}

}  // namespace ag
