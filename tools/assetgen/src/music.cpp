// The music: five little songs (menu and one per theme) with melody, bass, chords and drums,
// each in its own key and tempo, rendered as seamless loops.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio.h"
#include "synth.h"

namespace ag {

namespace {

// A new instrument needs a case in voice() and a level in instGain(), and wet() decides whether it
// gets reverb and echo.
enum class Inst {
    Marimba,
    Pluck,
    Steel,
    Flute,
    Lead,
    Bass,
    SawBass,
    Pad,
    Stab,
    Kick,
    Snare,
    Hat,
    Clap,
    Tom
};

// One note, timed in beats from the start of the loop. While a phrase is being written, midi holds
// a scale-step index; compose() turns it into a real MIDI note when it places the phrase.
struct Ev {
    float beat, len;
    float midi;
    float vel;
    Inst inst;
    float pan;  // -1 left .. 1 right
};

// The recipe of one song. root is the MIDI note of the key, and drums picks the bass pattern as
// well as the drum pattern. For chords only Stab is tested for: another value there plays as Pad.
struct SongDef {
    const char* name;
    float bpm;
    int root;
    bool minor;
    int prog[8];  // scale degree of each bar's chord; the eight bars play twice
    Inst lead, chords, bass;
    int drums;
    uint32_t seed;
};

// The first song is also the one music() falls back to. Each song lasts 64 beats, so "menu" at 112
// beats a minute runs about 34.3 seconds.
const SongDef kSongs[] = {
    {"menu", 112, 60, false, {0, 4, 5, 3, 0, 4, 3, 4}, Inst::Marimba, Inst::Pad, Inst::Bass, 0, 11},
    {"orchard",
     120,
     67,
     false,
     {0, 3, 0, 4, 5, 3, 4, 0},
     Inst::Pluck,
     Inst::Stab,
     Inst::Bass,
     1,
     23},
    {"beach", 104, 65, false, {0, 5, 3, 4, 0, 5, 1, 4}, Inst::Steel, Inst::Stab, Inst::Bass, 2, 37},
    {"dojo", 132, 62, true, {0, 5, 6, 0, 0, 3, 5, 6}, Inst::Flute, Inst::Pad, Inst::SawBass, 3, 41},
    {"night", 140, 57, true, {0, 3, 4, 0, 5, 6, 0, 0}, Inst::Lead, Inst::Pad, Inst::SawBass, 4, 53},
};

const int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
const int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};

struct Scale {
    int root;
    const int* steps;
    // Scale-step index (0 = root, 7 = octave above) to a MIDI note.
    float note(int idx) const {
        // Division rounds down for negative steps too, so s stays in 0..6. For idx = -1, o is -1
        // and s is 6: in a major key that is the semitone just below the root.
        int o = idx >= 0 ? idx / 7 : -((-idx + 6) / 7);
        int s = idx - o * 7;
        return float(root + 12 * o + steps[s]);
    }
};

bool isChordTone(int idx, int degree) {
    // The second % 7 brings negative differences into 0..6. Step 0 against degree 5 gives -5, then
    // 2, so it counts as the third of that chord.
    int s = ((idx - degree) % 7 + 7) % 7;
    return s == 0 || s == 2 || s == 4;
}

// Rhythms of one bar as (start, length) in beats.
struct Rhythm {
    // Number of slots in use; the rest of the arrays stay zero and must not be read.
    int n;
    float at[8], len[8];
};
// The lengths of each rhythm add up to four beats, and each has a note on beats 0 and 2, where
// phrase() puts chord tones. phrase() draws with pick(6), so that number has to follow the size of
// this table.
const Rhythm kRhythms[] = {
    {5, {0, 1, 1.5f, 2, 3}, {1, 0.5f, 0.5f, 1, 1}},
    {6, {0, 0.5f, 1, 2, 2.5f, 3}, {0.5f, 0.5f, 1, 0.5f, 0.5f, 1}},
    {3, {0, 1.5f, 2}, {1.5f, 0.5f, 2}},
    {7, {0, 0.5f, 1, 1.5f, 2, 3, 3.5f}, {0.5f, 0.5f, 0.5f, 0.5f, 1, 0.5f, 0.5f}},
    {4, {0, 1, 2, 3}, {1, 1, 1, 1}},
    {5, {0, 0.75f, 1.5f, 2, 3}, {0.75f, 0.75f, 0.5f, 1, 1}},
};
// The bar that closes a cadence: its last note starts on beat 2 and is held for two beats.
const Rhythm kEnding = {3, {0, 1, 2}, {1, 1, 2}};

// A linear congruential generator whose state wraps at 32 bits. The sequence depends on the seed
// alone, so a song comes out the same on each run, but one extra draw changes the notes after it.
struct Rand {
    uint32_t s;
    uint32_t next() {
        s = s * 1664525u + 1013904223u;
        return s >> 8;
    }
    // next() leaves 24 bits and the divisor is 2 to the 24th, so the result is at least 0 and
    // below 1, with no rounding in the float.
    float uni() { return next() / 16777216.f; }
    int pick(int n) { return int(next() % uint32_t(n)); }
};

// A four-bar phrase over the given chords, as scale-step indices.
std::vector<Ev> phrase(const SongDef& s, const int* chords, int lo, int hi, bool cadence, Rand& r,
                       int& last) {
    std::vector<Ev> out;
    // The melody is a walk: cur is the step sounding now, and each note is chosen relative to it.
    // last brings in the starting step and takes the final one back out.
    int cur = last;
    // Drawn before the loop because the bars with index 0 and 2 must share it.
    int first = r.pick(6);
    for (int bar = 0; bar < 4; ++bar) {
        // Bars 1 and 3 echo the first bar's rhythm, which gives the phrase its shape.
        const Rhythm& rh =
            (bar == 3) ? (cadence ? kEnding : kRhythms[r.pick(6)])
                       : (bar == 2 ? kRhythms[first] : kRhythms[bar == 0 ? first : r.pick(6)]);
        int deg = chords[bar];
        for (int i = 0; i < rh.n; ++i) {
            // True on beats 0 and 2 only. These notes land on the chord, and the ones between them
            // are free steps.
            bool strong = std::fmod(rh.at[i], 2.f) == 0.f;
            int next;
            if (strong) {
                // Nearest chord tone, leaning in the direction of the phrase's arc.
                int dir = bar < 2 ? 1 : -1;
                // The cost is twice the distance, plus one for going against the arc, plus a
                // random 0 or 1. From step 4 in a rising bar, step 5 costs 2 or 3 and step 3 costs
                // 3 or 4. On a tie the lower step stays, as it is tried first.
                int best = cur, bestCost = 1000;
                for (int c = lo; c <= hi; ++c) {
                    // Only chord tones reach the random draw below, so changing lo or hi changes
                    // how many numbers are used up and with them the rest of the tune.
                    if (!isChordTone(c, deg)) continue;
                    int cost = std::abs(c - cur) * 2 + ((c - cur) * dir < 0 ? 1 : 0) + r.pick(2);
                    if (cost < bestCost) bestCost = cost, best = c;
                }
                next = best;
            } else {
                int step = r.uni() < 0.7f ? 1 : 2;
                // Weak beats move one step in about 70 percent of cases, otherwise two. The walk
                // tends upwards in the first two bars and downwards in the last two.
                next = cur + (r.uni() < (bar < 2 ? 0.6f : 0.4f) ? step : -step);
            }
            if (bar == 3 && i == rh.n - 1) {
                // Phrase end: the chord's root, or the key's root for a cadence.
                int target = cadence ? 7 : deg + 7;
                // Moves the target by whole octaves until it is at most four steps from cur, so
                // the phrase does not end on a leap. With degree 4 the target starts at 11; from
                // cur = 5 that is six away, so it becomes 4.
                while (target - cur > 4)
                    target -= 7;
                while (cur - target > 4)
                    target += 7;
                next = target;
            }
            next = std::clamp(next, lo, hi);
            cur = next;
            // The note stops at 92 percent of its slot, which leaves a small gap before the next
            // one. The pitch stored here is still a scale step.
            out.push_back({bar * 4 + rh.at[i], rh.len[i] * 0.92f, float(cur), strong ? 0.9f : 0.72f,
                           s.lead, -0.2f});
        }
    }
    last = cur;
    return out;
}

// Writes the whole 16-bar song as one list: first the melody, then bass, chords and drums bar by
// bar. The list is not sorted by time. render() seeds each note's noise from its place in the
// list, so an event inserted early changes the noise of those after it.
std::vector<Ev> compose(const SongDef& s) {
    Scale sc{s.root, s.minor ? kMinor : kMajor};
    Rand r{s.seed};
    std::vector<Ev> ev;
    int last = 7;
    // Melody: A A' B A' over 16 bars.
    std::vector<Ev> A = phrase(s, s.prog, 3, 12, false, r, last);
    last = 7;
    // A2 keeps the first three bars of A and takes a new fourth bar that closes on the key's root.
    std::vector<Ev> A2 = A;
    {
        // A generator of its own, so that writing this ending does not use up numbers from r,
        // which B draws from next.
        Rand r2{s.seed + 1};
        // The pitches in A are still scale steps here, so one can serve as the starting step for
        // the new phrase.
        int l2 = int(A[A.size() > 4 ? A.size() - 5 : 0].midi);
        std::vector<Ev> end = phrase(s, s.prog + 4, 3, 12, true, r2, l2);
        // Beat 12 is where the fourth bar starts; only that bar of the new phrase is used.
        A2.erase(std::remove_if(A2.begin(), A2.end(), [](const Ev& e) { return e.beat >= 12; }),
                 A2.end());
        for (const Ev& e : end)
            if (e.beat >= 12) A2.push_back(e);
    }
    int lb = 9;
    // Steps 6 to 14 instead of 3 to 12, so the middle section lies higher than the sections around
    // it.
    std::vector<Ev> B = phrase(s, s.prog + 4, 6, 14, false, r, lb);
    auto place = [&](const std::vector<Ev>& p, int bar0) {
        // Each event is copied by value: A2 is placed twice, and converting its steps in place
        // would put them through the scale a second time.
        for (Ev e : p) {
            e.beat += bar0 * 4;
            e.midi = sc.note(int(e.midi));
            ev.push_back(e);
        }
    };
    place(A, 0);
    place(A2, 4);
    place(B, 8);
    place(A2, 12);
    for (int bar = 0; bar < 16; ++bar) {
        int deg = s.prog[bar % 8];
        float b0 = bar * 4.f;
        // The chord's root is brought down to at most five semitones below the key's root, which
        // keeps the bass within one octave. In "menu" (root 60) the limit is 55: degree 4 gives 55
        // and stays, while degree 5 gives 57 and drops to 45.
        float root = sc.note(deg) - 12;
        while (root > s.root - 5)
            root -= 12;
        // Bass.
        if (s.drums == 3 || s.drums == 4) {
            for (int k = 0; k < 8; ++k)
                ev.push_back(
                    {b0 + k * 0.5f, 0.42f, root + ((k % 2) ? 12.f : 0.f), 0.8f, s.bass, 0});
        } else if (s.drums == 2) {
            ev.push_back({b0, 1.4f, root, 0.9f, s.bass, 0});
            // The notes just before beats 2 and 4 are the chord's fifth and third, which lead back
            // to the root.
            ev.push_back({b0 + 1.5f, 0.45f, sc.note(deg + 4) - 24, 0.7f, s.bass, 0});
            ev.push_back({b0 + 2.f, 1.4f, root, 0.85f, s.bass, 0});
            ev.push_back({b0 + 3.5f, 0.45f, sc.note(deg + 2) - 24, 0.7f, s.bass, 0});
        } else {
            ev.push_back({b0, 0.9f, root, 0.9f, s.bass, 0});
            ev.push_back({b0 + 1.f, 0.45f, root + 12, 0.6f, s.bass, 0});
            // The chord's fifth, raised an octave if it would fall below the root. In "menu" on
            // degree 0 it is 43 against a root of 48, so it plays as 55.
            ev.push_back({b0 + 2.f, 0.9f,
                          sc.note(deg + 4) - 24 + (sc.note(deg + 4) - 24 < root ? 12.f : 0.f), 0.8f,
                          s.bass, 0});
            ev.push_back({b0 + 3.f, 0.45f, root + 12, 0.6f, s.bass, 0});
        }
        // Chords.
        float ch[3] = {sc.note(deg) - 12, sc.note(deg + 2) - 12, sc.note(deg + 4) - 12};
        // Stabs play the triad on the four off-beats, with its notes panned left, centre and
        // right. Pads hold the triad for nearly the whole bar, spread a little less widely.
        if (s.chords == Inst::Stab) {
            for (int k = 0; k < 4; ++k)
                for (int v = 0; v < 3; ++v)
                    ev.push_back({b0 + k + 0.5f, 0.3f, ch[v], 0.55f, Inst::Stab, v - 1.f});
        } else {
            for (int v = 0; v < 3; ++v)
                ev.push_back({b0, 3.9f, ch[v], 0.5f, Inst::Pad, (v - 1) * 0.8f});
        }
        // Drums.
        for (int k = 0; k < 8; ++k) {
            float b = b0 + k * 0.5f;
            // In the last bar of each eight, the final two eighths get an extra snare a sixteenth
            // later, leading into the next half.
            bool fill = bar % 8 == 7 && k >= 6;
            switch (s.drums) {
                case 0:
                    // Bars with an odd index get one more kick right after the third beat, so two
                    // neighbouring bars differ.
                    if (k == 0 || k == 4 || (k == 5 && bar % 2))
                        ev.push_back({b, 0.3f, 0, 1, Inst::Kick, 0});
                    if (k == 2 || k == 6) ev.push_back({b, 0.2f, 0, 0.8f, Inst::Snare, 0});
                    ev.push_back({b, 0.05f, 0, k % 2 ? 0.35f : 0.5f, Inst::Hat, 0.55f});
                    break;
                case 1:
                    if (k == 0 || k == 3 || k == 4) ev.push_back({b, 0.3f, 0, 1, Inst::Kick, 0});
                    if (k == 2 || k == 6) ev.push_back({b, 0.2f, 0, 0.7f, Inst::Clap, 0});
                    ev.push_back({b, 0.05f, 0, k % 2 ? 0.45f : 0.3f, Inst::Hat, 0.55f});
                    break;
                case 2:
                    if (k == 0 || k == 3 || k == 4 || k == 7)
                        ev.push_back({b, 0.3f, 0, k % 4 ? 0.7f : 1.f, Inst::Kick, 0});
                    if (k == 2 || k == 6) ev.push_back({b, 0.1f, 0, 0.6f, Inst::Clap, -0.2f});
                    if (k % 2) ev.push_back({b, 0.05f, 0, 0.45f, Inst::Hat, 0.4f});
                    if (k == 5) ev.push_back({b, 0.2f, 62, 0.5f, Inst::Tom, -0.3f});
                    break;
                case 3:
                    // The two toms are seven semitones apart, a fifth, and take turns through the
                    // bar.
                    if (k == 0 || k == 3 || k == 6) ev.push_back({b, 0.4f, 45, 1, Inst::Tom, 0});
                    if (k == 4) ev.push_back({b, 0.2f, 0, 0.8f, Inst::Snare, 0});
                    if (k == 2 || k == 7) ev.push_back({b, 0.3f, 52, 0.6f, Inst::Tom, 0.3f});
                    ev.push_back({b, 0.05f, 0, 0.3f, Inst::Hat, -0.55f});
                    if (k == 0) ev.push_back({b, 0.3f, 0, 1, Inst::Kick, 0});
                    break;
                default:
                    // A kick on each beat with the hat between them, the steady pulse of dance
                    // music.
                    if (k % 2 == 0) ev.push_back({b, 0.3f, 0, 1, Inst::Kick, 0});
                    if (k == 2 || k == 6) ev.push_back({b, 0.2f, 0, 0.75f, Inst::Clap, 0});
                    if (k % 2) ev.push_back({b, 0.06f, 0, 0.55f, Inst::Hat, 0.2f});
                    break;
            }
            if (fill) ev.push_back({b + 0.25f, 0.1f, 0, 0.6f, Inst::Snare, 0.1f});
        }
    }
    return ev;
}

// Renders one note into a mono scratch buffer.
void voice(const Ev& e, float secs, uint32_t seed, std::vector<float>& out) {
    // Kick, snare, clap and hat do not use this frequency, which is why their events can carry
    // midi 0.
    float hz = midiHz(e.midi);
    // Extra seconds after the note's length, so its fade is not cut off. Marimba, steel, stab and
    // the drums fade by elapsed time alone, so for them the length only affects the size of the
    // buffer.
    float tail = 0.4f;
    switch (e.inst) {
        case Inst::Kick:
            tail = 0.3f;
            break;
        case Inst::Pad:
            tail = 0.6f;
            break;
        case Inst::Pluck:
            tail = 0.8f;
            break;
        default:
            break;
    }
    // kRate has to be a floating value: with an integer, i / kRate below would drop the fraction
    // and time would advance in whole seconds.
    size_t n = size_t((secs + tail) * kRate);
    out.assign(n, 0.f);
    Noise nz(seed);
    Biquad f;
    // Phases are counted in cycles, so 1 is a full turn. Adding them up sample by sample lets the
    // pitch change without a jump in the wave.
    float ph = 0, ph2 = 0, ph3 = 0;
    switch (e.inst) {
        case Inst::Marimba:
            for (size_t i = 0; i < n; ++i) {
                float t = i / kRate;
                out[i] = (std::sin(kTau * hz * t) +
                          0.3f * std::sin(kTau * hz * 4 * t) * std::exp(-t * 30)) *
                         adEnv(t, 0.002f, 0.28f);
            }
            break;
        case Inst::Pluck: {
            // Karplus-Strong string.
            size_t L = std::max<size_t>(2, size_t(kRate / hz));
            // The burst that excites it averages to zero: the string's loop filter passes a
            // constant almost untouched, so any offset would linger as a slow drift.
            std::vector<float> line(L);
            float mean = 0;
            for (auto& v : line)
                mean += (v = nz.next()) / float(L);
            for (auto& v : line)
                v -= mean;
            // A soft pick: the burst is smoothed, so the string starts round instead of with a
            // spike of hiss.
            for (int pass = 0; pass < 2; ++pass) {
                // The line is treated as a ring and smoothed in place. first and prev keep values
                // that have already been overwritten; without them the filter would read its own
                // output. The weights add up to 1, so the average stays at zero.
                float first = line[0], prev = line[L - 1];
                for (size_t k = 0; k < L; ++k) {
                    float next = k + 1 < L ? line[k + 1] : first;
                    float cur = line[k];
                    line[k] = 0.25f * prev + 0.5f * cur + 0.25f * next;
                    prev = cur;
                }
            }
            size_t p = 0;
            for (size_t i = 0; i < n; ++i) {
                float a = line[p], b = line[(p + 1) % L];
                // Averaging two neighbours dulls the string a little on each trip round the line,
                // and the two factors add up to 0.997, so it also loses energy and dies away.
                float v = 0.4985f * (a + b);
                line[p] = v;
                p = (p + 1) % L;
                // The string rings freely until the note ends, then is damped. After the 0.8
                // second tail the factor is exp(-9.6), under a ten-thousandth, so the buffer ends
                // without a click.
                out[i] = a * (i / kRate < secs ? 1.f : std::exp(-(i / kRate - secs) * 12));
            }
            // Rounded a little (tanh), so the first bright instant of the pluck does not stand
            // far above the ring that follows.
            f.set(Biquad::LP, 3500, 0.7f);
            for (auto& v : out)
                v = std::tanh(2 * f.run(v)) * 0.5f;
            break;
        }
        case Inst::Steel:
            for (size_t i = 0; i < n; ++i) {
                float t = i / kRate;
                float env = adEnv(t, 0.003f, 0.35f);
                // A sine at twice the pitch bends the phase of the main one. The bend shrinks with
                // the envelope, so the note starts bright and ends nearly pure. The partial at
                // 3.98 is slightly out of tune, which gives a metallic edge.
                out[i] =
                    std::sin(kTau * hz * t + 1.6f * env * std::sin(kTau * hz * 2.0f * t)) * env +
                    0.25f * std::sin(kTau * hz * 3.98f * t) * std::exp(-t * 12);
            }
            break;
        case Inst::Flute:
            f.set(Biquad::BP, hz * 2, 2);
            for (size_t i = 0; i < n; ++i) {
                float t = i / kRate;
                // The vibrato grows to full depth over the first half second, so the start of the
                // note is steady.
                float vib = 1 + 0.006f * std::sin(kTau * 5.2f * t) * std::min(1.f, t * 2);
                ph += hz * vib / kRate;
                float v =
                    std::sin(kTau * ph) + 0.22f * std::sin(kTau * 2 * ph) + 0.3f * f.run(nz.next());
                out[i] = v * arEnv(t, 0.04f, secs, 0.12f);
            }
            break;
        case Inst::Lead:
            f.set(Biquad::LP, 2600, 1.2f);
            for (size_t i = 0; i < n; ++i) {
                float t = i / kRate;
                float vib = 1 + 0.005f * std::sin(kTau * 6 * t) * std::min(1.f, t * 3);
                ph += hz * vib / kRate;
                ph -= std::floor(ph);
                // The second oscillator runs 0.6 percent sharp, so the two drift against each
                // other and the tone sounds thicker.
                ph2 += hz * 1.006f / kRate;
                ph2 -= std::floor(ph2);
                float v = 0.5f * squareAt(ph, hz / kRate) + 0.4f * sawAt(ph2, hz / kRate);
                out[i] = f.run(v) * arEnv(t, 0.005f, secs, 0.08f) * 0.8f;
            }
            break;
        case Inst::Bass:
            for (size_t i = 0; i < n; ++i) {
                float t = i / kRate;
                ph += hz / kRate;
                // Strong upper harmonics let a small speaker, which cannot play the
                // fundamental, still carry the bass line.
                out[i] = (std::sin(kTau * ph) + 0.6f * std::sin(2 * kTau * ph) +
                          0.35f * std::sin(3 * kTau * ph) + 0.18f * std::sin(4 * kTau * ph)) *
                         arEnv(t, 0.005f, secs * 0.9f, 0.06f);
            }
            break;
        case Inst::SawBass:
            for (size_t i = 0; i < n; ++i) {
                float t = i / kRate;
                // The cutoff falls from 1650 Hz towards 250 Hz, which gives each note a bright
                // start. It is recomputed only every 32 samples to save work; i = 0 is among them,
                // so the filter is set before its first use.
                if (i % 32 == 0) f.set(Biquad::LP, 250 + 1400 * std::exp(-t * 14), 1.6f);
                ph += hz / kRate;
                ph -= std::floor(ph);
                out[i] = f.run(sawAt(ph, hz / kRate)) * arEnv(t, 0.004f, secs * 0.85f, 0.05f);
            }
            break;
        case Inst::Pad:
            f.set(Biquad::LP, 1300, 0.7f);
            for (size_t i = 0; i < n; ++i) {
                float t = i / kRate;
                // Two saws, 0.3 percent below and above the pitch, beat slowly against each other,
                // and a sine an octave lower gives them body.
                ph += hz * 0.997f / kRate;
                ph -= std::floor(ph);
                ph2 += hz * 1.003f / kRate;
                ph2 -= std::floor(ph2);
                ph3 += hz * 0.5f / kRate;
                ph3 -= std::floor(ph3);
                float v =
                    sawAt(ph, hz / kRate) + sawAt(ph2, hz / kRate) + 0.5f * std::sin(kTau * ph3);
                out[i] = f.run(v) * arEnv(t, 0.35f, secs, 0.5f) * 0.35f;
            }
            break;
        case Inst::Stab:
            f.set(Biquad::LP, 2200, 0.9f);
            for (size_t i = 0; i < n; ++i) {
                float t = i / kRate;
                ph += hz / kRate;
                ph -= std::floor(ph);
                out[i] = f.run(squareAt(ph, hz / kRate)) * adEnv(t, 0.003f, 0.09f) * 0.5f;
            }
            break;
        case Inst::Kick:
            // The pitch drops from 170 Hz to about 50 Hz within the first moments. The second sine
            // runs at 3.1 times that and fades much sooner.
            for (size_t i = 0; i < n; ++i) {
                float t = i / kRate;
                // The thump, and a knock in the mid range that a small speaker can play.
                ph += (50 + 120 * std::exp(-t * 30)) / kRate;
                out[i] = (std::sin(kTau * ph) * adEnv(t, 0.001f, 0.13f) +
                          0.5f * std::sin(kTau * ph * 3.1f) * adEnv(t, 0.001f, 0.025f)) *
                         1.2f;
            }
            break;
        case Inst::Snare:
            f.set(Biquad::HP, 1200, 0.7f);
            for (size_t i = 0; i < n; ++i) {
                float t = i / kRate;
                ph += 190 / kRate;
                out[i] = (f.run(nz.next()) * adEnv(t, 0.001f, 0.07f) +
                          0.5f * std::sin(kTau * ph) * adEnv(t, 0.001f, 0.04f)) *
                         0.8f;
            }
            break;
        case Inst::Clap:
            f.set(Biquad::BP, 1500, 1.2f);
            for (size_t i = 0; i < n; ++i) {
                float t = i / kRate;
                // Two shorter bursts at half strength follow after 12 and 24 milliseconds, like
                // several hands that do not quite meet.
                float env = adEnv(t, 0.001f, 0.06f) + 0.5f * adEnv(t - 0.012f, 0.001f, 0.01f) +
                            0.5f * adEnv(t - 0.024f, 0.001f, 0.01f);
                out[i] = f.run(nz.next()) * env * 1.2f;
            }
            break;
        case Inst::Hat:
            f.set(Biquad::HP, 7500, 0.7f);
            for (size_t i = 0; i < n; ++i) {
                float t = i / kRate;
                out[i] = f.run(nz.next()) * adEnv(t, 0.0005f, 0.025f) * 0.6f;
            }
            break;
        case Inst::Tom:
            for (size_t i = 0; i < n; ++i) {
                float t = i / kRate;
                // The drum starts at one and a half times its pitch and settles quickly onto it.
                ph += hz * (1 + 0.5f * std::exp(-t * 20)) / kRate;
                out[i] = std::sin(kTau * ph) * adEnv(t, 0.001f, 0.18f);
            }
            break;
    }
    // Loudness comes last, after filters and tanh, so a soft note has the same tone as a loud one.
    for (auto& v : out)
        v *= e.vel;
}

// Levels that put the melody in front of the bass and drums: the string's burst dies fast, so
// it is played up to sit with the other leads.
float instGain(Inst i) {
    // There is no default case, so a compiler can warn when a new instrument has no level here.
    switch (i) {
        case Inst::Marimba:
        case Inst::Steel:
            return 0.42f;
        case Inst::Pluck:
            return 2.5f;
        case Inst::Flute:
        case Inst::Lead:
            return 0.3f;
        case Inst::Bass:
        case Inst::SawBass:
            return 0.2f;
        case Inst::Pad:
            return 0.12f;
        case Inst::Stab:
            return 0.12f;
        case Inst::Kick:
            return 0.26f;
        case Inst::Snare:
        case Inst::Clap:
            return 0.4f;
        case Inst::Hat:
            return 0.26f;
        case Inst::Tom:
            return 0.3f;
    }
    return 0.3f;
}

// These instruments feed the send that both the reverb and the echoes read. Basses, kick, hat and
// tom stay dry, which keeps the low end clear.
bool wet(Inst i) {
    return i == Inst::Marimba || i == Inst::Pluck || i == Inst::Steel || i == Inst::Flute ||
           i == Inst::Lead || i == Inst::Pad || i == Inst::Stab || i == Inst::Clap ||
           i == Inst::Snare;
}

// A small Schroeder reverb: four combs and two all-passes. Each side's delays are `spread`
// samples longer than the other's, so the two sides' echoes differ and the room sounds wide.
void reverb(const std::vector<float>& in, std::vector<float>& out, float mix, int spread) {
    // The lengths differ so that the echoes of the four combs do not pile up at the same moments.
    // A spread of 23 makes the first comb 1580 samples and the first all-pass 236.
    const int combs[4] = {1557 + spread, 1617 + spread, 1491 + spread, 1422 + spread};
    const int aps[2] = {225 + spread / 2, 556 + spread / 2};
    // out is cleared before in is read, so the two must not be the same vector.
    out.assign(in.size(), 0.f);
    for (int c = 0; c < 4; ++c) {
        std::vector<float> d(size_t(combs[c]), 0.f);
        size_t p = 0;
        float lp = 0;
        for (size_t i = 0; i < in.size(); ++i) {
            float y = d[p];
            // A low-pass inside the loop makes the echoes duller as they repeat. Its weights add
            // up to 1 and the feedback is 0.8, so the loop gain stays below 1 and the sound dies
            // out.
            lp = y * 0.75f + lp * 0.25f;
            d[p] = in[i] + lp * 0.8f;
            p = (p + 1) % d.size();
            out[i] += y * 0.25f;
        }
    }
    // The combs each read the input and are summed; these two stages run one after the other over
    // that sum and smear it into a denser tail.
    for (int a = 0; a < 2; ++a) {
        std::vector<float> d(size_t(aps[a]), 0.f);
        size_t p = 0;
        for (size_t i = 0; i < out.size(); ++i) {
            float b = d[p];
            float x = out[i];
            d[p] = x + b * 0.5f;
            out[i] = b - x * 0.5f;
            p = (p + 1) % d.size();
        }
    }
    for (auto& v : out)
        v *= mix;
}

Sound render(const SongDef& s) {
    std::vector<Ev> ev = compose(s);
    float beatSec = 60.f / s.bpm;
    float loop = 16 * 4 * beatSec;
    // The loop's length in frames. The kept part is exactly this long, so the game can repeat it
    // without drifting from the beat.
    size_t L = size_t(std::lround(loop * kRate));
    size_t total = 2 * L + size_t(2 * kRate);
    std::vector<float> left(total, 0.f), right(total, 0.f), send(total, 0.f);
    std::vector<float> scratch;
    // The loop is played twice and the second pass kept, so tails from the end of the loop ring
    // on into its start and the loop joins without a seam. A note has the same noise on both
    // passes, so what rings on is what the loop's end plays.
    for (int pass = 0; pass < 2; ++pass)
        for (size_t n = 0; n < ev.size(); ++n) {
            const Ev& e = ev[n];
            // Each note gets its own noise from its index. With fewer than 1000 events in a song,
            // no two songs share a noise seed.
            voice(e, e.len * beatSec, s.seed * 1000 + uint32_t(n), scratch);
            float g = instGain(e.inst);
            // The squares of the two gains add up to 1, so a note keeps its power wherever it is
            // placed. In the centre both are about 0.71.
            float pl = std::sqrt(0.5f * (1 - e.pan)), pr = std::sqrt(0.5f * (1 + e.pan));
            // Computed from the start of the song for each note instead of being added up, so
            // rounding errors do not build up.
            size_t o = size_t(std::lround((pass * loop + e.beat * beatSec) * kRate));
            bool w = wet(e.inst);
            for (size_t i = 0; i < scratch.size() && o + i < total; ++i) {
                float v = scratch[i] * g;
                left[o + i] += v * pl;
                right[o + i] += v * pr;
                if (w) send[o + i] += v;
            }
        }
    std::vector<float> rvLeft, rvRight;
    // The same mono send goes through twice with different delays, once for each side.
    reverb(send, rvLeft, 0.35f, 0);
    reverb(send, rvRight, 0.35f, 23);
    // Echoes a dotted eighth later on the right and a dotted quarter later on the left give the
    // lead some space.
    size_t echo = size_t(0.75f * beatSec * kRate);
    // The echoes read the send and not the mixed sides, so each note is repeated once per side and
    // the echoes do not feed themselves.
    for (size_t k = 0; k < total; ++k) {
        left[k] += rvLeft[k] + (k >= 2 * echo ? send[k - 2 * echo] * 0.12f : 0.f);
        right[k] += rvRight[k] + (k >= echo ? send[k - echo] * 0.16f : 0.f);
    }
    // Below 40 Hz only a drift would be left, which no phone plays and which eats headroom.
    for (std::vector<float>* side : {&left, &right}) {
        // A new filter for each side, since it carries state from sample to sample. It starts in
        // the discarded first pass, so it has settled by the time the kept part begins.
        Biquad hp;
        hp.set(Biquad::HP, 40, 0.7f);
        for (float& v : *side)
            v = hp.run(v);
    }
    Sound out;
    out.channels = 2;
    out.loop = true;
    out.data.resize(L * 2);
    // Frames L to 2L are the second pass, stored with left and right samples alternating.
    for (size_t i = 0; i < L; ++i) {
        out.data[2 * i] = left[L + i];
        out.data[2 * i + 1] = right[L + i];
    }
    return out;
}

// A missing "song" parameter and an unknown name both end up with the menu song, so a misspelt
// name gives music and no error.
Sound music(const Entry& e) {
    std::string name = e.str("song", "menu");
    for (const SongDef& s : kSongs)
        if (name == s.name) return render(s);
    return render(kSongs[0]);
}

}  // namespace

// Puts the generator into the caller's table under "music", replacing an earlier function with
// that key.
void addMusic(std::map<std::string, SoundFn>& t) {
    t["music"] = music;
}

}  // namespace ag
