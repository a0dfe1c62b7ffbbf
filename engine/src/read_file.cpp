#include "engine/formats/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace engine {
namespace {

constexpr uint64_t kMiB = 1024 * 1024;

std::string kindOfNode(mode_t mode) {
    if (S_ISDIR(mode)) return "is a folder, not a file";
    if (S_ISFIFO(mode)) return "is a named pipe, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a file";
    if (S_ISSOCK(mode)) return "is a socket, not a file";
    return "is not a regular file";
}

bool checkNode(const std::string& path, const struct stat& st, FileKind kind, std::string& error) {
    if (!S_ISREG(st.st_mode)) {
        error = path + ": " + kindOfNode(st.st_mode);
        return false;
    }
    if (st.st_size < 0 || uint64_t(st.st_size) > maxFileSize(kind)) {
        error = path + ": " + std::to_string(st.st_size) + " bytes is too large for " +
                describeFileKind(kind) + " (at most " + std::to_string(maxFileSize(kind) / kMiB) +
                " MiB)";
        return false;
    }
    return true;
}

}  // namespace

const char* describeFileKind(FileKind kind) {
    switch (kind) {
        case FileKind::Picture:
            return "a picture";
        case FileKind::PropertyList:
            return "a property list";
        case FileKind::Sound:
            return "a sound";
        case FileKind::Settings:
            return "a settings file";
        case FileKind::Recording:
            return "a recording";
        case FileKind::Script:
            return "an input script";
    }
    return "a file";
}

uint64_t maxFileSize(FileKind kind) {
    switch (kind) {
        case FileKind::Picture:
            return 64 * kMiB;  // an 8192 x 8192 sheet compresses far below this
        case FileKind::PropertyList:
            return 16 * kMiB;  // sheets are kilobytes; particle files embed a small picture
        case FileKind::Sound:
            return 64 * kMiB;  // minutes of uncompressed music
        case FileKind::Settings:
            return 4 * kMiB;  // a few kilobytes of keys
        case FileKind::Recording:
            return 1024 * kMiB;  // hours of play, a line a frame
        case FileKind::Script:
            return 256 * kMiB;  // hours of swipes, an event a frame
    }
    return 0;
}

int openRegularFile(const std::string& path, FileKind kind, uint64_t* size, std::string& error) {
    // Look before opening: opening a device can do things, and a pipe blocks until a writer comes.
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        error = path + ": cannot open the file (" + std::strerror(errno) + ")";
        return -1;
    }
    if (!checkNode(path, st, kind, error)) return -1;
    // O_NONBLOCK: the name may have been swapped for a pipe since; it is checked again below.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = path + ": cannot open the file (" + std::strerror(errno) + ")";
        return -1;
    }
    if (fstat(fd, &st) != 0 || !checkNode(path, st, kind, error)) {
        if (error.empty()) error = path + ": cannot read the file (" + std::strerror(errno) + ")";
        close(fd);
        return -1;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (size) *size = uint64_t(st.st_size);
    return fd;
}

bool checkRegularFile(const std::string& path, FileKind kind, std::string& error) {
    const int fd = openRegularFile(path, kind, nullptr, error);
    if (fd < 0) return false;
    close(fd);
    return true;
}

bool readWholeFile(const std::string& path, FileKind kind, std::vector<uint8_t>& out,
                   std::string& error) {
    error.clear();
    uint64_t size = 0;
    const int fd = openRegularFile(path, kind, &size, error);
    if (fd < 0) return false;
    // One read of the size fstat gave, then on to the end: the file may be growing. The limit
    // holds for what is read, not only for what fstat said.
    const uint64_t limit = maxFileSize(kind);
    std::vector<uint8_t> bytes(size_t(size) + 1);
    size_t got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (bytes.size() > limit) break;
            bytes.resize(std::min<uint64_t>(uint64_t(bytes.size()) * 2, limit + 1));
        }
        const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = path + ": cannot read the file (" + std::strerror(errno) + ")";
            close(fd);
            return false;
        }
        if (n == 0) break;
        got += size_t(n);
    }
    close(fd);
    if (got > limit) {
        error = path + ": grew past " + std::to_string(limit / kMiB) + " MiB while being read, " +
                "too large for " + describeFileKind(kind);
        return false;
    }
    bytes.resize(got);
    out = std::move(bytes);
    return true;
}

}  // namespace engine
