// Property lists from anywhere: the parser and both readers built on it must give a result or one
// clear error, never a crash, a hang or a read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/formats/plist.h"
#include "engine/formats/sprite_sheet_data.h"
#include "engine/particle_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::PlistValue root;
    std::string error;
    const char* text = reinterpret_cast<const char*>(data);
    if (!engine::parsePlist(text, size, "fuzz.plist", root, error)) {
        // Every refusal names the file and a line.
        if (error.rfind("fuzz.plist:", 0) != 0) __builtin_trap();
        return 0;
    }
    engine::SheetData sheet;
    if (!engine::parseSpriteSheet(root, "sheets/fuzz.plist", sheet, error) && error.empty()) {
        __builtin_trap();
    }
    engine::ParticleConfig config;
    if (engine::parseParticleConfig(root, "fx/fuzz.plist", config, error)) {
        const engine::Image& image = config.embeddedImage;
        if (config.hasEmbeddedImage &&
            image.rgba.size() != size_t(image.width) * size_t(image.height) * 4) {
            __builtin_trap();
        }
    } else if (error.empty()) {
        __builtin_trap();
    }
    return 0;
}
