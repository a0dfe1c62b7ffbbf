// The sounds' common ground (the loudness of each kind, the checks a sound must pass, WAV
// bytes, the effects' voices) and the effects besides the blade's: the fuse and the explosion,
// and the little jingles and clicks of the menus and result screens.
#include "audio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "loudness.h"
#include "sfx.h"
#include "synth.h"

namespace ag {

const std::vector<LoudnessKind>& loudnessKinds() {
    static const std::vector<LoudnessKind> kinds = {
        {"cut", -24, -6},   {"swoosh", -30, -11},   {"ui", -24, -4},    {"jingle", -20, -6},
        {"fuse", -25, -10}, {"explosion", -17, -4}, {"music", -26, -9},
    };
    return kinds;
}

// Returns a pointer into the shared table, or null for an unknown name, which callers have to
// check.
const LoudnessKind* loudnessKind(const std::string& name) {
    for (const LoudnessKind& k : loudnessKinds())
        if (name == k.name) return &k;
    return nullptr;
}

// A loop is measured as a whole with its ends joined, a one-shot by its loudest window, so a long
// quiet tail doesn't pull down the figure for a short hit.
double measuredLoudness(const Sound& s) {
    return s.loop ? integratedLoudness(s, Edges::Loop) : loudestWindow(s, Edges::Silence);
}

// Scales the samples in place to the kind's loudness plus makeUpDb. A silent sound is refused
// untouched, as no gain could level it, but one refused for its peak has already been scaled, so
// don't use the samples after a false result.
bool levelSound(Sound& s, const LoudnessKind& kind, double makeUpDb, std::string& error) {
    double now = measuredLoudness(s);
    if (now <= kSilentLufs) {
        error = "it is silent";
        return false;
    }
    // A difference in dB becomes a factor: a "cut" measured at -30 with no make-up needs 8 dB to
    // reach -22, a gain of about 2.51.
    float gain = float(std::pow(10.0, (kind.lufs + makeUpDb - now) / 20));
    float peak = 0;
    for (float& v : s.data)
        peak = std::max(peak, std::fabs(v *= gain));
    // The make-up gain is taken off again before the check, so a peak of -4 dBFS with 3 dB of
    // make-up counts as -7. The floor of 1e-9 keeps the logarithm finite.
    float db = 20 * std::log10(std::max(peak, 1e-9f)) - float(makeUpDb);
    if (db > kind.peakDb) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "levelled to %.0f LUFS as a sound of kind %s, its peak reaches %.1f dBFS, "
                      "above the %.0f dBFS that kind may reach",
                      double(kind.lufs), kind.name, double(db), double(kind.peakDb));
        error = text;
        return false;
    }
    return true;
}

// Returns the first fault found as text, or an empty string if the sound passes. The finite check
// has to come before the level checks: a NaN compares false with any limit and would slip through
// them.
std::string soundFault(const Sound& s) {
    size_t ch = size_t(std::max(1, s.channels)), frames = s.data.size() / ch;
    if (frames == 0) return "it has no samples";
    for (size_t i = 0; i < s.data.size(); ++i)
        if (!std::isfinite(s.data[i]))
            return "sample " + std::to_string(i / ch) + " of " + std::to_string(frames) +
                   " is not a finite number";
    char text[160];
    // Each channel is averaged alone, since opposite offsets in two channels would cancel in a
    // common mean.
    for (size_t c = 0; c < ch; ++c) {
        double sum = 0;
        for (size_t i = 0; i < frames; ++i)
            sum += s.data[i * ch + c];
        double dc = sum / double(frames);
        if (std::fabs(dc) > kMaxDcOffset) {
            std::snprintf(text, sizeof text,
                          "a DC offset of %.4f of full scale (at most %.4f is allowed)", dc,
                          double(kMaxDcOffset));
            return text;
        }
    }
    // A loop has no end to die away at, so the tail check is for one-shots.
    if (s.loop) return "";
    // A sound shorter than the tail span is checked over its whole length.
    size_t tail = std::min(frames, size_t(kEndSeconds * float(s.rate)));
    float peak = 0;
    for (size_t i = (frames - tail) * ch; i < s.data.size(); ++i)
        peak = std::max(peak, std::fabs(s.data[i]));
    float db = peak > 0 ? 20 * std::log10(peak) : -200.f;
    if (db > kEndLevelDb) {
        std::snprintf(text, sizeof text,
                      "it stops while still sounding: its last %.0f ms reach %.1f dBFS, above %.0f",
                      double(kEndSeconds * 1000), double(db), double(kEndLevelDb));
        return text;
    }
    return "";
}

// Writes a 44-byte header and then 16-bit samples, channels interleaved as in s.data. Shifting the
// bytes out one by one gives the little-endian order WAV needs on any host.
std::vector<uint8_t> wavBytes(const Sound& s) {
    uint32_t n = uint32_t(s.data.size());
    uint32_t dataBytes = n * 2;
    std::vector<uint8_t> out(44 + dataBytes);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out[at + i] = uint8_t(v >> (8 * i));
    };
    auto put16 = [&](size_t at, uint16_t v) {
        out[at] = uint8_t(v);
        out[at + 1] = uint8_t(v >> 8);
    };
    std::memcpy(&out[0], "RIFF", 4);
    // The RIFF size leaves out the eight bytes of the tag and of the size field itself, hence 36
    // and not 44.
    put32(4, 36 + dataBytes);
    std::memcpy(&out[8], "WAVEfmt ", 8);
    put32(16, 16);
    // Format 1 is plain integer PCM, whose format chunk is the 16 bytes announced just before.
    put16(20, 1);
    put16(22, uint16_t(s.channels));
    put32(24, uint32_t(s.rate));
    put32(28, uint32_t(s.rate * s.channels * 2));
    put16(32, uint16_t(s.channels * 2));
    put16(34, 16);
    std::memcpy(&out[36], "data", 4);
    put32(40, dataBytes);
    for (uint32_t i = 0; i < n; ++i) {
        // Clamping comes before the conversion because a value beyond full scale wouldn't fit 16
        // bits. Full scale maps to 32767 and -32767.
        float v = std::max(-1.f, std::min(1.f, s.data[i]));
        put16(44 + i * 2, uint16_t(int16_t(std::lround(v * 32767.f))));
    }
    return out;
}

namespace sfx {

// A squared sine rise, then an exponential fall. The fall alone would never reach zero, so a
// cosine taper over the last fifth of the length brings it there: at nine tenths of the length the
// taper is 0.5.
float burstEnv(float t, float attack, float decay) {
    float len = burstLength(attack, decay);
    if (t <= 0 || t >= len) return 0;
    float rise = t < attack ? std::sin(kHalfTau * 0.5f * t / attack) : 1.f;
    float fall = t < attack ? 1.f : std::exp(-(t - attack) / decay);
    float u = t / len;
    float taper = u < 0.8f ? 1.f : 0.5f + 0.5f * std::cos(kHalfTau * (u - 0.8f) / 0.2f);
    return rise * rise * fall * taper;
}

// Mixes a struck note into b. The overtones at 2.76 and 5.4 times the pitch are not harmonics,
// which makes it metallic, and they die sooner than the fundamental. dur sets the decay, not a
// cut-off: 0.6 gives a decay time of 0.18 s, and the note rings out from there.
void bell(Buf& b, float at, float hz, float dur, float gain) {
    size_t o = size_t(at * kRate), n = size_t((0.002f + ringOut(dur * 0.3f)) * kRate);
    // Has to come before the loop, which indexes b up to o + n without a check.
    room(b, o, n);
    for (size_t i = 0; i < n; ++i) {
        float t = i / kRate;
        float e = adEnv(t, 0.002f, dur * 0.3f);
        float v = std::sin(kTau * hz * t) +
                  0.35f * std::sin(kTau * hz * 2.76f * t) * std::exp(-t * 8) +
                  0.2f * std::sin(kTau * hz * 5.4f * t) * std::exp(-t * 18);
        b[o + i] += v * e * gain;
    }
}

// Mixes in a filtered saw or square note that holds for dur and releases over a further 0.08 s;
// leave space for both when sizing a buffer.
void tone(Buf& b, float at, float hz, float dur, float gain, float bright, bool saw, float vib) {
    size_t o = size_t(at * kRate), n = size_t((dur + 0.08f) * kRate);
    room(b, o, n);
    Biquad lp;
    lp.set(Biquad::LP, bright, 0.8f);
    float ph = 0;
    for (size_t i = 0; i < n; ++i) {
        float t = i / kRate;
        // Vibrato at 5.5 Hz grows to full depth over the first third of a second, so short notes
        // stay nearly steady. A vib of 0.01 swings the pitch by 1 percent either way.
        float f = hz * (1 + vib * std::sin(kTau * 5.5f * t) * std::min(1.f, t * 3));
        // The phase is summed step by step because the frequency moves; computing it from t times
        // f would bend the pitch wrongly. Wrapping it below 1 keeps its float precision.
        ph += f / kRate;
        ph -= std::floor(ph);
        float v = saw ? sawAt(ph, f / kRate) : squareAt(ph, f / kRate) * 0.7f;
        b[o + i] += lp.run(v) * arEnv(t, 0.01f, dur, 0.08f) * gain;
    }
}

void noiseBurst(Buf& b, float at, float dur, Biquad::Type type, float f0, float f1, float q,
                float gain, float attack, uint32_t seed) {
    size_t o = size_t(at * kRate), n = size_t(dur * kRate);
    room(b, o, n);
    Noise nz(seed);
    Biquad f;
    for (size_t i = 0; i < n; ++i) {
        float t = i / kRate, u = t / dur;
        // The filter is retuned every 32 samples to save work, starting at sample 0 so that it is
        // set before its first use. The sweep is even in pitch: from 500 to 3000 Hz its midpoint
        // is about 1225. Both ends must be above zero.
        if (i % 32 == 0) f.set(type, f0 * std::pow(f1 / f0, u), q);
        float e = std::min(1.f, t / attack) * std::pow(1 - u, 1.5f);
        b[o + i] += f.run(nz.next()) * e * gain;
    }
}

// The glide takes dur and then holds f1, while decay alone shapes the loudness. The length covers
// whichever of the two lasts longer.
void chirp(Buf& b, float at, float f0, float f1, float dur, float gain, float decay) {
    size_t o = size_t(at * kRate), n = size_t(std::max(dur, 0.002f + ringOut(decay)) * kRate);
    room(b, o, n);
    float ph = 0;
    for (size_t i = 0; i < n; ++i) {
        float t = i / kRate, u = std::min(1.f, t / dur);
        float f = f0 * std::pow(f1 / f0, u);
        ph += f / kRate;
        b[o + i] += std::sin(kTau * ph) * adEnv(t, 0.002f, decay) * gain;
    }
}

void fadeOut(Buf& b, float seconds) {
    size_t n = std::min(b.size(), size_t(seconds * kRate));
    // Counting from i + 1 brings the very last sample down to zero. A buffer shorter than the fade
    // is faded from its start.
    for (size_t i = 0; i < n; ++i)
        b[b.size() - n + i] *= 0.5f + 0.5f * std::cos(kHalfTau * float(i + 1) / float(n));
}

// Drive is relative to the buffer's own peak, so quiet and loud input are bent alike, and the peak
// keeps its level while weaker samples rise. With a drive of 1.5, a sample at half the peak comes
// out at about 0.70 of it. Drive must not be zero.
void saturate(Buf& b, float drive) {
    float peak = 0;
    for (float v : b)
        peak = std::max(peak, std::fabs(v));
    if (peak <= 0) return;
    float k = drive / peak, back = peak / std::tanh(drive);
    for (float& v : b)
        v = std::tanh(v * k) * back;
}

// Turns peaks down until none stands more than crestDb above the loudest window's loudness. That
// loudness is measured once, before any gain is applied.
void limitCrest(Buf& b, float crestDb) {
    const size_t ahead = size_t(0.0015f * kRate);
    const float recover = 1 / (0.03f * kRate);
    Sound s;
    s.data = b;
    float ceiling = float(std::pow(10.0, (loudestWindow(s) + crestDb) / 20));
    size_t n = b.size();
    // The gain each sample needs, its minimum over the 3 ms around it, and the mean of that over
    // the same span: a mean of minima that all include a sample stays at or below what that
    // sample needs, so no peak passes the ceiling.
    std::vector<float> need(n), low(n);
    for (size_t i = 0; i < n; ++i) {
        float a = std::fabs(b[i]);
        // The gain that brings this sample to the ceiling: with a ceiling of 0.5, a sample of 1.0
        // needs 0.5 and one of 0.3 needs none.
        need[i] = a > ceiling ? ceiling / a : 1.f;
    }
    for (size_t i = 0; i < n; ++i) {
        float m = 1;
        for (size_t k = i > ahead ? i - ahead : 0; k <= std::min(n - 1, i + ahead); ++k)
            m = std::min(m, need[k]);
        low[i] = m;
    }
    float gain = 1;
    for (size_t i = 0; i < n; ++i) {
        float sum = 0;
        size_t from = i > ahead ? i - ahead : 0, to = std::min(n - 1, i + ahead);
        for (size_t k = from; k <= to; ++k)
            sum += low[k];
        // The gain drops at once to the smoothed value but climbs back slowly, closing the gap to
        // 1 with a time constant of 30 ms. Taking the smaller of the two keeps it within the bound
        // described above.
        gain = std::min(sum / float(to - from + 1), gain + (1 - gain) * recover);
        b[i] *= gain;
    }
}

// Sets the samples alone; rate, channel count and loop flag stay at Sound's defaults.
Sound mono(Buf b) {
    Sound s;
    s.data = std::move(b);
    return s;
}

}  // namespace sfx

namespace {

using namespace sfx;

Sound fuse(const Entry&) {
    Buf b = buf(2.35f);
    Noise nz(31);
    Biquad hiss, crack;
    hiss.set(Biquad::BP, 5200, 0.9f);
    crack.set(Biquad::HP, 1800, 0.7f);
    float pop = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        float t = i / kRate;
        float flutter = 0.6f + 0.4f * std::sin(kTau * 13 * t) * std::sin(kTau * 3.1f * t);
        // Crackles start at random, about 90 a second, each by resetting pop to full. The decay on
        // the next line halves it in roughly 86 samples.
        if (nz.uni() < 90.f / kRate) pop = 1.f;
        pop *= 0.992f;
        float v = hiss.run(nz.next()) * 0.5f * flutter + crack.run(nz.next() * pop) * 1.2f;
        b[i] = v * arEnv(t, 0.05f, 2.15f, 0.15f);
    }
    return mono(b);
}

// A bang a phone's speaker can carry: a crack, a punchy body whose pitch falls from 160 to
// 70 Hz, driven hard so its harmonics sound in the mid range, a roar that darkens as it spreads,
// a rumble underneath and debris falling. The fireball shows half a second after the cut, so the
// sound opens with the fuse's last hiss rising and the bang lands with the fireball.
constexpr float kBangAt = 0.5f;

Sound explosion(const Entry&) {
    Buf b = buf(2.0f + kBangAt);
    Noise nz(41);
    Biquad crackHp, roarHp, roarLp, rumbleHp, rumbleLp, hissHp;
    crackHp.set(Biquad::HP, 1500, 0.7f);
    roarHp.set(Biquad::HP, 160, 0.7f);
    rumbleHp.set(Biquad::HP, 55, 0.7f);
    rumbleLp.set(Biquad::LP, 320, 0.7f);
    hissHp.set(Biquad::HP, 3000, 0.7f);
    float ph = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const float at = i / kRate;
        if (at < kBangAt) {
            // The hiss swells from nothing and cuts off into the crack.
            const float swell = at / kBangAt;
            b[i] = 0.12f * swell * swell * hissHp.run(nz.next());
            continue;
        }
        const float t = at - kBangAt;
        if (i % 32 == 0) roarLp.set(Biquad::LP, 500 + 4500 * std::exp(-t * 6), 0.8f);
        float crack = crackHp.run(nz.next()) * adEnv(t, 0.001f, 0.015f);
        float roar = roarLp.run(roarHp.run(nz.next())) * adEnv(t, 0.005f, 0.35f);
        ph += (70 + 90 * std::exp(-t * 9)) / kRate;
        float body = std::tanh(3 * std::sin(kTau * ph)) * adEnv(t, 0.003f, 0.16f);
        float rumble = rumbleLp.run(rumbleHp.run(nz.next())) * adEnv(t, 0.03f, 0.5f);
        b[i] = 0.7f * crack + 1.2f * roar + 0.5f * body + 0.8f * rumble;
    }
    // Debris landing: crackles of many sizes, thinning out.
    Noise r(43);
    for (int i = 0; i < 25; ++i) {
        float hz = 1200 + 3500 * r.uni();
        noiseBurst(b, kBangAt + 0.15f + 1.2f * r.uni() * r.uni(), 0.008f + 0.025f * r.uni(),
                   Biquad::BP, hz, hz * 0.8f, 1.2f, 0.5f * (1 - i / 30.f), 0.001f, 100 + i);
    }
    fadeOut(b, 0.5f);
    saturate(b, 1.5f);
    return mono(b);
}

Sound starSound(const Entry&) {
    // Bells 60 ms apart ring into one another, so the rising notes end as a major chord under a
    // thin shimmer of noise.
    Buf b = buf(0.9f);
    float notes[] = {76, 80, 83, 88};
    for (int i = 0; i < 4; ++i)
        bell(b, i * 0.06f, midiHz(notes[i]), 0.6f, 0.4f);
    noiseBurst(b, 0, 0.5f, Biquad::HP, 7000, 9000, 0.7f, 0.12f, 0.01f, 3);
    return mono(b);
}

Sound click(const Entry&) {
    Buf b = buf(0.1f);
    // The decay is much shorter than the glide, so the click is mostly gone before the pitch gets
    // down to 480 Hz.
    chirp(b, 0, 1100, 480, 0.08f, 0.9f, 0.025f);
    noiseBurst(b, 0, 0.008f, Biquad::HP, 3000, 3000, 0.7f, 0.4f, 0.0005f, 9);
    return mono(b);
}

Sound tick(const Entry&) {
    Buf b = buf(0.1f);
    // A Q of 6 narrows the noise enough to give it a pitch, close above that of the chirp.
    noiseBurst(b, 0, 0.05f, Biquad::BP, 1900, 1700, 6, 1.5f, 0.0005f, 11);
    chirp(b, 0, 1250, 1150, 0.06f, 0.5f, 0.015f);
    return mono(b);
}

Sound timeup(const Entry&) {
    Buf b = buf(1.6f);
    float n[] = {79, 76, 72};
    for (int i = 0; i < 3; ++i)
        bell(b, i * 0.22f, midiHz(n[i]), 1.0f, 0.5f);
    // The low notes enter at 0.66 s, three steps of 0.22, just where a fourth bell would fall.
    tone(b, 0.66f, midiHz(60), 0.6f, 0.25f, 1500, true, 0.01f);
    tone(b, 0.66f, midiHz(48), 0.6f, 0.25f, 900, true);
    return mono(b);
}

Sound win(const Entry&) {
    Buf b = buf(2.8f);
    float run[] = {60, 64, 67, 72};
    for (int i = 0; i < 4; ++i)
        tone(b, i * 0.13f, midiHz(run[i]), 0.12f, 0.35f, 3000, true);
    // The held chord enters at 0.55 s, just after the run's four steps of 0.13 s; move the two
    // together.
    for (float m : {72.f, 76.f, 79.f, 84.f})
        tone(b, 0.55f, midiHz(m), 1.5f, 0.22f, 2600, true, 0.006f);
    tone(b, 0.55f, midiHz(48), 1.5f, 0.3f, 800, true);
    for (int i = 0; i < 6; ++i)
        bell(b, 0.55f + i * 0.09f, midiHz(84 + (i % 3) * 4), 0.5f, 0.15f);
    noiseBurst(b, 0.55f, 1.6f, Biquad::HP, 6000, 8000, 0.7f, 0.25f, 0.005f, 5);
    return mono(b);
}

Sound fail(const Entry&) {
    Buf b = buf(2.3f);
    float n[] = {67, 66, 65};
    for (int i = 0; i < 3; ++i)
        tone(b, i * 0.38f, midiHz(n[i]), 0.3f, 0.45f, 2200, true, 0.004f);
    // The last note falls on the fourth step, 3 times 0.38 s, one semitone below the third, and
    // wobbles far more than the others.
    tone(b, 1.14f, midiHz(64), 0.95f, 0.5f, 1900, true, 0.025f);
    tone(b, 1.14f, midiHz(52), 0.95f, 0.3f, 600, true);
    return mono(b);
}

Sound record(const Entry&) {
    Buf b = buf(2.0f);
    // A pentatonic scale over two octaves, so the overlapping bells don't clash.
    float scale[] = {72, 74, 76, 79, 81, 84, 86, 88, 91, 93};
    for (int i = 0; i < 10; ++i)
        bell(b, i * 0.06f, midiHz(scale[i]), 0.5f, 0.3f);
    for (float m : {84.f, 88.f, 91.f, 96.f})
        bell(b, 0.7f, midiHz(m), 1.2f, 0.25f);
    tone(b, 0.7f, midiHz(60), 1.0f, 0.2f, 2000, true, 0.006f);
    noiseBurst(b, 0.6f, 1.2f, Biquad::HP, 8000, 9000, 0.7f, 0.2f, 0.02f, 6);
    return mono(b);
}

Sound count(const Entry&) {
    Buf b = buf(1.3f);
    for (int i = 0; i < 24; ++i) {
        // Each blip is a quarter tone above the last, climbing from 900 Hz to almost an octave
        // higher. The 24 steps of 0.045 s end at 1.08 s, where the closing bell is placed; change
        // the number of steps and the bell together.
        float f = 900 * std::pow(2.f, i / 24.f);
        chirp(b, i * 0.045f, f, f * 1.05f, 0.03f, 0.5f, 0.01f);
    }
    bell(b, 1.08f, midiHz(88), 0.22f, 0.6f);
    return mono(b);
}

Sound target(const Entry&) {
    Buf b = buf(0.9f);
    // The upward sweep swells over 0.15 s and is still sounding when the first bell comes in at
    // 0.22 s.
    noiseBurst(b, 0, 0.3f, Biquad::BP, 500, 3000, 1.5f, 0.8f, 0.15f, 12);
    bell(b, 0.22f, midiHz(79), 0.65f, 0.5f);
    bell(b, 0.3f, midiHz(86), 0.6f, 0.4f);
    return mono(b);
}

// Two dull clunks of a locked latch, pitched where a phone's speaker still plays them.
Sound locked(const Entry&) {
    Buf b = buf(0.4f);
    for (int i = 0; i < 2; ++i) {
        tone(b, i * 0.12f, 360, 0.06f, 0.5f, 2000);
        // A different seed for each clunk keeps the two noises from being identical.
        noiseBurst(b, i * 0.12f, 0.05f, Biquad::BP, 1100, 800, 3, 1.2f, 0.001f, 20 + i);
    }
    return mono(b);
}

Sound page(const Entry&) {
    Buf b = buf(0.32f);
    // The slow attack makes a brush of noise instead of a knock.
    noiseBurst(b, 0, 0.3f, Biquad::BP, 900, 2600, 1.1f, 1.f, 0.08f, 14);
    return mono(b);
}

Sound add5(const Entry&) {
    Buf b = buf(1.0f);
    float n[] = {84, 88, 91, 96};
    for (int i = 0; i < 4; ++i)
        bell(b, i * 0.07f, midiHz(n[i]), 0.55f, 0.4f);
    // The same four notes again, two semitones up, faster and about half as loud, as an answer to
    // the first run.
    for (int i = 0; i < 4; ++i)
        bell(b, 0.36f + i * 0.05f, midiHz(n[i] + 2), 0.45f, 0.22f);
    noiseBurst(b, 0, 0.04f, Biquad::BP, 1900, 1700, 6, 1.f, 0.0005f, 15);
    return mono(b);
}

Sound winstar(const Entry& e) {
    Buf b = buf(1.0f);
    float base[] = {76, 79, 84};
    // Clamping keeps the lookup inside the table: index 2 picks note 79, and 0 falls back to 76.
    // Higher stars ring higher, and the third adds the octave.
    float m = base[std::clamp(e.index, 1, 3) - 1];
    bell(b, 0, midiHz(m), 0.8f, 0.6f);
    bell(b, 0.05f, midiHz(m + 7), 0.7f, 0.35f);
    if (e.index == 3) bell(b, 0.1f, midiHz(m + 12), 0.7f, 0.3f);
    noiseBurst(b, 0, 0.05f, Biquad::LP, 400, 200, 0.7f, 0.6f, 0.001f, 16);
    noiseBurst(b, 0.02f, 0.6f, Biquad::HP, 7000, 9000, 0.7f, 0.15f, 0.01f, 17 + e.index);
    return mono(b);
}

}  // namespace

// Keys are names of sounds, not of loudness kinds, though "fuse" and "explosion" occur as both.
// Assigning replaces an entry already stored under the same name.
void addEffectSounds(std::map<std::string, SoundFn>& t) {
    t["fuse"] = fuse;
    t["explosion"] = explosion;
    t["star"] = starSound;
    t["click"] = click;
    t["tick"] = tick;
    t["timeup"] = timeup;
    t["win"] = win;
    t["fail"] = fail;
    t["record"] = record;
    t["count"] = count;
    t["target"] = target;
    t["locked"] = locked;
    t["page"] = page;
    t["add5"] = add5;
    t["winstar"] = winstar;
}

// Builds a new map on each call, so keep the result when looking up several sounds.
std::map<std::string, SoundFn> allSounds() {
    std::map<std::string, SoundFn> t;
    addEffectSounds(t);
    addBladeSounds(t);
    addMusic(t);
    return t;
}

}  // namespace ag
