#include "engine/host/file_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <limits>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "engine/formats/read_file.h"
#include "engine/log.h"

namespace engine {

namespace {

// The first line must match this whole string. The shorter prefix only helps the error message
// tell another format version from a foreign file.
constexpr const char kHeader[] = "juicestorm-store 1";
constexpr const char kHeaderPrefix[] = "juicestorm-store ";

// The writer and the parser both call this, so they must feed it the same bytes: all the text
// before the end line.
uint32_t crcOf(const char* data, size_t size) {
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes the length as uInt; feed large inputs in pieces.
    while (size > 0) {
        // Pieces of at most 1 GiB fit a uInt; a 3 GiB input takes three rounds, each continuing
        // from the last crc.
        uInt piece = size > (1u << 30) ? (1u << 30) : static_cast<uInt>(size);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(data), piece);
        data += piece;
        size -= piece;
    }
    return static_cast<uint32_t>(crc);
}

// Takes both letter cases and returns -1 for anything else; the end line's parser turns uppercase
// away itself.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Canonical decimal only, so that what is read is exactly what the writer would write.
bool parseInt32(const std::string& text, int32_t* out) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    if (i == text.size()) return false;
    // Refuses "007" and "-0", forms that std::to_string does not produce.
    if (text[i] == '0' && (text.size() - i > 1 || negative)) return false;
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
        // Tested after each digit so that a long number cannot overflow int64_t. The limit is
        // 2147483648, one above the int32 maximum, to let "-2147483648" reach the sign step; the
        // same digits without a minus fail the range check below.
        if (value > static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1) return false;
    }
    if (negative) value = -value;
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        return false;
    *out = static_cast<int32_t>(value);
    return true;
}

// Undoes escapeKey(). A raw control character is an error because the writer escapes them. After a
// failure *out may hold part of a key, so callers must not use it.
bool unescapeKey(const char* begin, const char* end, std::string* out, std::string* why) {
    out->clear();
    for (const char* p = begin; p < end; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c == 0x7F) {
            *why = "control character in the key";
            return false;
        }
        if (c == '%') {
            // Each digit's position is checked against the end before it is read, so a key ending
            // in "%4" is reported as a bad escape.
            int hi = p + 1 < end ? hexDigit(p[1]) : -1;
            int lo = p + 2 < end ? hexDigit(p[2]) : -1;
            if (hi < 0 || lo < 0) {
                *why = "bad %-escape in the key";
                return false;
            }
            out->push_back(static_cast<char>(hi * 16 + lo));
            // Skips the two digits; the loop's own step passes the '%'. "a%0Ab" becomes a,
            // newline, b.
            p += 2;
            continue;
        }
        out->push_back(static_cast<char>(c));
    }
    return true;
}

// Appends to *out. Control characters are escaped so that a newline in a key cannot split its
// line, and '%' so that the result can be reversed: "50%" is written as "50%25". Spaces and bytes
// from 0x80 up go through unchanged.
void escapeKey(const std::string& key, std::string* out) {
    static const char kHex[] = "0123456789ABCDEF";
    for (char ch : key) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F || c == '%') {
            out->push_back('%');
            out->push_back(kHex[c >> 4]);
            out->push_back(kHex[c & 15]);
        } else {
            out->push_back(ch);
        }
    }
}

// One value line: "<kind> <value> <key>". Returns false with the reason for a bad line.
bool parseValueLine(const char* begin, const char* end, std::string* key, StoredValue* value,
                    std::string* why) {
    // The shortest line that passes is "b 1 " with an empty key.
    if (end - begin < 4 || begin[1] != ' ') {
        *why = "not a value line";
        return false;
    }
    const char kind = begin[0];
    if (kind != 'b' && kind != 'i') {
        *why = std::string("unknown value kind '") + kind + "'";
        return false;
    }
    const char* valueBegin = begin + 2;
    // Splits at the first space after the value and leaves the rest to the key, spaces included:
    // "i 42 high score" gives 42 and "high score".
    const char* valueEnd = static_cast<const char*>(memchr(valueBegin, ' ', end - valueBegin));
    if (!valueEnd) {
        *why = "no key after the value";
        return false;
    }
    std::string number(valueBegin, valueEnd);
    int32_t parsed = 0;
    if (!parseInt32(number, &parsed)) {
        *why = "bad number '" + number.substr(0, 24) + "'";
        return false;
    }
    if (kind == 'b' && parsed != 0 && parsed != 1) {
        *why = "boolean value other than 0 or 1";
        return false;
    }
    if (!unescapeKey(valueEnd + 1, end, key, why)) return false;
    // The value is filled in only once the number and the key have both been accepted.
    value->kind = kind == 'b' ? StoredValue::Kind::Bool : StoredValue::Kind::Int;
    value->value = parsed;
    return true;
}

std::string lineRef(int line, const std::string& what) {
    return "line " + std::to_string(line) + ": " + what;
}

std::string errnoText(int err) {
    return std::string(strerror(err));
}

// "a/b" gives "a", "/b" gives "/" and a bare "b" gives ".", so the result is never empty for a
// path without a folder.
std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string baseNameOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// mkdir -p. Returns 0 or the errno of the first step that failed.
int makeFolders(const std::string& folder) {
    if (folder.empty() || folder == "." || folder == "/") return 0;
    struct stat st;
    // Something that exists but is no folder ends the walk with ENOTDIR.
    if (stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    // Parents come first: for "a/b" the calls go down to ".", then "a" is made, then "a/b".
    int err = makeFolders(folderOf(folder));
    if (err != 0) return err;
    // EEXIST counts as success, since another process may create the folder between the stat and
    // this call.
    if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return errno;
    return 0;
}

// write() may take only part of the text, so the loop goes on from where it stopped, and an
// interrupted call is repeated. On false, errno still holds the reason for the caller.
bool writeAll(int fd, const std::string& text) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

StoreParseResult parseStoreText(const char* data, size_t size) {
    // A file whose lines end in "\r\n" (copied through a Windows tool) is the same format: its
    // checksum was taken over the "\n" lines it was written with.
    static const char kCrlfHeader[] = "juicestorm-store 1\r\n";
    if (size >= sizeof kCrlfHeader - 1 && memcmp(data, kCrlfHeader, sizeof kCrlfHeader - 1) == 0) {
        std::string plain;
        plain.reserve(size);
        for (size_t i = 0; i < size; ++i) {
            if (data[i] == '\r' && i + 1 < size && data[i + 1] == '\n') continue;
            plain.push_back(data[i]);
        }
        return parseStoreText(plain.data(), plain.size());
    }
    StoreParseResult result;
    auto damage = [&result](const std::string& why) {
        if (result.error.empty()) result.error = why;
    };

    const char* const start = data;
    const char* const stop = data + size;
    const char* headerEnd = static_cast<const char*>(memchr(start, '\n', size));
    std::string header(start, headerEnd ? headerEnd : stop);
    if (size == 0) {
        result.unreadable = true;
        result.error = "the file is empty";
        return result;
    }
    if (!headerEnd || header != kHeader) {
        result.unreadable = true;
        if (header.compare(0, sizeof(kHeaderPrefix) - 1, kHeaderPrefix) == 0 && headerEnd)
            result.error =
                "unknown format version '" + header.substr(sizeof(kHeaderPrefix) - 1, 16) + "'";
        else
            result.error = "not a settings file (bad first line)";
        return result;
    }

    int lineNumber = 1;
    int valueLines = 0;
    bool sawEnd = false;
    const char* p = headerEnd + 1;
    while (p < stop) {
        ++lineNumber;
        const char* lineEnd = static_cast<const char*>(memchr(p, '\n', stop - p));
        if (!lineEnd) {
            // A cut-off line may hold a cut-off number: never take it.
            damage(lineRef(lineNumber, "truncated (no line end)"));
            break;
        }
        if (lineEnd - p >= 4 && memcmp(p, "end ", 4) == 0) {
            sawEnd = true;
            std::string rest(p + 4, lineEnd);
            size_t space = rest.find(' ');
            int32_t count = -1;
            bool wellFormed = space != std::string::npos && rest.size() - space - 1 == 8 &&
                              parseInt32(rest.substr(0, space), &count) && count >= 0;
            uint32_t stored = 0;
            for (size_t i = space + 1; wellFormed && i < rest.size(); ++i) {
                int d = (rest[i] >= 'A' && rest[i] <= 'F') ? -1 : hexDigit(rest[i]);  // lowercase
                if (d < 0) wellFormed = false;
                stored = stored * 16 + static_cast<uint32_t>(d);
            }
            if (!wellFormed) {
                damage(lineRef(lineNumber, "bad end line"));
            } else if (count != valueLines) {
                damage(lineRef(lineNumber, "end line counts " + std::to_string(count) +
                                               " values but the file has " +
                                               std::to_string(valueLines)));
            } else if (stored != crcOf(start, static_cast<size_t>(p - start))) {
                damage(lineRef(lineNumber, "checksum mismatch"));
            }
            if (lineEnd + 1 != stop) damage(lineRef(lineNumber + 1, "data after the end line"));
            break;
        }
        ++valueLines;
        std::string key;
        StoredValue value;
        std::string why;
        if (!parseValueLine(p, lineEnd, &key, &value, &why)) {
            damage(lineRef(lineNumber, why));
        } else if (!result.values.emplace(key, value).second) {
            damage(lineRef(lineNumber, "key repeated"));
        }
        p = lineEnd + 1;
    }
    if (!sawEnd) damage("truncated (no end line)");
    return result;
}

// The map is sorted by key, so equal maps give identical text. A true "music" and a 7 for "volume"
// become "b 1 music" and "i 7 volume", followed by an end line that counts 2.
std::string formatStoreText(const std::map<std::string, StoredValue>& values) {
    std::string text = kHeader;
    text += '\n';
    for (const auto& entry : values) {
        const bool isBool = entry.second.kind == StoredValue::Kind::Bool;
        text += isBool ? "b " : "i ";
        text += isBool ? (entry.second.value != 0 ? "1" : "0") : std::to_string(entry.second.value);
        text += ' ';
        escapeKey(entry.first, &text);
        text += '\n';
    }
    // Room to spare: a 20-digit count makes 34 characters and the terminator.
    char end[48];
    snprintf(end, sizeof end, "end %zu %08x\n", values.size(), crcOf(text.data(), text.size()));
    text += end;
    return text;
}

namespace {

using FileId = std::pair<unsigned long long, unsigned long long>;

FileId idOf(const struct stat& st) {
    return FileId(static_cast<unsigned long long>(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
}

// flock() locks an open file, not a process: a second backend in this process on the same folder
// would wait for itself for ever. So the folder locks this process holds are shared by its
// backends, and the stores they have open are known by folder and name. Never destroyed, since
// the settings store itself lives until the process ends and releases its lock on the way out.
struct FolderLock {
    int fd = -1;
    int users = 0;
};
std::mutex& registryMutex() {
    static std::mutex* m = new std::mutex;
    return *m;
}
std::map<FileId, FolderLock>& folderLocks() {
    static auto* locks = new std::map<FileId, FolderLock>;
    return *locks;
}
std::set<std::string>& openStores() {
    static auto* stores = new std::set<std::string>;
    return *stores;
}
// A child process made by fork() holds none of its parent's stores: the descriptors it inherited
// would share the parent's locks, so it lets them go (the parent's stay). Called with the mutex
// held, before every use of the registry.
void forgetInheritedLocks() {
    static pid_t owner = getpid();
    if (owner == getpid()) return;
    owner = getpid();
    for (const auto& held : folderLocks())
        close(held.second.fd);
    folderLocks().clear();
    openStores().clear();
}

std::function<int(const char*)>& stepHook() {
    static auto* hook = new std::function<int(const char*)>;
    return *hook;
}
bool (*gWaitCancelled)() = nullptr;

// 0 to go on with a step, or the error a test makes it fail with.
int hooked(const char* step) {
    const std::function<int(const char*)>& hook = stepHook();
    return hook ? hook(step) : 0;
}

// "<path>: why" from the file readers, as "why".
std::string reasonOnly(const std::string& error, const std::string& path) {
    const std::string prefix = path + ": ";
    return error.compare(0, prefix.size(), prefix) == 0 ? error.substr(prefix.size()) : error;
}

// Follows symbolic links from `path` to the file they name (which need not exist yet). A loop
// of links, or a link to something other than a file (a device, a folder), is left as it is:
// reading it then fails with the system's reason, and nothing is written beside what it names.
std::string resolveLinks(const std::string& path) {
    std::string at = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (lstat(at.c_str(), &st) != 0) return at;
        if (!S_ISLNK(st.st_mode)) return S_ISREG(st.st_mode) ? at : path;
        std::vector<char> buffer(4096);
        const ssize_t n = readlink(at.c_str(), buffer.data(), buffer.size());
        if (n <= 0 || static_cast<size_t>(n) >= buffer.size()) return at;
        const std::string to(buffer.data(), static_cast<size_t>(n));
        at = to[0] == '/' ? to : folderOf(at) + "/" + to;
    }
    return path;
}

// The process number a lock holder wrote into the lock file, or "".
std::string lockHolder(const std::string& lockFile) {
    const int fd = open(lockFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return "";
    char holder[24] = {};
    const ssize_t n = pread(fd, holder, sizeof holder - 1, 0);
    close(fd);
    std::string pid;
    for (ssize_t i = 0; i < n && holder[i] >= '0' && holder[i] <= '9'; ++i)
        pid += holder[i];
    return pid;
}

enum class Wait { Locked, Cancelled, Failed };

// Waits for an exclusive flock() on `fd`, looking every 50 ms whether the program wants to stop
// (a signal arriving between two looks is seen at the next).
Wait waitForLock(int fd, int* err) {
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return Wait::Locked;
        if (errno != EWOULDBLOCK && errno != EINTR) {
            *err = errno;
            return Wait::Failed;
        }
        if (gWaitCancelled && gWaitCancelled()) return Wait::Cancelled;
        struct timespec pause {
            0, 50 * 1000 * 1000
        };
        nanosleep(&pause, nullptr);
        if (gWaitCancelled && gWaitCancelled()) return Wait::Cancelled;
    }
}

std::string stepFailed(const char* step, int err) {
    return std::string(step) + " failed: " + errnoText(err);
}

// fsync() of a folder, so that the names made or replaced in it are on disk.
bool syncFolder(const std::string& folder, std::string* failure) {
    int err = hooked("fsync-folder");
    int dirFd = -1;
    if (err == 0) {
        dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd < 0 || (fsync(dirFd) != 0 && errno != EINVAL)) err = errno;
    }
    if (dirFd >= 0) close(dirFd);
    if (err == 0) return true;
    *failure = "folder " + folder + " not synced: " + errnoText(err);
    return false;
}

// A byte-for-byte copy of `from` made as the new name `to` (never replacing one), synced.
// Returns 0 or the error; EEXIST when `to` is taken.
int copyFile(const std::string& from, const std::string& to) {
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (in < 0) return errno;
    const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0) {
        const int err = errno;
        close(in);
        return err;
    }
    int err = 0;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t n = read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) err = errno;
        if (n <= 0) break;
        err = hooked("write");
        if (err == 0 && !writeAll(out, std::string(buffer.data(), static_cast<size_t>(n))))
            err = errno;
        if (err != 0) break;
    }
    if (err == 0) err = hooked("fsync");
    if (err == 0 && fsync(out) != 0) err = errno;
    if (close(out) != 0 && err == 0) err = errno;
    close(in);
    if (err != 0) unlink(to.c_str());
    return err;
}

}  // namespace

void FileKeyValueBackend::setStepHook(std::function<int(const char* step)> hook) {
    stepHook() = std::move(hook);
}

void FileKeyValueBackend::setLockWaitCancel(bool (*cancelled)()) {
    gWaitCancelled = cancelled;
}

FileKeyValueBackend::FileKeyValueBackend(std::string path)
    : path_(std::move(path)), target_(resolveLinks(path_)) {}

FileKeyValueBackend::~FileKeyValueBackend() {
    releaseLock();
}

void FileKeyValueBackend::takeLock() {
    if (holdsLock()) return;
    const std::string folder = folderOf(target_);
    // The folder is made now rather than at the first flush, so that there is a lock to take.
    if (makeFolders(folder) != 0) return;  // the first flush reports it

    // The lock is on the folder the file is written in: a clean-up tool may delete a lock file
    // that looks stray, never the folder of a file it leaves.
    int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st {};
    if (dirFd >= 0 && fstat(dirFd, &st) != 0) {
        close(dirFd);
        dirFd = -1;
    }
    if (dirFd >= 0) {
        const FileId folderId = idOf(st);
        const std::string store = std::to_string(folderId.first) + ":" +
                                  std::to_string(folderId.second) + "/" + baseNameOf(target_);
        std::lock_guard<std::mutex> guard(registryMutex());
        forgetInheritedLocks();
        if (openStores().count(store)) {
            close(dirFd);
            protectFile_ = true;
            protectReason_ = "this process already has it open through another store";
            logError("settings file %s is already open in this process; this copy saves nothing",
                     path_.c_str());
            return;
        }
        auto held = folderLocks().find(folderId);
        if (held != folderLocks().end()) {
            close(dirFd);
            ++held->second.users;
            openStores().insert(store);
            folderId_ = folderId;
            storeKey_ = store;
            lockedFolder_ = true;
            takeLockFile(true);
            return;
        }
        storeKey_ = store;
        folderId_ = folderId;
    }
    if (dirFd >= 0 && flock(dirFd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            sayWaiting();
            int err = 0;
            const Wait waited = waitForLock(dirFd, &err);
            if (waited == Wait::Cancelled) {
                close(dirFd);
                cancelWait();
                return;
            }
            if (waited == Wait::Failed) {
                close(dirFd);
                dirFd = -1;
            }
        } else {
            // A file system without locks on folders: the lock file alone stands in.
            close(dirFd);
            dirFd = -1;
        }
    }
    if (dirFd >= 0) {
        std::lock_guard<std::mutex> guard(registryMutex());
        forgetInheritedLocks();
        folderLocks()[folderId_] = FolderLock{dirFd, 1};
        openStores().insert(storeKey_);
        lockedFolder_ = true;
    }
    takeLockFile(lockedFolder_);
}

void FileKeyValueBackend::sayWaiting() {
    if (saidWaiting_) return;
    saidWaiting_ = true;
    const std::string pid = lockHolder(lockPath());
    logWarning(
        "settings file %s is in use by another running copy of the game%s; waiting for it to "
        "close",
        path_.c_str(), pid.empty() ? "" : (" (process " + pid + ")").c_str());
}

void FileKeyValueBackend::cancelWait() {
    waitCancelled_ = true;
    protectFile_ = true;
    protectReason_ = "the wait for another copy of the game was given up";
}

void FileKeyValueBackend::takeLockFile(bool folderLocked) {
    // The lock file says which process holds the settings, for the message of a copy that waits,
    // and keeps out a copy of an earlier version of the game, which locks only this file.
    const std::string lock = lockPath();
    const int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    bool writable = true;
    int fd = open(lock.c_str(), O_RDWR | O_CREAT | flags, 0644);
    int err = fd < 0 ? errno : 0;
    if (fd < 0 && (err == EACCES || err == EROFS)) {
        writable = false;
        fd = open(lock.c_str(), O_RDONLY | flags);
        // No lock file to read either: the reason is why it could not be made.
        if (fd >= 0) err = 0;
    }
    struct stat st {};
    if (fd >= 0 && fstat(fd, &st) != 0) err = errno;
    if (fd >= 0 && err == 0 && !S_ISREG(st.st_mode)) err = EINVAL;
    if (err != 0) {
        if (fd >= 0) close(fd);
        // With the folder locked, nothing is missing. Otherwise saves fail there as well and say
        // why; only a lock that could exist is worth a word.
        if (!folderLocked && err != EACCES && err != EROFS)
            logWarning(
                "settings file %s: cannot use the lock file %s (%s); another copy of the "
                "game could write the settings at the same time",
                path_.c_str(), lock.c_str(), errnoText(err).c_str());
        return;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        Wait waited = Wait::Failed;
        err = errno;
        if (err == EWOULDBLOCK) {
            sayWaiting();
            waited = waitForLock(fd, &err);
        }
        if (waited == Wait::Cancelled) {
            close(fd);
            cancelWait();
            return;
        }
        if (waited == Wait::Failed) {
            close(fd);
            if (!folderLocked)
                logWarning(
                    "settings file %s: cannot lock %s (%s); another copy of the game could "
                    "write the settings at the same time",
                    path_.c_str(), lock.c_str(), errnoText(err).c_str());
            return;
        }
    }
    if (writable) {
        // Whoever waits next can say which process it waits for.
        const std::string pid = std::to_string(static_cast<long>(getpid())) + "\n";
        if (ftruncate(fd, 0) != 0 || pwrite(fd, pid.data(), pid.size(), 0) < 0) {
            // Only the message of a later copy loses its process number.
        }
    }
    lockFd_ = fd;
}

void FileKeyValueBackend::releaseLock() {
    if (lockFd_ >= 0) {
        close(lockFd_);  // closing the last descriptor of the open file releases the lock
        lockFd_ = -1;
    }
    if (!lockedFolder_) return;
    lockedFolder_ = false;
    std::lock_guard<std::mutex> guard(registryMutex());
    forgetInheritedLocks();
    openStores().erase(storeKey_);
    auto held = folderLocks().find(folderId_);
    if (held != folderLocks().end() && --held->second.users == 0) {
        close(held->second.fd);
        folderLocks().erase(held);
    }
}

void FileKeyValueBackend::removeLeftovers() {
    // Only the lock's holder writes temporary files, and this backend holds the lock: whatever is
    // there was left by a writer that died between creating and renaming its file.
    const std::string folder = folderOf(target_);
    const std::string tempPrefix = baseNameOf(target_) + ".tmp-";
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (strncmp(entry->d_name, tempPrefix.c_str(), tempPrefix.size()) == 0)
                unlink((folder + "/" + entry->d_name).c_str());
        }
        closedir(dir);
    }
}

std::vector<std::string> FileKeyValueBackend::damagedNamesOf(const struct stat& file) const {
    std::vector<std::string> names;
    if (file.st_nlink <= 1) return names;
    const std::string folder = folderOf(target_);
    const std::string prefix = baseNameOf(target_) + ".damaged-";
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (strncmp(entry->d_name, prefix.c_str(), prefix.size()) != 0) continue;
            const std::string name = folder + "/" + entry->d_name;
            struct stat st {};
            if (lstat(name.c_str(), &st) == 0 && idOf(st) == idOf(file)) names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

void FileKeyValueBackend::load(std::map<std::string, StoredValue>& into) {
    into.clear();
    damagedCopy_.clear();
    protectFile_ = false;
    pendingDamage_.clear();
    target_ = resolveLinks(path_);
    takeLock();
    if (protectFile_) return;
    if (holdsLock()) removeLeftovers();

    // Look before opening: a named pipe under the store's name would block the start.
    struct stat st {};
    if (stat(target_.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return;  // first run
        protectFile_ = true;
        protectReason_ = "it could not be read at start (" + errnoText(errno) + ")";
        logWarning("settings file %s could not be read: %s; starting with defaults", path_.c_str(),
                   errnoText(errno).c_str());
        return;
    }
    if (S_ISREG(st.st_mode)) {
        const size_t damagedNames = damagedNamesOf(st).size();
        const unsigned long others = st.st_nlink - 1 - damagedNames;
        if (st.st_nlink > 1 + damagedNames)
            logWarning(
                "settings file %s has %lu other hard link%s; a save writes a new file under its "
                "name, and %s the settings as they are now",
                path_.c_str(), others, others == 1 ? "" : "s",
                others == 1 ? "that one keeps" : "those keep");
    }
    if (S_ISREG(st.st_mode) && uint64_t(st.st_size) > maxFileSize(FileKind::Settings)) {
        salvageAtLoad(
            "far too large to be a settings file (" + std::to_string(st.st_size) + " bytes)", into);
        return;
    }
    std::vector<uint8_t> bytes;
    std::string error;
    if (!readWholeFile(target_, FileKind::Settings, bytes, error)) {
        const std::string why = reasonOnly(error, target_);
        protectFile_ = true;
        protectReason_ = "it could not be read at start (" + why + ")";
        logWarning("settings file %s could not be read: %s; starting with defaults", path_.c_str(),
                   why.c_str());
        return;
    }

    StoreParseResult parsed =
        parseStoreText(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    into = std::move(parsed.values);
    // The salvage lives only in memory until it is written: a start with no flush would lose it.
    if (!parsed.error.empty()) salvageAtLoad(parsed.error, into);
}

void FileKeyValueBackend::salvageAtLoad(const std::string& reason,
                                        const std::map<std::string, StoredValue>& values) {
    pendingDamage_ = reason;
    std::string failure;
    if (salvage(values, &failure)) {
        logWarning(
            "settings file %s is damaged (%s); kept as %s, the %zu values that could be read "
            "saved again and defaults used for the rest",
            path_.c_str(), reason.c_str(), damagedCopy_.c_str(), values.size());
        return;
    }
    logWarning(
        "settings file %s is damaged (%s); the %zu values that could be read are kept in "
        "memory but could not be saved (%s), so the file is left as it is and the next save "
        "tries again",
        path_.c_str(), reason.c_str(), values.size(), failure.c_str());
}

bool FileKeyValueBackend::salvage(const std::map<std::string, StoredValue>& values,
                                  std::string* failure) {
    // At every moment a file with at least the salvaged values stands under the store's name:
    // the damaged file itself (a start reads the same values from it again) until the new file,
    // written and synced, replaces it, after the damaged file got its second name.
    std::string temp;
    if (!writeTemp(values, &temp, failure)) return false;
    std::string copy;
    struct stat st {};
    if (lstat(target_.c_str(), &st) == 0) {
        // A start cut short after naming the damaged copy has already kept it.
        const std::vector<std::string> names = damagedNamesOf(st);
        if (!names.empty()) copy = names.front();
    }
    if (copy.empty() && !keepAside(&copy, failure)) {
        unlink(temp.c_str());
        return false;
    }
    if (!syncFolder(folderOf(target_), failure) || !renameInto(temp, failure)) {
        unlink(temp.c_str());
        return false;
    }
    damagedCopy_ = copy;
    pendingDamage_.clear();
    // Written and in place; only its durability through a power cut is in doubt.
    std::string unsynced;
    if (!syncFolder(folderOf(target_), &unsynced))
        logWarning("settings file %s written but %s", path_.c_str(), unsynced.c_str());
    return true;
}

bool FileKeyValueBackend::keepAside(std::string* copy, std::string* failure) {
    // link() never replaces an existing name, so an earlier damaged copy is never lost.
    for (int n = 1; n < 10000; ++n) {
        const std::string candidate = target_ + ".damaged-" + std::to_string(n);
        int err = hooked("link");
        if (err == 0 && link(target_.c_str(), candidate.c_str()) != 0) err = errno;
        // Some file systems have no hard links: the copy is then made byte for byte.
        if (err == EPERM || err == ENOTSUP || err == EXDEV || err == EMLINK)
            err = copyFile(target_, candidate);
        if (err == EEXIST) continue;
        if (err != 0) {
            *failure = "the damaged file could not be kept as " + candidate + ": " + errnoText(err);
            return false;
        }
        *copy = candidate;
        return true;
    }
    *failure = "no free name for the damaged file beside it";
    return false;
}

bool FileKeyValueBackend::save(const std::map<std::string, StoredValue>& values) {
    if (protectFile_) {
        logError("settings file %s not written: %s", path_.c_str(), protectReason_.c_str());
        return false;
    }
    if (!pendingDamage_.empty()) {
        std::string failure;
        if (!salvage(values, &failure)) {
            logError("settings file %s not written: %s; the damaged file is left as it is",
                     path_.c_str(), failure.c_str());
            return false;
        }
        logWarning("settings file %s saved; the damaged file it replaced is kept as %s",
                   path_.c_str(), damagedCopy_.c_str());
        return true;
    }
    return writeFile(values);
}

bool FileKeyValueBackend::writeTemp(const std::map<std::string, StoredValue>& values,
                                    std::string* temp, std::string* failure) {
    const std::string folder = folderOf(target_);
    const int folderErr = makeFolders(folder);
    if (folderErr != 0) {
        *failure = "cannot create folder " + folder + ": " + errnoText(folderErr);
        return false;
    }
    const std::string text = formatStoreText(values);
    *temp = target_ + ".tmp-XXXXXX";
    const int fd = mkstemp(&(*temp)[0]);
    if (fd < 0) {
        *failure = "cannot create a temporary file: " + errnoText(errno);
        return false;
    }
    const char* step = "write";
    int err = hooked(step);
    if (err == 0 && !writeAll(fd, text)) err = errno;
    if (err == 0) {
        step = "fsync";
        err = hooked(step);
        if (err == 0 && fsync(fd) != 0) err = errno;
    }
    if (close(fd) != 0 && err == 0) {
        step = "close";
        err = errno;
    }
    if (err != 0) {
        unlink(temp->c_str());
        *failure = stepFailed(step, err);
        return false;
    }
    return true;
}

bool FileKeyValueBackend::renameInto(const std::string& temp, std::string* failure) {
    int err = hooked("rename");
    if (err == 0 && rename(temp.c_str(), target_.c_str()) != 0) err = errno;
    if (err == 0) return true;
    *failure = stepFailed("rename", err);
    return false;
}

bool FileKeyValueBackend::writeFile(const std::map<std::string, StoredValue>& values) {
    // Through a symbolic link the file is replaced where the link points, and the link stays.
    std::string temp, failure;
    if (!writeTemp(values, &temp, &failure)) {
        logError("settings file %s not written: %s", path_.c_str(), failure.c_str());
        return false;
    }
    if (!renameInto(temp, &failure)) {
        unlink(temp.c_str());
        logError("settings file %s not written: %s", path_.c_str(), failure.c_str());
        return false;
    }
    // The rename is only durable once the folder entry is on disk too.
    if (!syncFolder(folderOf(target_), &failure)) {
        logError("settings file %s written but %s", path_.c_str(), failure.c_str());
        return false;
    }
    return true;
}

}  // namespace engine
