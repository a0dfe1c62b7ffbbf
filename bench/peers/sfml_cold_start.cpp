// The desktop game's cold start done by an SFML 2.5 program, as one would write it: a 1280 x 720
// window (vsync off), the sheets the game's first screen draws loaded into sf::Textures from PNG
// files, the sound device opened and a sound started, then one frame cleared, one sprite of each
// texture drawn and displayed. Prints the time from the start of main() to the return of that
// first display() in the game's own words, so bench/cold_start.sh reads both lines alike:
//   first frame shown 480.2 ms after start (window 90.1, pictures read 300.3, ...)
// --help prints the usage and exits at once, which times the load before main() (the system
// loading the program and SFML's libraries).
//
// The game keeps its sheets in its own enciphered container (engine/texture_container.h), which
// SFML cannot read; --png-from-sheet writes one as the plain PNG file an SFML game would ship (the
// same pixels, straight alpha), and bench/cold_start.sh makes the PNGs with it before timing.
//
// usage: sfml_cold_start PNG...
//        sfml_cold_start --png-from-sheet KEY_FILE SHEET.jstx OUT.png
//        sfml_cold_start --help
#include <zlib.h>

#include <SFML/Audio.hpp>
#include <SFML/Graphics.hpp>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const char kUsage[] =
    "usage: sfml_cold_start PNG...\n"
    "       sfml_cold_start --png-from-sheet KEY_FILE SHEET.jstx OUT.png\n"
    "Opens a 1280 x 720 window, loads each PNG into a texture, starts a sound, draws one sprite\n"
    "of each texture, displays the frame and prints the milliseconds from main() to then.\n";

using Clock = std::chrono::steady_clock;

double millisecondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// --- The game's sheet container, read only to write its picture as a PNG (not timed). ---

uint32_t read32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(v >> shift));
}

// XXTEA deciphering, as engine/src/texture_container.cpp does it.
void decipher(uint32_t* v, size_t n, const uint32_t key[4]) {
    const uint32_t delta = 0x9e3779b9u;
    unsigned rounds = unsigned(6 + 52 / n);
    uint32_t sum = uint32_t(rounds * delta);
    uint32_t y = v[0];
    const auto mix = [&](uint32_t z, size_t p, uint32_t e) {
        return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^
               ((sum ^ y) + (key[(p & 3) ^ e] ^ z));
    };
    while (rounds-- > 0) {
        const uint32_t e = (sum >> 2) & 3;
        size_t p = n - 1;
        for (; p > 0; --p)
            y = v[p] -= mix(v[p - 1], p, e);
        y = v[0] -= mix(v[n - 1], p, e);
        sum -= delta;
    }
}

bool readKey(const std::string& file, uint32_t key[4]) {
    std::ifstream in(file);
    std::string line;
    int parts = 0;
    while (parts < 4 && std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        key[parts++] = uint32_t(std::stoul(line, nullptr, 0));
    }
    return parts == 4;
}

// The sheet's pixels, RGBA, straight alpha; false with the reason on stderr.
bool readSheet(const std::string& file, const uint32_t key[4], sf::Image& image) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    if (bytes.size() < 40 || std::memcmp(bytes.data(), "JSTX", 4) != 0) {
        std::fprintf(stderr, "sfml_cold_start: %s is not a sheet container\n", file.c_str());
        return false;
    }
    const uint16_t flags = uint16_t(bytes[6] | (bytes[7] << 8));
    const uint32_t width = read32(&bytes[8]), height = read32(&bytes[12]);
    const uint32_t streamLength = read32(&bytes[20]), crc = read32(&bytes[24]);
    std::vector<uint32_t> words((bytes.size() - 32) / 4);
    if (read32(&bytes[16]) != 1 || width == 0 || height == 0 || width > 8192 || height > 8192 ||
        words.size() < 2 || streamLength > words.size() * 4) {
        std::fprintf(stderr, "sfml_cold_start: %s has a header this program does not read\n",
                     file.c_str());
        return false;
    }
    std::memcpy(words.data(), &bytes[32], words.size() * 4);  // little-endian words
    decipher(words.data(), words.size(), key);
    const Bytef* stream = reinterpret_cast<const Bytef*>(words.data());
    if (crc32(0, stream, streamLength) != crc) {
        std::fprintf(stderr, "sfml_cold_start: %s: wrong key or damaged file\n", file.c_str());
        return false;
    }
    const size_t stride = size_t(width) * 4;
    std::vector<uint8_t> pixels(stride * height);
    uLongf length = uLongf(pixels.size());
    if (uncompress(pixels.data(), &length, stream, streamLength) != Z_OK ||
        length != pixels.size()) {
        std::fprintf(stderr, "sfml_cold_start: %s does not inflate\n", file.c_str());
        return false;
    }
    if (flags & 2) {  // rows stored as differences from the row above
        for (size_t i = stride; i < pixels.size(); ++i)
            pixels[i] = uint8_t(pixels[i] + pixels[i - stride]);
    }
    if (flags & 1) {  // premultiplied: back to straight alpha, as a PNG holds it
        for (size_t i = 0; i < pixels.size(); i += 4) {
            const unsigned a = pixels[i + 3];
            for (size_t c = 0; c < 3; ++c)
                pixels[i + c] =
                    uint8_t(a == 0 ? 0 : std::min(255u, (pixels[i + c] * 255u + a / 2) / a));
        }
    }
    image.create(width, height, pixels.data());
    return true;
}

void chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
    put32(png, uint32_t(data.size()));
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    put32(png, uint32_t(crc32(0, &png[start], uInt(png.size() - start))));
}

// A plain 8-bit RGBA PNG: every row filtered by its difference from the row above, zlib level 6,
// as the container itself is packed, so both sides inflate about the same amount.
bool writePng(const sf::Image& image, const std::string& file) {
    const sf::Vector2u size = image.getSize();
    const size_t stride = size_t(size.x) * 4;
    const uint8_t* pixels = image.getPixelsPtr();
    std::vector<uint8_t> rows;
    rows.reserve((stride + 1) * size.y);
    for (size_t y = 0; y < size.y; ++y) {
        rows.push_back(2);  // the "up" filter
        for (size_t i = 0; i < stride; ++i)
            rows.push_back(
                uint8_t(pixels[y * stride + i] - (y > 0 ? pixels[(y - 1) * stride + i] : 0)));
    }
    std::vector<uint8_t> deflated(compressBound(uLong(rows.size())));
    uLongf length = uLongf(deflated.size());
    if (compress2(deflated.data(), &length, rows.data(), uLong(rows.size()), 6) != Z_OK)
        return false;
    deflated.resize(length);
    std::vector<uint8_t> header;
    put32(header, size.x);
    put32(header, size.y);
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, filtered, no interlace
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", deflated);
    chunk(png, "IEND", {});
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    return bool(out);
}

int pngFromSheet(const std::string& keyFile, const std::string& sheet, const std::string& png) {
    uint32_t key[4];
    if (!readKey(keyFile, key)) {
        std::fprintf(stderr, "sfml_cold_start: no key of four parts in %s\n", keyFile.c_str());
        return 1;
    }
    sf::Image image;
    if (!readSheet(sheet, key, image)) return 1;
    if (!writePng(image, png)) {
        std::fprintf(stderr, "sfml_cold_start: cannot write %s\n", png.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const Clock::time_point started = Clock::now();
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kUsage, argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    if (std::strcmp(argv[1], "--png-from-sheet") == 0) {
        if (argc != 5) {
            std::fputs(kUsage, stderr);
            return 2;
        }
        return pngFromSheet(argv[2], argv[3], argv[4]);
    }

    sf::RenderWindow window(sf::VideoMode(1280, 720), "sfml_cold_start", sf::Style::Close);
    window.setVerticalSyncEnabled(false);
    const Clock::time_point windowOpen = Clock::now();

    // What sf::Texture::loadFromFile does, in its two steps so that each is timed: the file
    // decoded into an sf::Image, then the texture made from it on the GPU.
    std::vector<sf::Texture> textures(static_cast<size_t>(argc - 1));
    double readMs = 0, uploadMs = 0;
    for (size_t i = 0; i < textures.size(); ++i) {
        const Clock::time_point before = Clock::now();
        sf::Image image;
        if (!image.loadFromFile(argv[i + 1])) return 1;  // SFML says why on stderr
        const Clock::time_point read = Clock::now();
        if (!textures[i].loadFromImage(image)) return 1;
        textures[i].setSmooth(true);
        readMs += millisecondsBetween(before, read);
        uploadMs += millisecondsBetween(read, Clock::now());
    }
    const Clock::time_point texturesLoaded = Clock::now();

    // The game's music is MP3, which SFML 2.5 does not read (WAV, OGG and FLAC only), so the
    // device is opened the way an SFML game opens it for a sound effect: a short buffer, made
    // here (a quiet quarter-second tone, 44.1 kHz stereo as the game opens its device), played.
    std::vector<sf::Int16> samples(44100 / 4 * 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = sf::Int16(1000.0 * std::sin(double(i / 2) * 2.0 * 3.14159265 * 440.0 / 44100));
    sf::SoundBuffer buffer;
    buffer.loadFromSamples(samples.data(), samples.size(), 2, 44100);
    sf::Sound sound(buffer);
    sound.play();
    const Clock::time_point soundStarted = Clock::now();

    sf::Event event;
    while (window.pollEvent(event)) {
    }
    window.clear(sf::Color::Black);
    // Each sheet whole at the top left corner: every one covers the window.
    for (const sf::Texture& texture : textures)
        window.draw(sf::Sprite(texture));
    window.display();
    const Clock::time_point shown = Clock::now();

    std::printf(
        "first frame shown %.1f ms after start (window %.1f, pictures read %.1f, textures made "
        "%.1f, sound %.1f, first frame %.1f)\n",
        millisecondsBetween(started, shown), millisecondsBetween(started, windowOpen), readMs,
        uploadMs, millisecondsBetween(texturesLoaded, soundStarted),
        millisecondsBetween(soundStarted, shown));
    if (sound.getStatus() != sf::Sound::Playing)
        std::fprintf(stderr, "sfml_cold_start: the sound did not start (no sound device opened)\n");
    return 0;
}
