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
// - A damaged file is renamed to "<file>.damaged-N" with the smallest N not yet taken, and one
//   warning names the file, the reason and the new name. What could be read is written back at
//   once as a sound file (atomically, like every flush), so it survives a start with no flush.
// - A name that is not a regular file (a folder, a named pipe, a device) is never opened for
//   reading and never written over: the game runs on defaults and its saves are refused.
//
// Two copies of the game on one store: the copy that loads the store holds an advisory lock,
// flock() on "<file>.lock" beside it, until it ends (its process dying ends it too). A second copy
// says so in one line and waits at load until the first has closed, then loads what the first
// saved: two copies never write over each other's progress, and none is lost when the game is
// started twice. Only the lock's holder writes, so temporary files found at load are leftovers of
// a writer that died, and are removed. Where no lock can be had (a read-only folder, a file
// system without locks) the store works unlocked and leaves temporary files alone.
// - A key whose value has the other kind ("eweqq" stored as an integer) is just data: it is kept
//   and written back, and the game's typed reads see their default for it.
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "engine/key_value_store.h"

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
    // missing file is an empty store. Damage is moved aside, reported once and the salvage
    // written back. Leftover temporary files of a write that was cut short are removed.
    void load(std::map<std::string, StoredValue>& into) override;
    // Writes a temporary file in the same folder, syncs it, renames it over the store and syncs
    // the folder. Returns false (and logs the file and the system's reason) when any step fails;
    // the previous file is then untouched.
    bool save(const std::map<std::string, StoredValue>& values) override;
    const char* describe() const override { return path_.c_str(); }

    const std::string& path() const { return path_; }
    // Where the last load put a damaged file; empty when nothing was moved aside.
    const std::string& damagedCopy() const { return damagedCopy_; }

    // The lock file beside the store.
    std::string lockPath() const { return path_ + ".lock"; }
    bool holdsLock() const { return lockFd_ >= 0; }

private:
    bool moveAside(const std::string& reason, size_t salvaged);
    void takeLock();
    void releaseLock();
    void removeLeftovers();
    bool writeFile(const std::map<std::string, StoredValue>& values);

    std::string path_;
    int lockFd_ = -1;
    // The lock file's device and inode, while this backend holds it.
    unsigned long long lockDevice_ = 0, lockInode_ = 0;
    std::string damagedCopy_;
    // Set when the file could not be read, or was damaged and could not be moved aside: saving
    // would destroy it, so saves refuse until it has been dealt with.
    bool protectFile_ = false;
    std::string protectReason_;
};

}  // namespace engine
