// The desktop game's cold start done by an SFML 2.5 program, as one would write it: a 1280 x 720
// window (vsync off), the sheets the game's first screen draws loaded into sf::Textures from PNG
// files, the sound device opened and a sound started, then one frame cleared, one sprite of each
// texture drawn and displayed. Prints the time from the start of main() to the return of that
// first display() in the game's own words, so bench/cold_start.sh reads both lines alike:
//   first frame shown 480.2 ms after start (window 90.1, pictures read 300.3, ...)
// --help prints the usage and exits at once, which times the load before main() (the system
// loading the program and SFML's libraries).
//
// The game keeps its sheets in its own enciphered container, which SFML cannot read; the build's
// sheet_to_png (bench/tools/sheet_to_png.cpp) writes them as the plain PNG files an SFML game would
// ship, and bench/cold_start.sh makes them before timing.
//
// usage: sfml_cold_start PNG...
//        sfml_cold_start --help
#include <SFML/Audio.hpp>
#include <SFML/Graphics.hpp>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char kUsage[] =
    "usage: sfml_cold_start PNG...\n"
    "Opens a 1280 x 720 window, loads each PNG into a texture, starts a sound, draws one sprite\n"
    "of each texture, displays the frame and prints the milliseconds from main() to then.\n";

using Clock = std::chrono::steady_clock;

double millisecondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

}  // namespace

int main(int argc, char** argv) {
    const Clock::time_point started = Clock::now();
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kUsage, argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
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
