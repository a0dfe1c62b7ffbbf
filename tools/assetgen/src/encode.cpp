/*
 * Moves sounds between sample buffers, WAV bytes and MP3 files by running the lame program on
 * files. Decoding goes through a temporary WAV that is parsed in memory and then deleted. The loss
 * check strings these steps together: it writes noise, encodes it, decodes it and compares the
 * loudness of both ends. A failure comes back as false with its text in `error`.
 */
#include "encode.h"

#include <cstdio>

#include "files.h"
#include "loudness.h"
#include "synth.h"

namespace ag {

namespace {

// Built byte by byte, so neither the host's byte order nor the alignment of `p` matters: 44 AC 00
// 00 gives 44100.
uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t le16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

}  // namespace

bool parseWav(const std::vector<uint8_t>& b, Sound& out, std::string& error) {
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 12) != "WAVE") {
        error = "not a RIFF WAVE file";
        return false;
    }
    bool haveFormat = false;
    for (size_t at = 12; at + 8 <= b.size();) {
        std::string id(b.begin() + long(at), b.begin() + long(at) + 4);
        size_t size = le32(&b[at + 4]), body = at + 8;
        // A chunk that claims more bytes than are left is cut to what is there, so the reads below
        // stay inside the buffer.
        if (body + size > b.size()) size = b.size() - body;
        if (id == "fmt " && size >= 16) {
            if (le16(&b[body]) != 1 || le16(&b[body + 14]) != 16) {
                error = "not 16-bit PCM";
                return false;
            }
            out.channels = le16(&b[body + 2]);
            out.rate = int(le32(&b[body + 4]));
            haveFormat = out.channels > 0 && out.rate > 0;
        } else if (id == "data" && haveFormat) {
            // Two bytes a sample, channels still interleaved. Dividing by 32768 maps -32768 to -1
            // and 16384 to 0.5.
            out.data.resize(size / 2);
            for (size_t i = 0; i < out.data.size(); ++i)
                out.data[i] = int16_t(le16(&b[body + 2 * i])) / 32768.f;
            return true;
        }
        // RIFF pads chunks of odd length to an even one, so a 5-byte chunk moves `at` on by 8 + 5
        // + 1 = 14.
        at = body + size + (size & 1);
    }
    error = haveFormat ? "no data chunk" : "no format chunk";
    return false;
}

bool encodeMp3(const std::string& lame, const std::string& wav, const std::string& mp3,
               int channels, std::string& error) {
    bool stereo = channels == 2;
    return runProgram({lame, "--quiet", "--noreplaygain", "-b", stereo ? "128" : "96", "-m",
                       stereo ? "j" : "m", wav, mp3},
                      error);
}

bool decodeMp3(const std::string& lame, const std::string& mp3, const std::string& wav, Sound& out,
               std::string& error) {
    std::vector<uint8_t> bytes;
    bool ok = runProgram({lame, "--quiet", "--decode", mp3, wav}, error) &&
              readFile(wav, bytes, error) && parseWav(bytes, out, error);
    std::remove(wav.c_str());
    if (!ok) error = mp3 + ": " + error;
    return ok;
}

bool encoderLoss(const std::string& lame, const std::string& dir, int channels, double& db,
                 std::string& error) {
    // Noise falling off like music and effects do above a few kHz, at -20 dBFS.
    Sound ref;
    ref.channels = channels;
    ref.loop = true;
    // The seed depends on the channel count alone, so repeated runs measure the same noise. `lp`
    // holds one filter per channel, which limits `channels` to 1 or 2.
    Noise nz(uint32_t(channels) * 7919);
    Biquad lp[2];
    for (Biquad& f : lp)
        f.set(Biquad::LP, 4000, 0.7f);
    for (size_t i = 0; i < size_t(1.5f * kRate); ++i)
        for (int c = 0; c < channels; ++c)
            ref.data.push_back(0.25f * lp[c].run(nz.next()));
    std::string base = dir + "/encoder_check_" + std::to_string(channels);
    std::vector<uint8_t> wav = wavBytes(ref);
    Sound back;
    // The decoded sound overwrites the WAV that was encoded; `ref` stays in memory for the
    // comparison.
    bool ok = writeFile(base + ".wav", wav.data(), wav.size(), error) &&
              encodeMp3(lame, base + ".wav", base + ".mp3", channels, error) &&
              decodeMp3(lame, base + ".mp3", base + ".wav", back, error);
    std::remove((base + ".wav").c_str());
    std::remove((base + ".mp3").c_str());
    if (!ok) return false;
    back.loop = true;
    // Positive when the decoded sound is quieter: -20 in and -20.4 back gives 0.4.
    db = integratedLoudness(ref) - integratedLoudness(back);
    return true;
}

}  // namespace ag
