#include "engine/host/audio_output.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace engine {

int AudioOutput::mixerVolume(float gain) {
    const long volume = std::lround(static_cast<double>(gain) * 128.0);
    return static_cast<int>(std::clamp(volume, 0L, 128L));
}

void PeakLimiter::process(int16_t* samples, size_t frames) {
    // Recovering 1 dB takes about 10 ms at 44.1 kHz.
    constexpr float kRecovery = 1.000262f;
    for (size_t f = 0; f < frames; ++f) {
        int16_t* frame = samples + 2 * f;
        const int peak =
            std::max(std::abs(static_cast<int>(frame[0])), std::abs(static_cast<int>(frame[1])));
        const float wanted = peak * gain_ > AudioOutput::kCeiling
                                 ? AudioOutput::kCeiling / static_cast<float>(peak)
                                 : gain_;
        gain_ = wanted;
        if (gain_ < 1.0f) {
            ++limited_;
            for (int c = 0; c < 2; ++c)
                frame[c] = static_cast<int16_t>(std::lround(frame[c] * gain_));
        }
        gain_ = std::min(1.0f, gain_ * kRecovery);
    }
}

}  // namespace engine
