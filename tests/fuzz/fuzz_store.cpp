// libFuzzer target for the settings file parser: any bytes must parse without a crash, whatever
// is salvaged must survive being written and read again unchanged, and a sound file must read
// back exactly as written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/host/file_store.h"

namespace {

bool same(const std::map<std::string, engine::StoredValue>& a,
          const std::map<std::string, engine::StoredValue>& b) {
    if (a.size() != b.size()) return false;
    for (const auto& e : a) {
        auto it = b.find(e.first);
        if (it == b.end() || it->second.kind != e.second.kind || it->second.value != e.second.value)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const engine::StoreParseResult parsed =
        engine::parseStoreText(reinterpret_cast<const char*>(data), size);
    if (parsed.unreadable && !parsed.values.empty()) abort();  // nothing is taken from such files
    if (parsed.unreadable && parsed.error.empty()) abort();

    const std::string text = engine::formatStoreText(parsed.values);
    const engine::StoreParseResult again = engine::parseStoreText(text.data(), text.size());
    if (!again.error.empty() || !same(again.values, parsed.values)) abort();
    if (engine::formatStoreText(again.values) != text) abort();
    return 0;
}
