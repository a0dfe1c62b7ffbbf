// Sound files decoded the way the desktop plays them: SDL_mixer's own decoders convert each file
// to the output's 44.1 kHz 16-bit stereo (a mono effect on both channels), for the offline mixer.
// It opens SDL_mixer on SDL's dummy driver (no sound card, nothing heard) unless the game's
// output is already open, and then shares it.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/host/offline_mixer.h"

namespace engine {
namespace sdl {

class SoundDecoder {
public:
    // Null, with the reason in `error`, when SDL_mixer does not open or was opened in another
    // format than the output's.
    static std::unique_ptr<SoundDecoder> open(std::string& error);
    ~SoundDecoder();
    SoundDecoder(const SoundDecoder&) = delete;
    SoundDecoder& operator=(const SoundDecoder&) = delete;

    // The file (an asset name, as the game plays it) decoded, kept for later calls; null, logged
    // once, when it does not decode.
    const Pcm* decode(const std::string& file);
    // A source for mixOffline() that decodes with this decoder.
    PcmSource source() {
        return [this](const std::string& file) { return decode(file); };
    }

private:
    SoundDecoder() = default;
    bool ownsMixer_ = false;
    std::map<std::string, std::unique_ptr<Pcm>> decoded_;
};

}  // namespace sdl
}  // namespace engine
