// The sprite-sheet loader past the parser: a property list from anywhere read as a sheet and
// checked against a texture of a size taken from the input, then cut into sprite frames. Whatever
// the loader accepts must lie inside the texture it was checked against; anything else is one
// error naming the sheet.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/autorelease_pool.h"
#include "engine/formats/plist.h"
#include "engine/formats/sprite_sheet_data.h"
#include "engine/log.h"
#include "engine/sprite_frame.h"
#include "engine/texture.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogLevel(engine::LogLevel::Error);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    // Four bytes give the texture's real size, 1 to 4096 on a side.
    const int width = 1 + ((data[0] << 8) | data[1]) % 4096;
    const int height = 1 + ((data[2] << 8) | data[3]) % 4096;
    const char* text = reinterpret_cast<const char*>(data + 4);
    engine::PlistValue root;
    std::string error;
    std::vector<std::string> warnings;
    if (!engine::parsePlist(text, size - 4, "sheets/fuzz.plist", root, error, &warnings)) return 0;
    engine::SheetData sheet;
    if (!engine::parseSpriteSheet(root, "sheets/fuzz.plist", sheet, error)) {
        if (error.rfind("sheets/fuzz.plist: ", 0) != 0) __builtin_trap();
        return 0;
    }
    std::string warning;
    const engine::Size real(static_cast<float>(width), static_cast<float>(height));
    if (!engine::checkSheetTexture(sheet, "sheets/fuzz.plist", real, warning, error)) {
        if (error.rfind("sheets/fuzz.plist: frame \"", 0) != 0) __builtin_trap();
        return 0;
    }
    engine::Texture2D* texture = engine::Texture2D::createUnloaded("fuzz.png", width, height);
    for (const engine::SheetFrame& f : sheet.frames) {
        const float w = f.rotated ? f.rect.size.height : f.rect.size.width;
        const float h = f.rotated ? f.rect.size.width : f.rect.size.height;
        if (!(f.rect.origin.x >= -0.01f && f.rect.origin.y >= -0.01f &&
              f.rect.origin.x + w <= real.width + 0.01f &&
              f.rect.origin.y + h <= real.height + 0.01f))
            __builtin_trap();
        engine::SpriteFrame* frame =
            engine::SpriteFrame::create(texture, f.rect, f.rotated, f.offset, f.sourceSize);
        if (!frame) __builtin_trap();
    }
    engine::AutoreleasePool::shared().drain();
    return 0;
}
