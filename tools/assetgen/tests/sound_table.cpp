// Prints the table of the built sounds that docs/assets.md shows: for every sound of the manifest,
// decoded from its MP3 as the game plays it, its length, its loudness as heard (a mono effect on
// both speakers), its peak and what a phone's small speaker takes away from it.
//
//   assetgen_sound_table --manifest tools/assetgen/manifest.txt --assets build/debug/assets
//                        --lame /usr/bin/lame
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "audio.h"
#include "manifest.h"
#include "sound_measure.h"

namespace {

// What each sound plays for, as the table says it.
const std::map<std::string, const char*> kPlaysFor = {
    {"sounds/cutsound1.mp3", "cut: banana"},
    {"sounds/cutsound2.mp3", "cut: watermelon"},
    {"sounds/cutsound3.mp3", "cut: kiwi"},
    {"sounds/cutsound4.mp3", "cut: orange"},
    {"sounds/cutsound5.mp3", "cut: mango"},
    {"sounds/cutsound6.mp3", "cut: lemon"},
    {"sounds/cutsound7.mp3", "cut: coconut"},
    {"sounds/cutsound8.mp3", "cut: pear"},
    {"sounds/cutsound9.mp3", "cut: pineapple"},
    {"sounds/cutsound10.mp3", "cut: strawberry"},
    {"sounds/cutsound11.mp3", "cut: peach"},
    {"sounds/cutsound12.mp3", "cut: apple, grapes, cherry, plum"},
    {"sounds/opensword.mp3", "swoosh (every touch)"},
    {"sounds/btnsnd.mp3", "button click"},
    {"sounds/fontin.mp3", "page turn"},
    {"sounds/levelclocksnd.mp3", "locked level"},
    {"sounds/timeticksnd.mp3", "clock tick"},
    {"sounds/add5ssnd.mp3", "+5 seconds"},
    {"sounds/countsnd.mp3", "score count-up"},
    {"sounds/gamefailedsnd.mp3", "level failed"},
    {"sounds/gamewin.mp3", "level won"},
    {"sounds/starsnd.mp3", "star reached"},
    {"sounds/targetsnd.mp3", "target shown"},
    {"sounds/timeupsnd.mp3", "time up"},
    {"sounds/winnewrecordsnd.mp3", "new record"},
    {"sounds/winstar1.mp3", "result star 1"},
    {"sounds/winstar2.mp3", "result star 2"},
    {"sounds/winstar3.mp3", "result star 3"},
    {"sounds/bombsound.mp3", "bomb fuse"},
    {"sounds/explode.mp3", "explosion"},
    {"sounds/mainsnd.mp3", "menu music"},
    {"sounds/pagebgsound1.mp3", "levels 1-10 (orchard)"},
    {"sounds/pagebgsound2.mp3", "levels 11-20 (beach)"},
    {"sounds/pagebgsound3.mp3", "levels 21-30 (dojo)"},
    {"sounds/pagebgsound4.mp3", "levels 31-40 (night)"},
};

double peakDb(const ag::Sound& s) {
    float peak = 0;
    for (float v : s.data)
        peak = std::max(peak, std::fabs(v));
    return 20 * std::log10(std::max(peak, 1e-9f));
}

int usage() {
    std::fprintf(stderr,
                 "usage: assetgen_sound_table --manifest FILE --assets DIR --lame PROGRAM\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string manifestPath, assets, lame;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        std::string* value = a == "--manifest" ? &manifestPath
                             : a == "--assets" ? &assets
                             : a == "--lame"   ? &lame
                                               : nullptr;
        if (!value || i + 1 >= argc) return usage();
        *value = argv[++i];
    }
    if (manifestPath.empty() || assets.empty() || lame.empty()) return usage();
    ag::Manifest manifest;
    std::string error;
    if (!ag::loadManifest(manifestPath, manifest, error)) {
        std::fprintf(stderr, "assetgen_sound_table: %s\n", error.c_str());
        return 1;
    }
    std::printf(
        "| Sound | Plays for | Kind | Length s | Loudness as heard LUFS | Peak dBFS | "
        "Lost on a phone speaker LU |\n|---|---|---|---|---|---|---|\n");
    int failed = 0;
    for (const ag::Entry& e : manifest.entries) {
        if (e.kind != ag::Kind::Sound) continue;
        ag::Sound sound;
        if (!agtest::decodeMp3(lame, assets + "/" + e.name, sound, error)) {
            std::fprintf(stderr, "assetgen_sound_table: %s: %s\n", e.name.c_str(), error.c_str());
            ++failed;
            continue;
        }
        sound.loop = e.recipe == "music";
        const size_t channels = size_t(std::max(1, sound.channels));
        const double seconds = double(sound.data.size() / channels) / sound.rate;
        const double heard = ag::measuredLoudness(sound);
        double lost = heard - ag::measuredLoudness(agtest::throughSmallSpeaker(sound));
        if (std::fabs(lost) < 0.05) lost = 0;  // no "-0.0"
        const auto plays = kPlaysFor.find(e.name);
        const std::string file = e.name.substr(e.name.rfind('/') + 1);
        std::printf("| %s | %s | %s | %.2f | %.1f | %.1f | %.1f |\n", file.c_str(),
                    plays == kPlaysFor.end() ? "" : plays->second, e.str("loudness").c_str(),
                    seconds, heard, peakDb(sound), lost);
    }
    return failed ? 1 : 0;
}
