// The settings store kept in one small text file on disk. Every flush replaces the whole file
// atomically, so a crash or power cut during a write leaves the old or the new contents, never a
// mix; a damaged file is moved aside (never overwritten) and the game starts with defaults for
// whatever could not be read.
//
// File format, version 1 (UTF-8 text, every line ends in "\n", nothing after the last line):
//
//   juicestorm-store 1
//   b 1 eweqq                 one line per value: kind, value, key
//   i 7 fdsafwefa1
//   i -12 some key with spaces
//   end 3 49e1cefd            number of value lines, CRC-32 (8 lowercase hex digits)
//
// - kind is "b" (boolean, value 0 or 1) or "i" (32-bit signed integer in canonical decimal: an
//   optional "-", no "+", no leading zeros, no "-0").
// - The key is the rest of the line after the second space. Bytes below 0x20, 0x7F and "%" are
//   written as "%" and two uppercase hex digits; everything else is written as it is.
// - The CRC-32 (the zlib/PNG polynomial) covers every byte before the "end" line.
// - Keys are unique; the writer sorts them by their bytes (the reader does not require it).
//
// What counts as damage, and what is kept of a damaged file:
// - No header, or a version this game does not know: the file is not ours to read; nothing is
//   taken from it.
// - Otherwise every well-formed value line is kept (the first one wins for a repeated key) and
//   every bad line, a missing or wrong "end" line, a count or checksum mismatch, or bytes after
//   the "end" line make the file damaged. A truncated file keeps its complete lines; the line
//   that was cut is dropped, since its number may be cut too.
// - A file over 4 MiB is not a settings file: it is moved aside unread.
// - A damaged file is kept under "<file>.damaged-N" with the smallest N not yet taken (a hard
//   link, or a byte-for-byte copy where the file system has none), and one warning names the
//   file, the reason and the new name. What could be read is written back at once as a sound file
//   so that it survives a start with no flush: written and synced to a temporary file first, then
//   the damaged file given its second name, then the temporary file renamed over the store and
//   the folder synced. At every moment the store's name holds the damaged file (which gives the
//   same values again) or the salvage. When the salvage cannot be written (a full disk), the
//   damaged file stays where it is, the warning says so, the game goes on with what it read, and
//   every save tries the whole sequence again.
// - A name that is not a regular file (a folder, a named pipe, a device) is never opened for
//   reading and never written over: the game runs on defaults and its saves are refused.
// - A symbolic link is written through: the file it points to is replaced beside itself (the
//   temporary file, the damaged copy and the lock on its folder are there) and the link stays.
//   A file with other hard links gets one warning at load: a save replaces it with a new file,
//   and the other names keep what they held.
//
// Two copies of the game on one store: the copy that loads the store holds an advisory lock,
// flock() on the folder the file is written in, until it ends (its process dying ends it too).
// A lock file "<file>.lock" beside the store is also locked and holds the holder's process
// number; it is not what keeps copies apart, so a clean-up tool deleting it changes nothing. A
// second copy says in one line that it waits for another running copy and waits at load until
// the first has closed, then loads what the first saved: two copies never write over each
// other's progress, and none is lost when the game is started twice. A program can give the wait
// up (setLockWaitCancel, for Ctrl-C): that copy then saves nothing. Only the lock's holder
// writes, so temporary files found at load are leftovers of a writer that died, and are removed.
// Where no lock can be had (a file system without locks) the store works unlocked and leaves
// temporary files alone.
// - A key whose value has the other kind ("eweqq" stored as an integer) is just data: it is kept
//   and written back, and the game's typed reads see their default for it.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/key_value_store.h"

struct stat;

namespace engine {

struct StoreParseResult {
    // Values that could be read (all of them when the file is sound).
    std::map<std::string, StoredValue> values;
    // Empty when the file is sound; otherwise what is wrong, with the line number where it helps.
    std::string error;
    // True when the text is not a store file of a version we know, so nothing was taken from it.
    bool unreadable = false;
};

// Parses store text from memory. Never fails hard: damage is reported in the result.
StoreParseResult parseStoreText(const char* data, size_t size);
// The file contents for a set of values (format above).
std::string formatStoreText(const std::map<std::string, StoredValue>& values);

class FileKeyValueBackend : public KeyValueBackend {
public:
    // `path` is the store file; its folder is created on the first flush when missing.
    explicit FileKeyValueBackend(std::string path);
    ~FileKeyValueBackend() override;
    FileKeyValueBackend(const FileKeyValueBackend&) = delete;
    FileKeyValueBackend& operator=(const FileKeyValueBackend&) = delete;

    // Takes the lock (waiting for another copy of the game to close), then reads the file; a
    // missing file is an empty store. Damage is kept aside, reported once and the salvage
    // written back. Leftover temporary files of a write that was cut short are removed.
    void load(std::map<std::string, StoredValue>& into) override;
    // Writes a temporary file in the same folder, syncs it, renames it over the store and syncs
    // the folder. Returns false (and logs the file and the system's reason) when any step fails;
    // the previous file is then untouched. After a damaged file whose salvage could not be
    // written, the save writes these values the same way the salvage would have been.
    bool save(const std::map<std::string, StoredValue>& values) override;
    const char* describe() const override { return path_.c_str(); }

    const std::string& path() const { return path_; }
    // The file the store is written to: the path with its symbolic links followed.
    const std::string& target() const { return target_; }
    // Where the last load put a damaged file; empty when nothing was moved aside.
    const std::string& damagedCopy() const { return damagedCopy_; }

    // The lock file beside the store.
    std::string lockPath() const { return path_ + ".lock"; }
    bool holdsLock() const { return lockedFolder_ || lockFd_ >= 0; }
    // True when the last load gave up waiting for another copy (setLockWaitCancel).
    bool waitCancelled() const { return waitCancelled_; }

    // While a load waits for another copy's lock, `cancelled` is asked every 50 ms; when it
    // returns true the wait ends, the load takes nothing and saves are refused. Process-wide.
    static void setLockWaitCancel(bool (*cancelled)());
    // For tests: called before every step of a write that the disk must see ("write", "fsync",
    // "link", "rename", "fsync-folder"). It returns 0 to go on, or an error number the step then
    // fails with; it may end the process there. Empty to remove. Process-wide.
    static void setStepHook(std::function<int(const char* step)> hook);

private:
    void takeLock();
    void takeLockFile(bool folderLocked);
    void sayWaiting();
    void cancelWait();
    void releaseLock();
    void removeLeftovers();
    std::vector<std::string> damagedNamesOf(const struct stat& file) const;
    void salvageAtLoad(const std::string& reason, const std::map<std::string, StoredValue>& values);
    bool salvage(const std::map<std::string, StoredValue>& values, std::string* failure);
    bool keepAside(std::string* copy, std::string* failure);
    bool writeTemp(const std::map<std::string, StoredValue>& values, std::string* temp,
                   std::string* failure);
    bool renameInto(const std::string& temp, std::string* failure);
    bool writeFile(const std::map<std::string, StoredValue>& values);

    std::string path_;
    std::string target_;
    int lockFd_ = -1;
    // The folder lock this backend shares with the others of the process on the same folder.
    bool lockedFolder_ = false;
    std::pair<unsigned long long, unsigned long long> folderId_{0, 0};
    std::string storeKey_;
    bool saidWaiting_ = false;
    bool waitCancelled_ = false;
    std::string damagedCopy_;
    // Why the file read at load was damaged, while its salvage is not yet written.
    std::string pendingDamage_;
    // Set when the file could not be read, or was damaged and could not be moved aside: saving
    // would destroy it, so saves refuse until it has been dealt with.
    bool protectFile_ = false;
    std::string protectReason_;
};

}  // namespace engine
