// The blade's sounds: the swoosh of a swipe and the cut of each fruit. A cut is put together
// from what slicing a real fruit sounds like (the blade's hiss, the crunch of crisp flesh, the
// squelch as soft flesh gives, the juice spraying and dripping, the knock of the fruit's body),
// in the proportions of that fruit.
#include <algorithm>
#include <cmath>

#include "sfx.h"

namespace ag {

namespace {

using namespace sfx;

// A quick breath of air: a band of noise that rises with the blade's speed and settles as it
// slows, darker than the cut it comes before.
Sound swoosh(const Entry&) {
    const float rise = 0.035f, decay = 0.04f;
    Buf b = buf(burstLength(rise, decay));
    Noise nz(7);
    Biquad band, air, low, soft;
    low.set(Biquad::BP, 280, 0.7f);
    soft.set(Biquad::LP, 2400, 0.6f);
    for (size_t i = 0; i < b.size(); ++i) {
        float t = i / kRate;
        if (i % 16 == 0) {
            float speed =
                t < rise ? std::sin(kHalfTau * 0.5f * t / rise) : std::exp(-(t - rise) / 0.06f);
            band.set(Biquad::BP, 480 + 820 * speed, 1.2f);
            air.set(Biquad::BP, 1500 + 1100 * speed, 1.6f);
        }
        float n = nz.next();
        b[i] = (soft.run(band.run(n) + 0.3f * air.run(n)) + 0.45f * low.run(n)) *
               burstEnv(t, rise, decay);
    }
    limitCrest(b, 14);
    return mono(b);
}

// ------------------------------------------------------------------ the parts of a cut

// The blade going in: a few milliseconds of bright hiss.
void bladeHiss(Buf& b, float hz, uint32_t seed) {
    size_t n = size_t(burstLength(0.001f, 0.005f) * kRate);
    room(b, 0, n);
    Noise nz(seed);
    Biquad hp;
    hp.set(Biquad::HP, hz, 0.7f);
    for (size_t i = 0; i < n; ++i)
        b[i] += hp.run(nz.next()) * burstEnv(i / kRate, 0.001f, 0.005f);
}

// Crisp flesh breaking: little snaps rung through a resonant band, at random like a melon's
// grain or in a regular row like a pineapple's fibres.
void crunch(Buf& b, float at, float decay, float hz, float rate, bool fibres, uint32_t seed) {
    size_t o = size_t(at * kRate), n = size_t(burstLength(0.002f, decay) * kRate);
    room(b, o, n);
    Noise nz(seed);
    Biquad f1, f2;
    f1.set(Biquad::BP, hz, 2.2f);
    f2.set(Biquad::BP, hz * 1.9f, 3.f);
    float snap = 0, next = 0;
    for (size_t i = 0; i < n; ++i) {
        float t = i / kRate;
        if (t >= next) {
            snap = 0.4f + 0.6f * nz.uni();
            float gap = fibres ? (0.85f + 0.3f * nz.uni()) / rate
                               : -std::log(std::max(1e-4f, nz.uni())) / rate;
            next = t + gap;
        }
        float x = nz.next() * snap;
        snap *= 0.93f;
        b[o + i] += (f1.run(x) + 0.6f * f2.run(x)) * burstEnv(t, 0.002f, decay);
    }
}

// Soft flesh giving way: noise through a resonance that slides down, wobbling like something
// wet, with a second formant above it.
void squelch(Buf& b, float at, float decay, float from, float to, float q, float attack,
             uint32_t seed) {
    float len = burstLength(attack, decay);
    size_t o = size_t(at * kRate), n = size_t(len * kRate);
    room(b, o, n);
    Noise nz(seed), wobble(seed + 1);
    Biquad f, g;
    float w = 0;
    for (size_t i = 0; i < n; ++i) {
        float t = i / kRate, u = t / len;
        w += (wobble.next() - w) * 0.003f;
        if (i % 16 == 0) {
            float c = from * std::pow(to / from, std::sqrt(u)) * (1 + 1.5f * w);
            f.set(Biquad::BP, c, q);
            g.set(Biquad::BP, c * 2.3f, q * 1.3f);
        }
        float x = nz.next();
        b[o + i] += (f.run(x) + 0.45f * g.run(x)) * burstEnv(t, attack, decay);
    }
}

// Juice spraying out: a fluttering hiss around `hz`.
void spray(Buf& b, float at, float decay, float hz, uint32_t seed) {
    size_t o = size_t(at * kRate), n = size_t(burstLength(0.012f, decay) * kRate);
    room(b, o, n);
    Noise nz(seed), flutter(seed + 7);
    Biquad hp, bp;
    hp.set(Biquad::HP, hz * 0.6f, 0.7f);
    bp.set(Biquad::BP, hz, 0.9f);
    float fl = 1;
    for (size_t i = 0; i < n; ++i) {
        float t = i / kRate;
        fl += (0.6f + 0.8f * flutter.uni() - fl) * 0.01f;
        b[o + i] += bp.run(hp.run(nz.next())) * fl * burstEnv(t, 0.012f, decay);
    }
}

// Drops of juice landing: little bubbles whose pitch rises as they close, spread over `spread`
// seconds and thinning out.
void drops(Buf& b, float at, int count, float lo, float hi, float spread, uint32_t seed) {
    Noise r(seed);
    for (int i = 0; i < count; ++i) {
        float u = r.uni();
        float when = at + spread * u * u;
        float hz = lo * std::pow(hi / lo, r.uni());
        float len = 0.02f + 0.025f * r.uni() * 600 / std::max(hz, 600.f);
        chirp(b, when, hz, hz * (1.6f + 0.6f * r.uni()), len, 1 - 0.5f * u, len * 0.3f);
    }
}

// The fruit's body: a short knock that drops in pitch; a hollow shell rings with inharmonic
// partials on top.
void knock(Buf& b, float hz, float decay, bool hollow) {
    size_t n = size_t(burstLength(0.0015f, decay) * kRate);
    room(b, 0, n);
    float ph = 0;
    for (size_t i = 0; i < n; ++i) {
        float t = i / kRate;
        ph += hz * (1 + 0.4f * std::exp(-t / 0.012f)) / kRate;
        float v = std::sin(kTau * ph);
        if (hollow)
            v += 0.8f * std::sin(kTau * ph * 2.71f) * std::exp(-t / (decay * 0.6f)) +
                 0.5f * std::sin(kTau * ph * 5.18f) * std::exp(-t / (decay * 0.35f));
        b[i] += v * burstEnv(t, 0.0015f, decay);
    }
}

// Adds `part` to `mix` carrying `share` of the energy (the parts' shares add up to 1), so a
// recipe says how much of a cut is juice, crunch or knock.
void addShare(Buf& mix, const Buf& part, float share) {
    double energy = 0;
    for (float v : part)
        energy += double(v) * v;
    if (energy <= 0 || share <= 0) return;
    float g = float(std::sqrt(share / energy));
    room(mix, 0, part.size());
    for (size_t i = 0; i < part.size(); ++i)
        mix[i] += part[i] * g;
}

struct CutRecipe {
    const char* fruit;
    // Shares of the energy: the blade, crunch, squelch, spray, drops and knock.
    float blade, crunch, squelch, spray, drops, knock;
    float bladeHz;
    // Decays are time constants in seconds (a part falls by 60 dB in 6.9 of them).
    float crunchDecay, crunchHz, crunchRate;
    bool fibres;
    float squelchDecay, squelchFrom, squelchTo, squelchQ, squelchAttack;
    float sprayDecay, sprayHz;
    int dropCount;
    float dropLo, dropHi, dropSpread;
    float knockHz, knockDecay;
    bool hollow;
};

// By the fruit each sound plays for; the last also serves the grapes, cherry and plum.
// clang-format off
const CutRecipe kCuts[12] = {
    //            shares: blade crunch squelch spray drops knock  blade Hz
    //            crunch: decay Hz rate fibres
    //            squelch: decay from to Q attack; spray: decay Hz
    //            drops: count lo hi spread; knock: Hz decay hollow
    // A banana is soft and barely wet: a dull mushy squish and a soft thup.
    {"banana",     0.04f, 0,     0.52f, 0.1f,  0.1f,  0.24f, 2800,
                   0, 0, 0, false,
                   0.05f, 750, 350, 1.5f, 0.012f,    0.04f, 1800,
                   2, 450, 700, 0.12f,               120, 0.03f, false},
    // A watermelon crunches wet: a long grainy crunch, a big slosh and a lot of juice.
    {"watermelon", 0.04f, 0.22f, 0.3f,  0.22f, 0.12f, 0.1f,  4200,
                   0.036f, 2200, 900, false,
                   0.084f, 1100, 300, 3, 0.004f,     0.112f, 3000,
                   8, 600, 1500, 0.3f,               95, 0.045f, false},
    // A kiwi squelches with a fine crackle of seeds.
    {"kiwi",       0.05f, 0.2f,  0.42f, 0.13f, 0.15f, 0.05f, 4500,
                   0.016f, 6200, 1500, false,
                   0.0455f, 1300, 600, 5, 0.004f,    0.0525f, 2800,
                   3, 900, 1600, 0.15f,              210, 0.02f, false},
    // An orange tears its peel, then squirts bright juice.
    {"orange",     0.05f, 0.12f, 0.3f,  0.35f, 0.13f, 0.05f, 4500,
                   0.02f, 1400, 500, false,
                   0.0525f, 820, 360, 3.5f, 0.004f,  0.084f, 5500,
                   5, 1000, 2000, 0.22f,             160, 0.02f, false},
    // A mango slurps: thick, syrupy, low, with heavy slow drops.
    {"mango",      0.03f, 0,     0.52f, 0.18f, 0.17f, 0.1f,  3500,
                   0, 0, 0, false,
                   0.095f, 380, 140, 4, 0.008f,      0.056f, 1200,
                   4, 350, 700, 0.25f,               110, 0.03f, false},
    // A lemon spritzes: short, sharp and bright, with high quick drops.
    {"lemon",      0.07f, 0.06f, 0.25f, 0.45f, 0.17f, 0,     5000,
                   0.01f, 3000, 1200, false,
                   0.028f, 1500, 700, 5, 0.003f,     0.042f, 6000,
                   4, 1600, 2800, 0.12f,             0, 0.01f, false},
    // A coconut cracks: a hard snap, a hollow woody ring and a little slosh of water.
    {"coconut",    0.05f, 0.28f, 0.22f, 0.1f,  0.12f, 0.23f, 3800,
                   0.01f, 3000, 2000, false,
                   0.07f, 420, 260, 2, 0.01f,        0.042f, 2200,
                   3, 380, 700, 0.2f,                480, 0.045f, true},
    // A pear is grainy and crisp, softer than an apple.
    {"pear",       0.05f, 0.24f, 0.35f, 0.16f, 0.12f, 0.08f, 4200,
                   0.024f, 2400, 700, false,
                   0.049f, 850, 420, 3, 0.004f,      0.063f, 2200,
                   4, 800, 1500, 0.18f,              180, 0.025f, false},
    // A pineapple rips along its fibres and sprays.
    {"pineapple",  0.05f, 0.25f, 0.3f,  0.25f, 0.1f,  0.05f, 4000,
                   0.028f, 1800, 140, true,
                   0.0595f, 900, 350, 3, 0.005f,     0.077f, 3800,
                   5, 800, 1600, 0.2f,               130, 0.02f, false},
    // A strawberry is a small wet squish with bright little drops.
    {"strawberry", 0.04f, 0,     0.5f,  0.18f, 0.23f, 0.05f, 4800,
                   0, 0, 0, false,
                   0.0315f, 800, 380, 4.5f, 0.003f,  0.035f, 1800,
                   3, 900, 1500, 0.1f,              240, 0.015f, false},
    // A peach is velvety and dripping: a warm soft squelch and many drops.
    {"peach",      0.04f, 0,     0.42f, 0.18f, 0.28f, 0.08f, 3500,
                   0, 0, 0, false,
                   0.063f, 620, 290, 4.5f, 0.008f,   0.07f, 1600,
                   6, 700, 1300, 0.3f,               140, 0.03f, false},
    // An apple snaps crisp with a little pop (as do the grapes, cherry and plum).
    {"apple",      0.06f, 0.22f, 0.3f,  0.2f,  0.1f,  0.12f, 5000,
                   0.014f, 3800, 1800, false,
                   0.0385f, 1200, 500, 3, 0.003f,    0.0525f, 4200,
                   3, 1000, 1800, 0.12f,             520, 0.008f, false},
};
// clang-format on

Sound cut(const Entry& e) {
    const CutRecipe& r = kCuts[std::clamp(e.index, 1, 12) - 1];
    uint32_t seed = uint32_t(e.index) * 101;
    Buf mix = buf(0.05f), part;
    auto add = [&](float share, auto render) {
        part.assign(mix.size(), 0.f);
        render(part);
        addShare(mix, part, share);
    };
    add(r.blade, [&](Buf& b) { bladeHiss(b, r.bladeHz, seed); });
    if (r.crunch > 0)
        add(r.crunch, [&](Buf& b) {
            crunch(b, 0.004f, r.crunchDecay, r.crunchHz, r.crunchRate, r.fibres, seed + 1);
        });
    add(r.squelch, [&](Buf& b) {
        squelch(b, 0.008f, r.squelchDecay, r.squelchFrom, r.squelchTo, r.squelchQ, r.squelchAttack,
                seed + 2);
    });
    add(r.spray, [&](Buf& b) { spray(b, 0.02f, r.sprayDecay, r.sprayHz, seed + 3); });
    add(r.drops,
        [&](Buf& b) { drops(b, 0.05f, r.dropCount, r.dropLo, r.dropHi, r.dropSpread, seed + 4); });
    if (r.knock > 0) add(r.knock, [&](Buf& b) { knock(b, r.knockHz, r.knockDecay, r.hollow); });
    limitCrest(mix, 10.f);
    return mono(mix);
}

}  // namespace

void addBladeSounds(std::map<std::string, SoundFn>& t) {
    t["swoosh"] = swoosh;
    t["cut"] = cut;
}

}  // namespace ag
