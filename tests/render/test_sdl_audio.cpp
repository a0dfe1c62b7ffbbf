// Desktop sound through SDL_mixer on SDL's dummy driver (no sound card needed): effect ids, stop
// by id and stop all, music paused and resumed from the same place, missing files, the fallback,
// and the device opened on a thread of its own while the game starts.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <ostream>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/texture_cache.h"
#include "engine_sdl/sdl_audio.h"
#include "engine_sdl/sound_decoder.h"
#include "support/log_expectations.h"

using namespace engine;

namespace {

// A mono 16-bit WAV of a sine tone.
void writeTone(const std::string& path, double seconds, int rate = 22050) {
    // Three seconds at 22050 make 66150 samples, 132300 bytes of sound at two bytes each.
    const int samples = static_cast<int>(seconds * rate);
    std::vector<int16_t> pcm(static_cast<size_t>(samples));
    for (int i = 0; i < samples; ++i) {
        pcm[static_cast<size_t>(i)] =
            static_cast<int16_t>(8000 * std::sin(i * 2 * 3.14159265 * 440 / rate));
    }
    std::ofstream out(path, std::ios::binary);
    // Numbers go out as they lie in memory. WAV wants the low byte first, so this holds on
    // little-endian machines.
    const auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t bytes = static_cast<uint32_t>(samples * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out the first 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for
    // the data header make 36, then come the samples.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    // Format 1 is plain PCM, and the 1 after it is the channel count. With one channel a frame is
    // 2 bytes, hence rate * 2 bytes a second and the 2 written after that.
    u16(1);
    u16(1);
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate * 2));
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    out.write(reinterpret_cast<const char*>(pcm.data()), bytes);
}

// The sound files are written once for the suite, while every test opens and closes a device of
// its own. A fixture derived from this one is a suite too and gets a fresh folder.
class AudioTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        char dir[] = "/tmp/juicestorm-audio-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        folder_ = dir;
        writeTone(folder_ + "/tone.wav", 3.0);
        writeTone(folder_ + "/music.wav", 6.0);
#ifdef JS_LAME
        const std::string command = std::string(JS_LAME) + " --quiet -b 64 " + folder_ +
                                    "/music.wav " + folder_ + "/music.mp3";
        // MP3 is optional: the flag is set only when the encoder ends with 0, and the music test
        // falls back to WAV otherwise.
        if (std::system(command.c_str()) == 0) hasMp3_ = true;
#endif
    }
    static void TearDownTestSuite() {
        for (const char* f : {"/tone.wav", "/music.wav", "/music.mp3"})
            std::remove((folder_ + f).c_str());
        // rmdir takes only an empty folder, so a test that writes a further file has to remove it
        // itself.
        rmdir(folder_.c_str());
    }
    void SetUp() override {
        // Set before the open call, as SDL reads the variable when its audio starts.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setAssetRoot(folder_);
        std::string error;
        audio_ = sdl::SdlMixerAudio::open(error);
        ASSERT_TRUE(audio_) << error;
    }
    void TearDown() override {
        audio_.reset();
        setAssetRoot("");
    }

    static std::string folder_;
    static bool hasMp3_;
    std::unique_ptr<sdl::SdlMixerAudio> audio_;
};

std::string AudioTest::folder_;
bool AudioTest::hasMp3_ = false;

TEST_F(AudioTest, EffectsGetDistinctIdsAndStopByIdAlone) {
    const uint32_t a = audio_->playEffect("tone.wav");
    const uint32_t b = audio_->playEffect("tone.wav");
    const uint32_t c = audio_->playEffect("tone.wav");
    ASSERT_NE(a, 0u);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_TRUE(audio_->isEffectPlaying(a) && audio_->isEffectPlaying(b) &&
                audio_->isEffectPlaying(c));
    audio_->stopEffect(b);
    EXPECT_TRUE(audio_->isEffectPlaying(a));
    EXPECT_FALSE(audio_->isEffectPlaying(b));
    EXPECT_TRUE(audio_->isEffectPlaying(c));
    audio_->stopEffect(b);       // again: nothing else stops
    audio_->stopEffect(123456);  // never given out
    EXPECT_TRUE(audio_->isEffectPlaying(a) && audio_->isEffectPlaying(c));
    audio_->stopAllEffects();
    EXPECT_FALSE(audio_->isEffectPlaying(a) || audio_->isEffectPlaying(c));
}

TEST_F(AudioTest, AStoppedIdDoesNotStopTheEffectThatTookItsChannel) {
    const uint32_t first = audio_->playEffect("tone.wav");
    audio_->stopEffect(first);
    const uint32_t second = audio_->playEffect("tone.wav");  // likely the same channel
    // The old id is stopped again after its channel is free for reuse. If an id were no more than
    // a channel number, this would silence the second effect.
    audio_->stopEffect(first);
    EXPECT_TRUE(audio_->isEffectPlaying(second));
}

TEST_F(AudioTest, ABurstOfEffectsLargerThanTheChannelsStillPlays) {
    std::vector<uint32_t> ids;
    // Each tone lasts 3 seconds, so the first is still sounding when the last one starts, and all
    // forty ids can be checked as playing.
    for (int i = 0; i < 40; ++i)
        ids.push_back(audio_->playEffect("tone.wav"));
    for (uint32_t id : ids) {
        EXPECT_NE(id, 0u);
        EXPECT_TRUE(audio_->isEffectPlaying(id));
    }
}

TEST_F(AudioTest, AMissingFileIsReportedOnceAndTheGamePlaysOn) {
    std::vector<std::string> lines;
    // The sink writes into a local vector, so the old sink goes back before the test ends.
    LogSink previous =
        setLogSink([&](LogLevel, const std::string& line) { lines.push_back(line); });
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(audio_->playEffect("sounds/nothere.mp3"), 0u);
    audio_->playMusic("sounds/nomusic.mp3", true);
    audio_->playMusic("sounds/nomusic.mp3", true);
    EXPECT_FALSE(audio_->isMusicPlaying());
    audio_->pauseMusic();
    audio_->resumeMusic();
    EXPECT_FALSE(audio_->isMusicPlaying());
    setLogSink(previous);
    int effectLines = 0, musicLines = 0;
    for (const std::string& l : lines) {
        effectLines += l.find("nothere.mp3") != std::string::npos;
        musicLines += l.find("nomusic.mp3") != std::string::npos;
    }
    EXPECT_EQ(effectLines, 1);
    EXPECT_EQ(musicLines, 1);
    EXPECT_NE(audio_->playEffect("tone.wav"), 0u);
}

// A sound of another kind under an MP3 name says what it holds instead of a decoder's riddle.
TEST_F(AudioTest, AnotherKindOfSoundUnderAnMp3NameSaysWhatItHolds) {
    {
        std::ofstream ogg(folder_ + "/ogg.mp3", std::ios::binary);
        ogg << std::string("OggS\0\2\0\0\0\0\0\0\0\0", 14) << std::string(200, 'x');
    }
    std::ifstream wave(folder_ + "/tone.wav", std::ios::binary);
    std::ofstream(folder_ + "/wave.mp3", std::ios::binary) << wave.rdbuf();
    struct Case {
        const char* file;
        const char* holds;
    };
    for (const Case& c : {Case{"ogg.mp3", "holds Ogg sound, not MP3"},
                          Case{"wave.mp3", "holds WAV sound, not MP3"}}) {
        SCOPED_TRACE(c.file);
        std::vector<std::string> lines;
        LogSink previous =
            setLogSink([&](LogLevel, const std::string& line) { lines.push_back(line); });
        audio_->playMusic(c.file, true);
        EXPECT_EQ(audio_->playEffect(c.file), 0u);
        setLogSink(previous);
        EXPECT_FALSE(audio_->isMusicPlaying());
        ASSERT_EQ(lines.size(), 2u);
        for (const std::string& line : lines) {
            EXPECT_NE(line.find(folder_ + "/" + c.file), std::string::npos) << line;
            EXPECT_NE(line.find(c.holds), std::string::npos) << line;
        }
    }
    std::remove((folder_ + "/ogg.mp3").c_str());
    std::remove((folder_ + "/wave.mp3").c_str());
}

TEST_F(AudioTest, AnUnloadedEffectIsFreedOnceItHasEnded) {
    audio_->preloadEffect("tone.wav");
    ASSERT_TRUE(audio_->isEffectLoaded("tone.wav"));
    audio_->unloadEffect("tone.wav");
    EXPECT_FALSE(audio_->isEffectLoaded("tone.wav")) << "an idle effect is freed at once";

    const uint32_t id = audio_->playEffect("tone.wav");  // decoded again
    ASSERT_NE(id, 0u);
    // The effect is in use, so the unload only takes hold when it stops: the stop below frees it
    // with no further unload.
    audio_->unloadEffect("tone.wav");
    EXPECT_TRUE(audio_->isEffectPlaying(id)) << "a sounding effect is not cut off";
    EXPECT_TRUE(audio_->isEffectLoaded("tone.wav"));
    audio_->stopAllEffects();
    EXPECT_FALSE(audio_->isEffectLoaded("tone.wav")) << "freed once it has ended";

    // Played again before it ended, it is wanted after all.
    const uint32_t again = audio_->playEffect("tone.wav");
    audio_->unloadEffect("tone.wav");
    // This play takes back the unload still waiting from the line before, so the effect stays
    // loaded when both have ended.
    audio_->playEffect("tone.wav");
    audio_->stopAllEffects();
    EXPECT_FALSE(audio_->isEffectPlaying(again));
    EXPECT_TRUE(audio_->isEffectLoaded("tone.wav"));
}

TEST_F(AudioTest, MusicPausesAndResumesFromTheSamePlace) {
    const char* track = hasMp3_ ? "music.mp3" : "music.wav";
    if (!hasMp3_)
        std::fprintf(stderr, "lame is not installed: checking with WAV music instead of MP3\n");
    audio_->playMusic(track, true);
    ASSERT_TRUE(audio_->isMusicPlaying());
    SDL_Delay(400);
    audio_->pauseMusic();
    EXPECT_FALSE(audio_->isMusicPlaying());
    const double paused = audio_->musicPosition();
    ASSERT_GT(paused, 0.2) << "the track did not advance";
    SDL_Delay(400);
    EXPECT_NEAR(audio_->musicPosition(), paused, 0.05) << "a paused track moved on";
    audio_->resumeMusic();
    EXPECT_TRUE(audio_->isMusicPlaying());
    SDL_Delay(300);
    const double resumed = audio_->musicPosition();
    // After about 0.3 s of play the position should be near paused + 0.3. With a pause at 0.4, a
    // restart would read about 0.3 and a track that ran on through the pause about 1.1, both
    // outside the limits.
    EXPECT_GT(resumed, paused + 0.1);
    EXPECT_LT(resumed, paused + 0.6) << "the track restarted or skipped instead of resuming";
    audio_->stopMusic();
    EXPECT_FALSE(audio_->isMusicPlaying());
}

TEST_F(AudioTest, TheDecoderGivesFilesAsTheOutputPlaysThemForTheOfflineMixer) {
    std::string error;
    auto decoder = sdl::SoundDecoder::open(error);  // shares the open output
    ASSERT_TRUE(decoder) << error;
    const Pcm* tone = decoder->decode("tone.wav");
    ASSERT_NE(tone, nullptr);
    EXPECT_NEAR(static_cast<double>(tone->frames()) / AudioOutput::kRate, 3.0, 0.01)
        << "resampled from 22.05 kHz";
    int peak = 0;
    for (size_t f = 0; f < tone->frames(); ++f) {
        ASSERT_EQ(tone->samples[2 * f], tone->samples[2 * f + 1]) << "a mono file on both sides";
        peak = std::max(peak, std::abs(static_cast<int>(tone->samples[2 * f])));
    }
    EXPECT_NEAR(peak, 8000, 100);
    EXPECT_EQ(decoder->decode("tone.wav"), tone) << "decoded once";
    {
        const jstest::ExpectLog warning(LogLevel::Warning, "nothere.mp3");
        EXPECT_EQ(decoder->decode("nothere.mp3"), nullptr);
    }

    AudioEvent effect{"effect", "tone.wav", 1, false, 1.0f};
    effect.time = 0.5;
    const OfflineMix mix = mixOffline({effect}, 1.0, decoder->source());
    EXPECT_EQ(mix.samples[2 * AudioOutput::kRate / 4], 0);
    EXPECT_NEAR(mix.peak, 8000 * AudioOutput::mixerVolume(AudioOutput::kEffectGain) / 128, 100);
}

// A driver that does not start at all, and one that starts but has no device to open.
struct Fallback {
    const char* driver;
    const char* device;
};

void PrintTo(const Fallback& c, std::ostream* out) {
    *out << c.driver << (c.device ? std::string(" ") + c.device : std::string());
}

// Not derived from AudioTest, because that would open a device on the dummy driver before the test
// picks another.
class AudioFallback : public ::testing::TestWithParam<Fallback> {};

TEST_P(AudioFallback, WithoutASoundDeviceTheDummyDriverIsUsed) {
    setenv("SDL_AUDIODRIVER", GetParam().driver, 1);
    if (GetParam().device) setenv("AUDIODEV", GetParam().device, 1);
    std::string error;
    auto audio = sdl::SdlMixerAudio::open(error);
    ASSERT_TRUE(audio) << error;
    EXPECT_EQ(audio->driver(), "dummy");
    {
        jstest::ExpectLog missing(LogLevel::Warning, "missing.wav: cannot open the file");
        EXPECT_NE(audio->playEffect("missing.wav"), 1u);
    }
    // The environment belongs to the whole process, so it is put back for the tests that follow,
    // once the device is closed.
    audio.reset();
    unsetenv("AUDIODEV");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

INSTANTIATE_TEST_SUITE_P(Drivers, AudioFallback,
                         ::testing::Values(Fallback{"nosuchdriver", nullptr},
                                           Fallback{"alsa", "hw:97,0"}),
                         [](const ::testing::TestParamInfo<Fallback>& param) {
                             return param.param.device ? "DeviceMissing" : "DriverMissing";
                         });

// The device opened on its own thread, held back until the test lets it open.
class LateAudioTest : public AudioTest {
protected:
    std::unique_ptr<sdl::LateAudio> lateAudio() {
        // The device from SetUp is closed first, so the one opened late is the only one.
        audio_.reset();
        // The lambda keeps its own copy of the future, and waiting on it blocks the opening until
        // gate_.set_value().
        std::shared_future<void> go = gate_.get_future().share();
        return std::make_unique<sdl::LateAudio>([go](std::string& error) {
            go.wait();
            return sdl::SdlMixerAudio::open(error);
        });
    }
    std::promise<void> gate_;
};

TEST_F(LateAudioTest, MusicAskedForBeforeTheDeviceOpensStartsWhenItDoes) {
    // Declared before late, so it is destroyed after it and covers warnings logged until then.
    jstest::ExpectLog missing(LogLevel::Warning, "missing.wav: cannot open the file");
    auto late = lateAudio();
    // The missing file sits between two good ones: its failure must not stop the rest of the
    // queue.
    for (const char* effect : {"tone.wav", "missing.wav", "tone.wav"})
        late->preloadEffect(effect);
    late->playMusic("music.wav", true);
    EXPECT_TRUE(late->isMusicPlaying());
    EXPECT_EQ(late->playEffect("tone.wav"), 0u) << "no effect plays before the device is open";
    gate_.set_value();
    // Waits for the queued effects as well as for the device; the checks below read their results
    // with no further wait.
    sdl::SdlMixerAudio* device = late->waitForDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(device->isMusicPlaying());
    EXPECT_TRUE(device->isEffectLoaded("tone.wav")) << "the effects preloaded are decoded";
    const uint32_t id = late->playEffect("tone.wav");
    EXPECT_NE(id, 0u);
    EXPECT_TRUE(device->isEffectPlaying(id));
    late->stopAllEffects();
    EXPECT_FALSE(device->isEffectPlaying(id));
}

TEST_F(LateAudioTest, EffectsArePreloadedAndUnloadedOnTheSoundThread) {
    // 20 seconds at 44100 are 882000 samples, enough work that the calls after it tend to arrive
    // while it is still queued or decoding.
    writeTone(folder_ + "/long.wav", 20.0, 44100);
    auto late = lateAudio();
    gate_.set_value();
    sdl::SdlMixerAudio* device = late->waitForDevice();
    ASSERT_NE(device, nullptr);

    late->preloadEffect("long.wav");
    late->preloadEffect("tone.wav");
    late->unloadEffect("tone.wav");  // most likely still queued, or being decoded
    ASSERT_EQ(late->waitForDevice(), device);
    EXPECT_TRUE(device->isEffectLoaded("long.wav"));
    EXPECT_FALSE(device->isEffectLoaded("tone.wav")) << "unloaded before it was decoded";

    // Idle and already decoded, so it is gone at once, without waiting for the sound thread.
    late->unloadEffect("long.wav");
    EXPECT_FALSE(device->isEffectLoaded("long.wav"));
    late->preloadEffect("long.wav");
    late->unloadEffect("long.wav");
    late->preloadEffect("long.wav");  // asked for again while it may be decoding
    late->waitForDevice();
    // The last of the three requests decides, whatever the thread had reached when each came in.
    EXPECT_TRUE(device->isEffectLoaded("long.wav"));
    std::remove((folder_ + "/long.wav").c_str());
}

TEST_F(LateAudioTest, MusicPausedOrStoppedBeforeTheDeviceOpensStaysSo) {
    for (const bool stop : {false, true}) {
        auto late = lateAudio();
        late->playMusic("music.wav", true);
        if (stop)
            late->stopMusic();
        else
            late->pauseMusic();
        EXPECT_FALSE(late->isMusicPlaying());
        gate_.set_value();
        ASSERT_NE(late->waitForDevice(), nullptr);
        EXPECT_FALSE(late->isMusicPlaying()) << (stop ? "stopped" : "paused");
        late->resumeMusic();
        EXPECT_EQ(late->isMusicPlaying(), !stop) << "a paused track resumes, a stopped one not";
        late.reset();
        // A promise hands out its future once and takes a value once, so the next round needs a
        // new one; late is gone by then, and its device with it.
        gate_ = std::promise<void>();
    }
}

}  // namespace
