// The offline mixer against what SDL_mixer does live: events land at their times, music pauses
// and resumes where it was, effects stop by id, gains and the output's levels scale the sum, and
// the limiter keeps a saturated burst under the ceiling. Also the audio clock that stamps events.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>

#include "engine/audio.h"
#include "engine/host/audio_output.h"
#include "engine/host/audio_recorder.h"
#include "engine/host/offline_mixer.h"

using namespace engine;

namespace {

constexpr int kRate = AudioOutput::kRate;

// A constant level on both channels, `seconds` long.
Pcm constant(int16_t level, double seconds) {
    Pcm pcm;
    pcm.samples.assign(2 * static_cast<size_t>(seconds * kRate), level);
    return pcm;
}

AudioEvent at(double time, std::string op, std::string file = "", uint32_t id = 0,
              bool loop = false, float gain = 1.0f) {
    AudioEvent e{std::move(op), std::move(file), id, loop, gain};
    e.time = time;
    return e;
}

int16_t sampleAt(const OfflineMix& mix, double seconds) {
    return mix.samples[2 * static_cast<size_t>(seconds * kRate)];
}

int level(int16_t value, float gain) {
    return value * AudioOutput::mixerVolume(gain) / 128;
}

class OfflineMixer : public ::testing::Test {
protected:
    std::map<std::string, Pcm> files_{{"music", constant(1000, 1.0)},
                                      {"cut", constant(2000, 0.25)},
                                      {"loud", constant(30000, 0.5)}};
    PcmSource source_ = [this](const std::string& file) -> const Pcm* {
        auto it = files_.find(file);
        return it == files_.end() ? nullptr : &it->second;
    };
};

}  // namespace

TEST_F(OfflineMixer, EventsLandAtTheirTimesWithTheOutputsLevels) {
    const OfflineMix mix =
        mixOffline({at(0.5, "music", "music", 0, true), at(1.0, "effect", "cut", 1),
                    at(1.3, "effect", "cut", 2, false, 0.5f)},
                   3.0, source_);
    ASSERT_EQ(mix.frames(), static_cast<size_t>(3 * kRate));
    const int music = level(1000, AudioOutput::kMusicGain);
    const int cut = level(2000, AudioOutput::kEffectGain);
    const int halfCut = level(2000, 0.5f * AudioOutput::kEffectGain);
    struct Case {
        double t;
        int expected;
    } cases[] = {
        {0.25, 0},               // before the music
        {0.75, music},           // music alone
        {1.1, music + cut},      // the first cut over it
        {1.4, music + halfCut},  // the first has ended, the second is at half gain
        {2.7, music},            // the music loops on
    };
    for (const Case& c : cases)
        EXPECT_EQ(sampleAt(mix, c.t), c.expected) << "at " << c.t << " s";
    EXPECT_EQ(mix.peak, music + cut);
    EXPECT_EQ(mix.limitedFrames, 0u);
    EXPECT_TRUE(mix.missing.empty());
}

TEST_F(OfflineMixer, MusicPausesAndResumesWhereItWasAndEffectsStop) {
    // A music file that ramps, so its position can be read back from the mix.
    Pcm ramp;
    for (int f = 0; f < kRate; ++f) {
        ramp.samples.push_back(static_cast<int16_t>(f / 4));
        ramp.samples.push_back(static_cast<int16_t>(f / 4));
    }
    files_["ramp"] = ramp;
    const OfflineMix mix = mixOffline(
        {at(0.0, "music", "ramp"), at(0.25, "pauseMusic"), at(0.5, "resumeMusic"),
         at(0.5, "effect", "cut", 7), at(0.6, "stopEffect", "", 7), at(0.9, "stopMusic")},
        1.0, source_);
    const int volume = AudioOutput::mixerVolume(AudioOutput::kMusicGain);
    const auto rampAt = [&](double seconds) {
        return static_cast<int>(std::lround(seconds * kRate)) / 4 * volume / 128;
    };
    EXPECT_EQ(sampleAt(mix, 0.3), 0) << "paused";
    // Resumed at 0.5 s from 0.25 s into the track.
    EXPECT_EQ(sampleAt(mix, 0.55), rampAt(0.3) + level(2000, AudioOutput::kEffectGain))
        << "the cut over the resumed music";
    EXPECT_EQ(sampleAt(mix, 0.7), rampAt(0.45)) << "the cut stopped";
    EXPECT_EQ(sampleAt(mix, 0.95), 0) << "stopped";
}

TEST_F(OfflineMixer, TheLimiterHoldsABurstUnderTheCeiling) {
    std::vector<AudioEvent> burst;
    for (uint32_t id = 1; id <= 6; ++id)
        burst.push_back(at(0.1, "effect", "loud", id));
    burst.push_back(at(0.2, "effect", "nothere", 9));
    const OfflineMix mix = mixOffline(burst, 1.0, source_);
    EXPECT_EQ(mix.peakBeforeLimiter, 32767) << "six loud effects saturate the sum";
    EXPECT_LE(mix.peak, AudioOutput::kCeiling);
    EXPECT_GT(mix.limitedFrames, 0u);
    EXPECT_EQ(sampleAt(mix, 0.9), 0);
    EXPECT_EQ(mix.missing, std::vector<std::string>{"nothere"});
}

TEST(AudioClock, RecordedEventsCarryTheFrameAndTimeTheyHappenedAt) {
    AudioEngine& audio = AudioEngine::getInstance();
    auto recorder = std::make_unique<RecordingAudio>();
    RecordingAudio* events = recorder.get();
    audio.setBackend(std::move(recorder));
    audio.playBackgroundMusic("music");
    audio.endFrame(0.5);
    audio.endFrame(0.25);
    audio.playEffect("cut");
    ASSERT_EQ(events->events().size(), 2u);
    EXPECT_EQ(events->events()[0].frame, 0u);
    EXPECT_EQ(events->events()[1].frame, 2u);
    EXPECT_DOUBLE_EQ(events->events()[1].time, 0.75);
    audio.setBackend(nullptr);
    EXPECT_EQ(audio.frame(), 0u) << "a new backend starts a new clock";
}
