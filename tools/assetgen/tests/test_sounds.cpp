// The generated sounds, decoded from the MP3s the game plays and measured: no offset, no click
// at the end, and the generator's refusal of sounds that would have either (or worse).
#include <cmath>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "audio.h"
#include "generated.h"
#include "loudness.h"
#include "sound_measure.h"

namespace {

using ag::Entry;
using ag::Kind;
using ag::Sound;

// ------------------------------------------------------------------ the generator's checks

Sound sine(float seconds, float hz, float amp, float decay) {
    Sound s;
    for (size_t i = 0; i < size_t(seconds * 44100); ++i) {
        float t = i / 44100.f;
        s.data.push_back(amp * std::exp(-t / decay) * std::sin(6.2831853f * hz * t));
    }
    return s;
}

TEST(SoundFaults, TheGeneratorRefusesWhatWouldClickOrDrift) {
    struct Case {
        const char* what;
        Sound sound;
        const char* fault;  // the start of the message; "" for none
    };
    std::vector<Case> cases;
    cases.push_back({"a ping that dies away", sine(0.5f, 880, 0.5f, 0.04f), ""});
    Sound nan = sine(0.5f, 880, 0.5f, 0.04f);
    nan.data[20000] = std::nanf("");
    cases.push_back({"a NaN", nan, "sample 20000 of 22050 is not a finite number"});
    Sound inf = sine(0.5f, 880, 0.5f, 0.04f);
    inf.data[3] = INFINITY;
    cases.push_back({"an infinity", inf, "sample 3 of 22050 is not a finite number"});
    Sound offset = sine(0.5f, 880, 0.5f, 0.04f);
    for (float& v : offset.data)
        v += 0.02f;
    cases.push_back({"an offset", offset, "a DC offset of 0.02"});
    cases.push_back({"a bell cut off at -26 dB", sine(0.5f, 880, 0.5f, 0.1f), "it stops while"});
    Sound loop = sine(0.5f, 880, 0.5f, 0.1f);
    loop.loop = true;
    cases.push_back({"a loop, which never stops", loop, ""});
    Sound stereo = sine(0.5f, 880, 0.5f, 0.04f);
    stereo.channels = 2;
    for (size_t i = 1; i < stereo.data.size(); i += 2)
        stereo.data[i] = 0.01f;
    cases.push_back({"an offset in one channel", stereo, "a DC offset of 0.0100"});
    cases.push_back({"nothing", Sound{}, "it has no samples"});
    for (const Case& c : cases) {
        std::string fault = ag::soundFault(c.sound);
        if (*c.fault == 0)
            EXPECT_EQ(fault, "") << c.what;
        else
            EXPECT_EQ(fault.rfind(c.fault, 0), 0u) << c.what << ": " << fault;
    }
}

// ------------------------------------------------------------------ the loudness meter

Sound tone(float hz, float amp, float seconds, int channels = 1, float silence = 0) {
    Sound s;
    s.channels = channels;
    size_t on = size_t(seconds * 44100), total = on + size_t(silence * 44100);
    for (size_t i = 0; i < total; ++i)
        for (int c = 0; c < channels; ++c)
            s.data.push_back(i < on ? amp * std::sin(6.2831853f * hz * (i / 44100.f)) : 0.f);
    return s;
}

// A sine of amplitude 0.1 has a mean square of 0.005, -23.01 dB; BS.1770 reads it as that
// plus the K-weighting's gain at its frequency (from the standard's 48 kHz filter: +0.69 dB at
// 997 Hz, +4.01 at 5 kHz, -1.13 at 100 Hz, -8.30 at 30 Hz) minus 0.691.
TEST(Loudness, TheMeterReadsWhatTheStandardDoes) {
    struct Case {
        const char* what;
        Sound sound;
        double lufs;
    };
    const Case cases[] = {
        {"997 Hz at -20 dBFS", tone(997, 0.1f, 2), -23.01},
        {"997 Hz at full scale", tone(997, 1, 2), -3.01},
        {"5 kHz", tone(5000, 0.1f, 2), -23.01 - 0.69 + 4.01},
        {"100 Hz", tone(100, 0.1f, 2), -23.01 - 0.69 - 1.13},
        {"30 Hz", tone(30, 0.1f, 2), -23.01 - 0.69 - 8.30},
        {"both channels", tone(997, 0.1f, 2, 2), -20.0},
        // A quarter of the window's energy: 6 dB down.
        {"a 100 ms burst", tone(997, 0.1f, 0.1f, 1, 1), -29.03},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ag::loudestWindow(c.sound), c.lufs, 0.06) << c.what;
    EXPECT_EQ(ag::loudestWindow(tone(997, 0, 1)), ag::kSilentLufs);
}

TEST(Loudness, TheMeanOfALoopLeavesOutItsQuietStretches) {
    // Two seconds at -23 LUFS and two 40 dB below, as 40 blocks of 400 ms: the relative gate
    // drops the 17 quiet ones and keeps the 17 loud ones and the 6 that straddle a change
    // (3/4, 1/2 and 1/4 loud at each), which hold 20 blocks' worth of the tone.
    Sound s = tone(997, 0.1f, 2);
    Sound quiet = tone(997, 0.001f, 2);
    s.data.insert(s.data.end(), quiet.data.begin(), quiet.data.end());
    EXPECT_NEAR(ag::integratedLoudness(s, ag::Edges::Loop), -23.01 + 10 * std::log10(20 / 23.),
                0.05);
    // Without the quiet half it is the tone's own loudness; a loop's windows wrap round.
    EXPECT_NEAR(ag::integratedLoudness(tone(997, 0.1f, 2), ag::Edges::Loop), -23.01, 0.05);
}

// ------------------------------------------------------------------ the decoded sounds

struct Decoded {
    const Entry* entry;
    Sound sound;
};

class GeneratedSounds : public agtest::Generated {
protected:
    // Every sound of the manifest, decoded once for all the tests of a run.
    static const std::vector<Decoded>& sounds() {
        static std::vector<Decoded> all;
        if (!all.empty()) return all;
        for (const Entry& e : manifest().entries) {
            if (e.kind != Kind::Sound) continue;
            Decoded d{&e, {}};
            std::string err;
            EXPECT_TRUE(agtest::decodeMp3(ASSETGEN_LAME, dirA() + "/" + e.name, d.sound, err))
                << err;
            all.push_back(std::move(d));
        }
        return all;
    }
};

TEST_F(GeneratedSounds, HaveNoOffsetAndEndQuietly) {
    for (const Decoded& d : sounds()) {
        SCOPED_TRACE(d.entry->name);
        Sound s = d.sound;
        // Only the music loops; every effect must die away before it stops.
        s.loop = d.entry->recipe == "music";
        EXPECT_EQ(ag::soundFault(s), "");
    }
}

}  // namespace
