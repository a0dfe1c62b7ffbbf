// The generated sounds, decoded from the MP3s the game plays and measured: no offset, no click
// at the end, and the generator's refusal of sounds that would have either (or worse).
#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "audio.h"
#include "files.h"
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

// A manifest whose sounds name no kind, or one the generator does not know, is refused before
// anything is made, each line named.
TEST(SoundFaults, ASoundMustNameAKnownKindOfLoudness) {
    std::string dir = agtest::tempDir("kinds"), err;
    ASSERT_FALSE(dir.empty());
    ASSERT_TRUE(ag::writeFile(dir + "/m.txt",
                              "sound sounds/a.mp3 - click\n"
                              "sound sounds/b.mp3 - click loudness=ui\n"
                              "sound sounds/c.mp3 - click loudness=loud\n",
                              err))
        << err;
    std::string cmd = std::string(ASSETGEN_BIN) + " --manifest " + dir + "/m.txt --out " + dir +
                      "/out --key " + ASSETGEN_KEY + " --fonts " + ASSETGEN_FONTS + " --lame " +
                      ASSETGEN_LAME + " 2> " + dir + "/err.txt";
    EXPECT_FALSE(ag::runProgram({"/bin/sh", "-c", cmd}, err));
    std::string text;
    ASSERT_TRUE(agtest::readText(dir + "/err.txt", text));
    EXPECT_NE(text.find(dir + "/m.txt:1: sounds/a.mp3 needs loudness= with a known kind of "
                              "sound, not \"\""),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(dir + "/m.txt:3: sounds/c.mp3 needs loudness="), std::string::npos) << text;
    EXPECT_EQ(text.find("m.txt:2:"), std::string::npos) << text;
    agtest::removeTree(dir);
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
// 997 Hz, +4.01 at 5 kHz, -1.13 at 100 Hz, -8.30 at 30 Hz) minus 0.691. A mono sound is read as
// it is heard, on both channels: 3.01 dB over its one channel, as loud as the stereo tone.
TEST(Loudness, TheMeterReadsWhatTheStandardDoes) {
    struct Case {
        const char* what;
        Sound sound;
        double lufs;
    };
    const Case cases[] = {
        {"997 Hz at -20 dBFS", tone(997, 0.1f, 2), -23.01 + 3.01},
        {"997 Hz at full scale", tone(997, 1, 2), 0.0},
        {"5 kHz", tone(5000, 0.1f, 2), -20.0 - 0.69 + 4.01},
        {"100 Hz", tone(100, 0.1f, 2), -20.0 - 0.69 - 1.13},
        {"30 Hz", tone(30, 0.1f, 2), -20.0 - 0.69 - 8.30},
        {"both channels", tone(997, 0.1f, 2, 2), -20.0},
        // A quarter of the window's energy: 6 dB down.
        {"a 100 ms burst", tone(997, 0.1f, 0.1f, 1, 1), -29.03 + 3.01},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ag::loudestWindow(c.sound), c.lufs, 0.06) << c.what;
    EXPECT_EQ(ag::loudestWindow(tone(997, 0, 1)), ag::kSilentLufs);
}

TEST(Loudness, TheMeanOfALoopLeavesOutItsQuietStretches) {
    // Two seconds at -20 LUFS (a mono tone, heard on both channels) and two 40 dB below, as 40
    // blocks of 400 ms: the relative gate drops the 17 quiet ones and keeps the 17 loud ones and
    // the 6 that straddle a change (3/4, 1/2 and 1/4 loud at each), which hold 20 blocks' worth of
    // the tone.
    Sound s = tone(997, 0.1f, 2);
    Sound quiet = tone(997, 0.001f, 2);
    s.data.insert(s.data.end(), quiet.data.begin(), quiet.data.end());
    EXPECT_NEAR(ag::integratedLoudness(s, ag::Edges::Loop), -20.0 + 10 * std::log10(20 / 23.),
                0.05);
    // Without the quiet half it is the tone's own loudness; a loop's windows wrap round.
    EXPECT_NEAR(ag::integratedLoudness(tone(997, 0.1f, 2), ag::Edges::Loop), -20.0, 0.05);
}

// ------------------------------------------------------------------ the decoded sounds

struct Decoded {
    const Entry* entry;
    Sound sound;
};

class GeneratedSounds : public agtest::Generated {
protected:
    // The manifest's sounds, each decoded when a test first asks for it.
    static const Decoded& decoded(const Entry& e) {
        static std::map<std::string, Decoded> cache;
        auto it = cache.find(e.name);
        if (it != cache.end()) return it->second;
        Decoded& d = cache[e.name];
        d.entry = &e;
        std::string err;
        EXPECT_TRUE(agtest::decodeMp3(ASSETGEN_LAME, dirA() + "/" + e.name, d.sound, err)) << err;
        d.sound.loop = e.recipe == "music";
        return d;
    }
    // Those of one recipe, or all of them.
    static std::vector<const Decoded*> made(const std::string& recipe = "") {
        std::vector<const Decoded*> out;
        for (const Entry& e : manifest().entries)
            if (e.kind == Kind::Sound && (recipe.empty() || e.recipe == recipe))
                out.push_back(&decoded(e));
        return out;
    }
    static const Decoded& named(const std::string& name) {
        for (const Entry& e : manifest().entries)
            if (e.kind == Kind::Sound && e.name == name) return decoded(e);
        ADD_FAILURE() << "no sound " << name;
        static Decoded none{nullptr, {}};
        return none;
    }
};

TEST_F(GeneratedSounds, HaveNoOffsetAndEndQuietly) {
    for (const Decoded* d : made()) {
        SCOPED_TRACE(d->entry->name);
        // Only the music loops; every effect must die away before it stops.
        EXPECT_EQ(ag::soundFault(d->sound), "");
    }
}

double peakDb(const Sound& s) {
    float peak = 0;
    for (float v : s.data)
        peak = std::max(peak, std::fabs(v));
    return 20 * std::log10(std::max(peak, 1e-9f));
}

TEST_F(GeneratedSounds, PlayAtTheLoudnessOfTheirKind) {
    for (const Decoded* d : made()) {
        SCOPED_TRACE(d->entry->name);
        const ag::LoudnessKind* kind = ag::loudnessKind(d->entry->str("loudness"));
        ASSERT_NE(kind, nullptr);
        EXPECT_NEAR(ag::measuredLoudness(d->sound), kind->lufs, 0.3) << kind->name;
        // Encoding moves a peak by a fraction of a decibel.
        EXPECT_LE(peakDb(d->sound), kind->peakDb + 0.5) << kind->name;
    }
}

TEST_F(GeneratedSounds, TheMusicIsABedUnderTheEffects) {
    double quietestCut = 0, loudestMusic = -200;
    for (const Decoded* d : made("cut"))
        quietestCut = std::min(quietestCut, ag::measuredLoudness(d->sound));
    for (const Decoded* d : made("music"))
        loudestMusic = std::max(loudestMusic, ag::measuredLoudness(d->sound));
    // A cut lasts a tenth of the 400 ms it is measured over, so to the ear it stands some 6 LU
    // over the music at 2 on the meter: over it, and the music still heard under play.
    EXPECT_LE(loudestMusic, quietestCut - 1.5);
    EXPECT_GE(loudestMusic, quietestCut - 4);
    // The swoosh plays at every touch and comes before the cut: it sits well under it.
    EXPECT_LE(ag::measuredLoudness(named("sounds/opensword.mp3").sound), quietestCut - 5);
}

// A busy minute of each level's music: a swipe every 0.8 s, each opening with the swoosh and
// cutting up to four fruit 45 ms apart, and now and then a star.
TEST_F(GeneratedSounds, BusyPlayLeavesHeadroom) {
    std::vector<const Decoded*> cuts = made("cut");
    ASSERT_EQ(cuts.size(), 12u);
    const Sound& swoosh = named("sounds/opensword.mp3").sound;
    const Sound& star = named("sounds/starsnd.mp3").sound;
    const int perSwipe[8] = {1, 2, 3, 1, 0, 2, 4, 3};
    for (int theme = 1; theme <= 4; ++theme) {
        std::string music = "sounds/pagebgsound" + std::to_string(theme) + ".mp3";
        std::vector<agtest::Cue> cues;
        uint32_t pick = 12345u + uint32_t(theme);
        for (int k = 0; k < 74; ++k) {
            double t = 0.4 + 0.8 * k;
            cues.push_back({&swoosh, t});
            for (int i = 0; i < perSwipe[k % 8]; ++i) {
                pick = pick * 1664525u + 1013904223u;
                cues.push_back({&cuts[(pick >> 16) % 12]->sound, t + 0.05 + 0.045 * i});
            }
            if (k % 8 == 5) cues.push_back({&star, t + 0.3});
        }
        EXPECT_EQ(agtest::clippingBursts(named(music).sound, cues, 60), 0) << music;
    }
}

TEST_F(GeneratedSounds, TheSwooshIsAQuickSoftBreath) {
    const Sound& s = named("sounds/opensword.mp3").sound;
    std::vector<double> p = agtest::powerSpectrum(s);
    EXPECT_LE(agtest::loudestMoment(s), 0.06);
    EXPECT_LE(agtest::powerShare(p, s.rate, 2000, 30000), 0.35) << "harsh";
    EXPECT_GE(agtest::spectralFlatness(p, s.rate, 150, 3000), 0.1) << "not air";
}

TEST_F(GeneratedSounds, EachCutIsJuiceRatherThanATone) {
    for (const Decoded* d : made("cut")) {
        SCOPED_TRACE(d->entry->name);
        std::vector<double> p = agtest::powerSpectrum(d->sound);
        EXPECT_GE(agtest::spectralFlatness(p, d->sound.rate, 150, 10000), 0.09);
        EXPECT_LE(agtest::powerShare(p, d->sound.rate, 0, 150), 0.1) << "a thunk in front";
    }
}

TEST_F(GeneratedSounds, TheTwelveCutsSoundDifferent) {
    std::vector<const Decoded*> cuts = made("cut");
    std::vector<std::vector<double>> bands;
    for (const Decoded* d : cuts)
        bands.push_back(agtest::bandLevels(agtest::powerSpectrum(d->sound), d->sound.rate));
    for (size_t a = 0; a < cuts.size(); ++a)
        for (size_t b = a + 1; b < cuts.size(); ++b)
            EXPECT_GE(agtest::spectralDistance(bands[a], bands[b]), 3.5)
                << cuts[a]->entry->name << " and " << cuts[b]->entry->name;
}

// What a phone's speaker takes away: little from the music and the explosion, whose weight
// must come through, and not most of any other sound either.
TEST_F(GeneratedSounds, EverySoundCarriesOnAPhoneSpeaker) {
    for (const Decoded* d : made()) {
        SCOPED_TRACE(d->entry->name);
        bool weighty = d->entry->recipe == "music" || d->entry->recipe == "explosion";
        double lost = ag::measuredLoudness(d->sound) -
                      ag::measuredLoudness(agtest::throughSmallSpeaker(d->sound));
        EXPECT_LE(lost, weighty ? 2.5 : 5);
        if (!weighty) continue;
        std::vector<double> p = agtest::powerSpectrum(d->sound);
        EXPECT_LE(agtest::powerShare(p, d->sound.rate, 0, d->sound.loop ? 300 : 100), 0.45);
    }
}

TEST_F(GeneratedSounds, TheMusicIsStereoAndFreeOfDrift) {
    for (const Decoded* d : made("music")) {
        SCOPED_TRACE(d->entry->name);
        EXPECT_LE(agtest::channelCorrelation(d->sound), 0.9);
        EXPECT_LE(agtest::powerShare(agtest::powerSpectrum(d->sound), d->sound.rate, 0, 20), 0.005);
    }
}

// Where a loop wraps round, the step from its last sample to its first is no larger than the
// steps the music itself takes (all but the largest thousandth of them).
TEST_F(GeneratedSounds, TheLoopsJoinWithoutASeam) {
    for (const Decoded* d : made("music")) {
        SCOPED_TRACE(d->entry->name);
        const Sound& s = d->sound;
        size_t frames = s.data.size() / 2;
        ASSERT_GT(frames, 44100u);
        for (size_t c = 0; c < 2; ++c) {
            std::vector<float> steps;
            for (size_t i = 0; i + 1 < frames; ++i)
                steps.push_back(std::fabs(s.data[(i + 1) * 2 + c] - s.data[i * 2 + c]));
            std::nth_element(steps.begin(), steps.begin() + long(steps.size() * 999 / 1000),
                             steps.end());
            float usual = steps[steps.size() * 999 / 1000];
            EXPECT_LE(std::fabs(s.data[c] - s.data[(frames - 1) * 2 + c]), usual)
                << "channel " << c;
        }
    }
}

}  // namespace

// The explosion starts with the cut, and its fireball shows half a second later: the crack and
// the body must land with the fireball, with no more than a fuse's hiss before it.
TEST_F(GeneratedSounds, TheBangLandsWithTheFireball) {
    constexpr double kFireballAt = 0.5;  // the bomb's explosion frames start this long after a cut
    const Sound& s = named("sounds/explode.mp3").sound;
    ASSERT_FALSE(s.data.empty());
    double before = 0, total = 0, loudest = 0, loudestAt = 0;
    const size_t window = static_cast<size_t>(s.rate / 100) * static_cast<size_t>(s.channels);
    for (size_t start = 0; start + window <= s.data.size(); start += window) {
        double energy = 0;
        for (size_t i = start; i < start + window; ++i)
            energy += double(s.data[i]) * s.data[i];
        const double at = double(start / static_cast<size_t>(s.channels)) / s.rate;
        total += energy;
        if (at + 0.01 <= kFireballAt) before += energy;
        if (energy > loudest) {
            loudest = energy;
            loudestAt = at;
        }
    }
    EXPECT_LT(before / total, 0.05) << "heard before it is seen";
    EXPECT_GE(loudestAt, kFireballAt - 0.01);
    EXPECT_LT(loudestAt, kFireballAt + 0.15) << "the bang comes late after the fireball";
}
