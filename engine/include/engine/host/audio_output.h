// What every sound output does to the game's sounds on their way to the speaker: the levels the
// music and the effects are mixed at (with headroom, so that a burst of cuts over the music does
// not reach full scale) and a peak limiter behind the mix for what still would. The desktop's
// SDL_mixer output, the browser's Web Audio graph and the offline mixer all use these figures,
// so a mix made offline is what a player hears.
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

struct AudioOutput {
    static constexpr int kRate = 44100;  // frames a second, stereo, 16-bit
    // Gain of the music channel and of every effect before the limiter (1 = the file as it is).
    // The balance between them is the sounds' own (their loudness targets); this is headroom.
    static constexpr float kMusicGain = 0.6f;
    static constexpr float kEffectGain = 0.6f;
    // The limiter holds the output under this sample value (about -1 dBFS).
    static constexpr int kCeiling = 29204;

    // SDL_mixer's volume (0..128) for a gain; the offline mixer rounds the same way.
    static int mixerVolume(float gain);
};

// A peak limiter without look-ahead: the gain drops at once to keep a stereo frame under the
// ceiling and recovers over about 80 ms. Samples are interleaved stereo 16-bit, processed in place.
class PeakLimiter {
public:
    void process(int16_t* samples, size_t frames);
    // Frames whose gain was under 1 since the start.
    uint64_t limitedFrames() const { return limited_; }

private:
    float gain_ = 1.0f;
    uint64_t limited_ = 0;
};

}  // namespace engine
