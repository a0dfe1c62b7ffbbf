// The generated sounds, decoded from the MP3s the game plays and measured: no offset, no click
// at the end, and the generator's refusal of sounds that would have either (or worse).
#include <cmath>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "audio.h"
#include "generated.h"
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
