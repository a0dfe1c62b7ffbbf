/*
 * Keeps a map of bool and int32 settings in a text file made of a header line, one line per value
 * and an end line with a count and a CRC. load() takes a lock file, parses the store and, if the
 * text is damaged, moves it aside and writes back what was salvaged. save() replaces the file by
 * renaming a finished temporary one over it. protectFile_ ties the two together: when load() could
 * neither read the file nor move it aside, later saves are refused and the file stays as it is. So
 * load() has to come before save().
 */
#include "engine/file_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "engine/log.h"
#include "engine/read_file.h"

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

// Salvages what it can. A bad first line sets unreadable and yields no values; damage further down
// sets error but keeps the lines that parsed, so callers must look at error even when values came
// back.
StoreParseResult parseStoreText(const char* data, size_t size) {
    StoreParseResult result;
    // Only the first damage is kept, because later ones often follow from it: a cut-off last line
    // also means that the end line is missing.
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
        // Cannot be mistaken for a value line, whose second character is a space.
        if (lineEnd - p >= 4 && memcmp(p, "end ", 4) == 0) {
            sawEnd = true;
            std::string rest(p + 4, lineEnd);
            size_t space = rest.find(' ');
            int32_t count = -1;
            // Wants a non-negative count, one space and exactly eight characters, as in "end 2
            // 0123abcd".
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
                // The CRC covers the header and all value lines up to this one. Values already
                // read stay in the result despite a mismatch.
                damage(lineRef(lineNumber, "checksum mismatch"));
            }
            // Even a single byte after the end line's newline counts as damage.
            if (lineEnd + 1 != stop) damage(lineRef(lineNumber + 1, "data after the end line"));
            break;
        }
        // Counted before parsing, so one bad line still agrees with the end line's count and the
        // error names the bad line instead.
        ++valueLines;
        std::string key;
        StoredValue value;
        std::string why;
        if (!parseValueLine(p, lineEnd, &key, &value, &why)) {
            damage(lineRef(lineNumber, why));
        } else if (!result.values.emplace(key, value).second) {
            // emplace() leaves the first value in place; the repeated one is dropped.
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

FileKeyValueBackend::FileKeyValueBackend(std::string path) : path_(std::move(path)) {}

FileKeyValueBackend::~FileKeyValueBackend() {
    releaseLock();
}

namespace {

// Lock files this process holds. flock() locks an open file, not a process: a second backend in
// the same process on the same store would wait for itself for ever. Never destroyed, since the
// settings store itself lives until the process ends and releases its lock on the way out.
std::mutex& heldLocksMutex() {
    static std::mutex* m = new std::mutex;
    return *m;
}
std::set<std::pair<unsigned long long, unsigned long long>>& heldLocks() {
    static auto* held = new std::set<std::pair<unsigned long long, unsigned long long>>;
    return *held;
}

// "<path>: why" from the file readers, as "why".
std::string reasonOnly(const std::string& error, const std::string& path) {
    const std::string prefix = path + ": ";
    return error.compare(0, prefix.size(), prefix) == 0 ? error.substr(prefix.size()) : error;
}

}  // namespace

// Ends in one of three ways: the lock is held; protectFile_ is set because this process already
// has the store open; or neither, after a failure, and saving goes on without a lock. It can block
// for as long as another process holds the lock.
void FileKeyValueBackend::takeLock() {
    // A repeated load() keeps the lock it has.
    if (lockFd_ >= 0) return;
    // The folder is made now rather than at the first flush, so that there is a lock to take.
    if (makeFolders(folderOf(path_)) != 0) return;  // the first flush reports it
    const std::string lock = lockPath();
    // O_CLOEXEC matters for the lock itself: a program started from here would otherwise inherit
    // the descriptor and keep the lock after this process has closed it. O_NOFOLLOW refuses a
    // symbolic link, and O_NONBLOCK keeps the read-only open from waiting on a named pipe.
    const int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    bool writable = true;
    int fd = open(lock.c_str(), O_RDWR | O_CREAT | flags, 0644);
    if (fd < 0 && (errno == EACCES || errno == EROFS)) {
        writable = false;
        // flock() works on a read-only descriptor too; only the process number cannot be written
        // then.
        fd = open(lock.c_str(), O_RDONLY | flags);
    }
    struct stat st {};
    int err = fd < 0 ? errno : 0;
    if (fd >= 0 && fstat(fd, &st) != 0) err = errno;
    if (fd >= 0 && err == 0 && !S_ISREG(st.st_mode)) err = EINVAL;
    if (err != 0) {
        if (fd >= 0) close(fd);
        // Saves will fail there as well and say why; only a lock that could exist is worth a word.
        if (err != EACCES && err != EROFS)
            logWarning(
                "settings file %s: cannot use the lock file %s (%s); another copy of the "
                "game could write the settings at the same time",
                path_.c_str(), lock.c_str(), errnoText(err).c_str());
        return;
    }
    // Device and inode identify the lock file itself, so two spellings of one path are recognised
    // as the same store.
    const auto key = std::make_pair(static_cast<unsigned long long>(st.st_dev),
                                    static_cast<unsigned long long>(st.st_ino));
    {
        std::lock_guard<std::mutex> guard(heldLocksMutex());
        // Has to be asked before flock(), which would otherwise wait on this very process.
        if (heldLocks().count(key)) {
            close(fd);
            protectFile_ = true;
            protectReason_ = "this process already has it open through another store";
            logError("settings file %s is already open in this process; this copy saves nothing",
                     path_.c_str());
            return;
        }
    }
    // Tried without waiting first, so that the warning is logged before the game stops in the
    // blocking call below.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK) {
            const std::string why = errnoText(errno);
            close(fd);
            logWarning(
                "settings file %s: cannot lock %s (%s); another copy of the game could "
                "write the settings at the same time",
                path_.c_str(), lock.c_str(), why.c_str());
            return;
        }
        char holder[24] = {};
        // Only for the message. One byte is left as terminator, and a failed or empty read just
        // leaves the process number out.
        const ssize_t n = pread(fd, holder, sizeof holder - 1, 0);
        std::string pid(holder, n > 0 ? static_cast<size_t>(n) : 0);
        while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' '))
            pid.pop_back();
        logWarning(
            "settings file %s is in use by another copy of the game%s; waiting for it "
            "to close",
            path_.c_str(), pid.empty() ? "" : (" (process " + pid + ")").c_str());
        int rc;
        // A signal can interrupt the wait, which is then started again.
        while ((rc = flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (rc != 0) {
            const std::string why = errnoText(errno);
            close(fd);
            logWarning("settings file %s: cannot lock %s (%s)", path_.c_str(), lock.c_str(),
                       why.c_str());
            return;
        }
    }
    if (writable) {
        // Whoever waits next can say which process it waits for.
        const std::string pid = std::to_string(static_cast<long>(getpid())) + "\n";
        // Truncated first, or a shorter number would leave digits of the longer one behind: "99"
        // written over "12345" would read as "99", then "45" on a second line.
        if (ftruncate(fd, 0) != 0 || pwrite(fd, pid.data(), pid.size(), 0) < 0) {
            // Only the message of a later copy loses its process number.
        }
    }
    // Set only now that the lock is held. releaseLock() relies on the descriptor to know there is
    // something to release, and on the device and inode to find the entry in heldLocks().
    lockFd_ = fd;
    lockDevice_ = key.first;
    lockInode_ = key.second;
    std::lock_guard<std::mutex> guard(heldLocksMutex());
    heldLocks().insert(key);
}

// Does nothing when no lock is held, so it may be called again.
void FileKeyValueBackend::releaseLock() {
    if (lockFd_ < 0) return;
    {
        std::lock_guard<std::mutex> guard(heldLocksMutex());
        heldLocks().erase(std::make_pair(lockDevice_, lockInode_));
    }
    close(lockFd_);  // closing the last descriptor of the open file releases the lock
    lockFd_ = -1;
}

void FileKeyValueBackend::removeLeftovers() {
    // Only the lock's holder writes temporary files, and this backend holds the lock: whatever is
    // there was left by a writer that died between creating and renaming its file.
    const std::string folder = folderOf(path_);
    // Has to match the name that writeFile() hands to mkstemp().
    const std::string tempPrefix = baseNameOf(path_) + ".tmp-";
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (strncmp(entry->d_name, tempPrefix.c_str(), tempPrefix.size()) == 0)
                unlink((folder + "/" + entry->d_name).c_str());
        }
        closedir(dir);
    }
}

// Reports nothing to the caller directly: the map comes back empty or partly filled, and
// protectFile_ decides whether save() may write later.
void FileKeyValueBackend::load(std::map<std::string, StoredValue>& into) {
    into.clear();
    damagedCopy_.clear();
    protectFile_ = false;
    takeLock();
    // Another store in this process owns the file, so it is not even read here.
    if (protectFile_) return;
    if (holdsLock()) removeLeftovers();

    // Look before opening: a named pipe under the store's name would block the start.
    struct stat st {};
    if (stat(path_.c_str(), &st) != 0) {
        // The flag stays clear, so the first save creates the file.
        if (errno == ENOENT || errno == ENOTDIR) return;  // first run
        protectFile_ = true;
        protectReason_ = "it could not be read at start (" + errnoText(errno) + ")";
        logWarning("settings file %s could not be read: %s; starting with defaults", path_.c_str(),
                   errnoText(errno).c_str());
        return;
    }
    // Judged by the size on disk, before any of it is read into memory. The file is set aside and
    // an empty store is written in its place.
    if (S_ISREG(st.st_mode) && uint64_t(st.st_size) > maxFileSize(FileKind::Settings)) {
        if (moveAside(
                "far too large to be a settings file (" + std::to_string(st.st_size) + " bytes)",
                0))
            writeFile(into);
        return;
    }
    std::vector<uint8_t> bytes;
    std::string error;
    if (!readWholeFile(path_, FileKind::Settings, bytes, error)) {
        const std::string why = reasonOnly(error, path_);
        // A read error says nothing about the contents, which may be intact. So the file is
        // neither moved nor overwritten, unlike one that was read and found damaged.
        protectFile_ = true;
        protectReason_ = "it could not be read at start (" + why + ")";
        logWarning("settings file %s could not be read: %s; starting with defaults", path_.c_str(),
                   why.c_str());
        return;
    }

    StoreParseResult parsed =
        parseStoreText(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Only the map is moved out; parsed.error is still needed below.
    into = std::move(parsed.values);
    // The salvage lives only in memory until it is written: a start with no flush would lose it.
    if (!parsed.error.empty() && moveAside(parsed.error, into.size())) writeFile(into);
}

// Gives the file the first free name of the form "<path>.damaged-1", "-2" and so on. True means
// that path_ is free for a new file; false means that the damaged one is still there and saves are
// blocked.
bool FileKeyValueBackend::moveAside(const std::string& reason, size_t salvaged) {
    // link() never replaces an existing name, so an earlier damaged copy is never lost.
    for (int n = 1; n < 10000; ++n) {
        std::string candidate = path_ + ".damaged-" + std::to_string(n);
        if (link(path_.c_str(), candidate.c_str()) == 0) {
            // Until this call both names refer to the same file, so a crash in between loses
            // nothing.
            unlink(path_.c_str());
            damagedCopy_ = candidate;
            break;
        }
        if (errno == EEXIST) continue;
        // Some file systems have no hard links: fall back to a checked rename.
        struct stat st;
        // rename() would replace an existing file, so the name must first be shown to be unused.
        // lstat() also notices a dangling symbolic link, which stat() would report as missing.
        if ((errno == EPERM || errno == ENOTSUP || errno == EXDEV) &&
            lstat(candidate.c_str(), &st) != 0 && errno == ENOENT &&
            rename(path_.c_str(), candidate.c_str()) == 0) {
            damagedCopy_ = candidate;
        }
        break;
    }
    if (!damagedCopy_.empty()) {
        logWarning(
            "settings file %s is damaged (%s); kept as %s, the %zu values that could be read "
            "saved again and defaults used for the rest",
            path_.c_str(), reason.c_str(), damagedCopy_.c_str(), salvaged);
        protectFile_ = false;
        return true;
    }
    const std::string why = errnoText(errno);
    logWarning(
        "settings file %s is damaged (%s) and could not be moved aside (%s); defaults "
        "used for what could not be read, and the file is left as it is",
        path_.c_str(), reason.c_str(), why.c_str());
    protectFile_ = true;
    protectReason_ = "it is damaged and could not be moved aside";
    return false;
}

// The protectFile_ test sits here and not in writeFile(), which load() calls directly once
// moveAside() has succeeded.
bool FileKeyValueBackend::save(const std::map<std::string, StoredValue>& values) {
    if (protectFile_) {
        logError("settings file %s not written: %s", path_.c_str(), protectReason_.c_str());
        return false;
    }
    return writeFile(values);
}

// Writes, syncs and closes a temporary file before renaming it, so path_ holds either the old text
// or the complete new one. Without the fsync before the rename, a power cut could leave the new
// name on a file whose data never reached the disk.
bool FileKeyValueBackend::writeFile(const std::map<std::string, StoredValue>& values) {
    const std::string folder = folderOf(path_);
    int err = makeFolders(folder);
    if (err != 0) {
        logError("settings file %s not written: cannot create folder %s: %s", path_.c_str(),
                 folder.c_str(), errnoText(err).c_str());
        return false;
    }

    const std::string text = formatStoreText(values);
    // Placed beside the target because rename() cannot cross file systems. mkstemp() replaces the
    // X's in the string, so temp then holds the real name.
    std::string temp = path_ + ".tmp-XXXXXX";
    int fd = mkstemp(&temp[0]);
    if (fd < 0) {
        logError("settings file %s not written: cannot create a temporary file: %s", path_.c_str(),
                 errnoText(errno).c_str());
        return false;
    }
    const char* step = nullptr;
    if (!writeAll(fd, text))
        step = "write";
    else if (fsync(fd) != 0)
        step = "fsync";
    // Copied before close() can change errno; it has meaning only if step is set.
    int stepErr = errno;
    // The descriptor is closed even after a failed write, but the earlier error is the one
    // reported.
    if (close(fd) != 0 && !step) {
        step = "close";
        stepErr = errno;
    }
    if (!step && rename(temp.c_str(), path_.c_str()) != 0) {
        step = "rename";
        stepErr = errno;
    }
    if (step) {
        // A failed save removes its own temporary file and leaves the old settings in place.
        unlink(temp.c_str());
        logError("settings file %s not written: %s failed: %s", path_.c_str(), step,
                 errnoText(stepErr).c_str());
        return false;
    }
    // The rename is only durable once the folder entry is on disk too.
    int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // EINVAL is tolerated, as some file systems cannot sync a folder.
    if (dirFd < 0 || (fsync(dirFd) != 0 && errno != EINVAL)) {
        int dirErr = errno;
        if (dirFd >= 0) close(dirFd);
        logError("settings file %s written but folder %s not synced: %s", path_.c_str(),
                 folder.c_str(), errnoText(dirErr).c_str());
        // False here does not mean that the old contents remain: the new ones are already under
        // path_, only not yet certain to survive a power cut.
        return false;
    }
    close(dirFd);
    return true;
}

}  // namespace engine
