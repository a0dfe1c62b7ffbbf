// Writes one of the game's sprite sheets (its enciphered container, or any picture the game reads)
// as a plain 8-bit RGBA PNG with straight alpha: the file an SFML game would ship, for the
// cold-start comparison (bench/cold_start.sh), which times the SFML program loading it. Every row
// is filtered by its difference from the row above and deflated at zlib's level 6, as the
// container itself is packed, so both sides inflate about the same amount.
// usage: sheet_to_png SHEET OUT.png
#include <png.h>

#include <cstdio>
#include <string>

#include "engine/formats/image.h"
#include "services/GameAssets.h"

namespace {

bool writeRowFiltered(const engine::Image& image, const char* path) {
    FILE* out = std::fopen(path, "wb");
    if (!out) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    if (info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, out);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
        png_set_compression_level(png, 6);
        png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                     static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGBA,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
        png_write_info(png, info);
        const size_t stride = static_cast<size_t>(image.width) * 4;
        for (int y = 0; y < image.height; ++y)
            png_write_row(png, image.rgba.data() + static_cast<size_t>(y) * stride);
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(&png, &info);
    return std::fclose(out) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: sheet_to_png SHEET OUT.png\n");
        return 2;
    }
    setGameTextureKey();
    engine::Image image;
    std::string error;
    if (!engine::loadImageFile(argv[1], image, error)) {
        std::fprintf(stderr, "sheet_to_png: %s\n", error.c_str());
        return 1;
    }
    engine::unpremultiplyAlpha(image);
    if (!writeRowFiltered(image, argv[2])) {
        std::fprintf(stderr, "sheet_to_png: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
