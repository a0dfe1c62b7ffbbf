// Turning the sounds into the MP3s the game plays, with Debian's lame encoder, and reading them
// back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio.h"

namespace ag {

// 16-bit PCM WAV into samples in -1..1.
bool parseWav(const std::vector<uint8_t>& bytes, Sound& out, std::string& error);
// Constant bit rate (96 kbps mono, 128 kbps joint stereo) without replay-gain analysis, which
// gives the same bytes on every run.
bool encodeMp3(const std::string& lame, const std::string& wav, const std::string& mp3,
               int channels, std::string& error);
// Decodes through `wav`, which is removed afterwards.
bool decodeMp3(const std::string& lame, const std::string& mp3, const std::string& wav, Sound& out,
               std::string& error);
// lame's quantiser at these bit rates plays a little under its input (about 0.4 dB): how much
// for sounds of `channels`, measured on a second and a half of noise encoded and decoded in
// `dir`, so the sounds can be levelled to their targets as the game will hear them.
bool encoderLoss(const std::string& lame, const std::string& dir, int channels, double& db,
                 std::string& error);

}  // namespace ag
