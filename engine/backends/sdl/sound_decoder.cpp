#include "engine_sdl/sound_decoder.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstring>

#include "engine/formats/read_file.h"
#include "engine/host/audio_output.h"
#include "engine/log.h"
#include "engine/texture_cache.h"

namespace engine {
namespace sdl {

std::unique_ptr<SoundDecoder> SoundDecoder::open(std::string& error) {
    std::unique_ptr<SoundDecoder> decoder(new SoundDecoder());
    int rate = 0;
    Uint16 format = 0;
    int channels = 0;
    if (Mix_QuerySpec(&rate, &format, &channels) == 0) {
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = std::string("SDL audio does not start: ") + SDL_GetError();
            return nullptr;
        }
        if (Mix_OpenAudio(AudioOutput::kRate, AUDIO_S16SYS, 2, 1024) != 0) {
            error = std::string("SDL_mixer does not open: ") + Mix_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return nullptr;
        }
        Mix_Init(MIX_INIT_MP3);
        decoder->ownsMixer_ = true;
        Mix_QuerySpec(&rate, &format, &channels);
    }
    if (rate != AudioOutput::kRate || format != AUDIO_S16SYS || channels != 2) {
        error = "SDL_mixer is open at " + std::to_string(rate) + " Hz, " +
                std::to_string(channels) + " channels, not the output's 16-bit stereo";
        return nullptr;
    }
    return decoder;
}

SoundDecoder::~SoundDecoder() {
    if (!ownsMixer_) return;
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

const Pcm* SoundDecoder::decode(const std::string& file) {
    auto it = decoded_.find(file);
    if (it != decoded_.end()) return it->second.get();
    std::unique_ptr<Pcm> pcm;
    const std::string path = assetPath(file);
    std::string why;
    if (!checkRegularFile(path, FileKind::Sound, why)) {
        logWarning("sound cannot be decoded: %s", why.c_str());
    } else if (Mix_Chunk* chunk = Mix_LoadWAV(path.c_str())) {
        pcm = std::make_unique<Pcm>();
        pcm->samples.resize(chunk->alen / sizeof(int16_t));
        std::memcpy(pcm->samples.data(), chunk->abuf, pcm->samples.size() * sizeof(int16_t));
        Mix_FreeChunk(chunk);
    } else {
        logWarning("sound %s cannot be decoded: %s", path.c_str(), Mix_GetError());
    }
    const Pcm* result = pcm.get();
    decoded_[file] = std::move(pcm);
    return result;
}

}  // namespace sdl
}  // namespace engine
