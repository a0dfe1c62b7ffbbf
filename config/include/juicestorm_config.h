// The values the game is built with, taken from the files in config/ by the build: the texture
// key the sheets are enciphered with, the identifier table handed to the host, and the store
// packages of the promoted games. No key or identifier is written anywhere else in the code.
#pragma once

#include <cstdint>

namespace jsconfig {

// Part 0 to 3 of the 128-bit texture key (config/texture_key.cfg); 0 for any other index.
uint32_t textureKeyPart(int index);

// The host identifier table (config/host_ids.cfg).
enum class HostIdKind {
    Enciphered,  // Base64 text deciphered with `key` before it is handed over
    Plain,       // handed over as it is
};

struct HostIdValue {
    HostIdKind kind;
    char key;  // the one-character key of an enciphered value; 0 for plain values
    const char* text;
};

struct HostIdEntry {
    int32_t id;
    bool byStore;        // true when the Amazon store has a value of its own
    HostIdValue amazon;  // used when the store identifier is "amazon"
    HostIdValue other;   // used otherwise (equal to `amazon` when byStore is false)
};

int hostIdCount();
const HostIdEntry* hostIdAt(int index);
// Null when the table does not list `id`.
const HostIdEntry* findHostId(int32_t id);

// Store package identifiers of the promoted games (config/promoted_games.cfg), entries 1 to 10;
// null for any other n.
constexpr int kPromotedGameCount = 10;
const char* promotedPackageId(int n);

}  // namespace jsconfig
