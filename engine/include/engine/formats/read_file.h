// Reading the game's files from disk: only regular files are read, each kind of file has a size
// past which it cannot be one of its kind, and nothing blocks on open (a named pipe or a device
// under an asset's name is refused before it is read). Every refusal names the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

enum class FileKind { Picture, PropertyList, Sound, Settings, Recording, Script };

// "a picture", "a property list", ...: for messages.
const char* describeFileKind(FileKind kind);
// The largest file of a kind that is read.
uint64_t maxFileSize(FileKind kind);

// Opens `path` read-only when it is a regular file within its kind's size limit. Returns the
// descriptor (close-on-exec) and its size, or -1 with "<path>: <what is wrong>" in `error`.
int openRegularFile(const std::string& path, FileKind kind, uint64_t* size, std::string& error);
// The same check without keeping the file open (for files another library reads).
bool checkRegularFile(const std::string& path, FileKind kind, std::string& error);
// A whole file into memory; false with "<path>: <what is wrong>" in `error`.
bool readWholeFile(const std::string& path, FileKind kind, std::vector<uint8_t>& out,
                   std::string& error);

}  // namespace engine
