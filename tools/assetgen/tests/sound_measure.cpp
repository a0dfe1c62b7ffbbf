/*
 * Decodes sounds and reduces them to numbers that tests can compare. powerSpectrum folds a sound
 * to mono and adds up windowed transforms; the band, flatness and tonal measures then work on
 * ratios within that spectrum, so neither length nor loudness sets their scale. The other measures
 * read the interleaved samples directly: the loudest moment, the channel correlation, the
 * small-speaker filter and the clipping count.
 */
#include "sound_measure.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>

#include "encode.h"
#include "generated.h"
#include "synth.h"

namespace agtest {

namespace {

// In-place radix-2 transform, so the size must be a power of two. The first loop puts the elements
// in bit-reversed order, and the second joins blocks of 2, 4, 8 and so on up to n.
void fft(std::vector<std::complex<double>>& a) {
    size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        // Counts j upwards with its bits mirrored, the carry running from the top bit down. For n
        // = 8 it goes 4, 2, 6, 1, 5, 3, 7.
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        // Every pair comes up twice, and swapping only when i < j keeps the second visit from
        // undoing the first.
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        double ang = -2 * M_PI / double(len);
        std::complex<double> wl(std::cos(ang), std::sin(ang));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w(1);
            for (size_t k = 0; k < len / 2; ++k) {
                std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= wl;
            }
        }
    }
}

}  // namespace

bool decodeMp3(const std::string& lame, const std::string& mp3, ag::Sound& out,
               std::string& error) {
    std::string dir = tempDir("decode");
    if (dir.empty()) {
        error = "no temporary folder";
        return false;
    }
    // rmdir removes only an empty folder, so the folder goes just when no file is left in it. Its
    // result is ignored and ok still reports the decoding.
    bool ok = ag::decodeMp3(lame, mp3, dir + "/decoded.wav", out, error);
    ::rmdir(dir.c_str());
    return ok;
}

// Window powers are added and not divided by their number, so absolute values grow with the length
// of the sound; use them as ratios. Frames after the last full window are left out: 10000 frames
// at size 4096 give windows at 0, 2048 and 4096.
std::vector<double> powerSpectrum(const ag::Sound& s, size_t size) {
    size_t ch = size_t(std::max(1, s.channels)), frames = s.data.size() / ch;
    std::vector<double> mono(std::max(frames, size), 0.0);
    for (size_t i = 0; i < frames; ++i) {
        for (size_t c = 0; c < ch; ++c)
            mono[i] += s.data[i * ch + c];
        mono[i] /= double(ch);
    }
    // Real input has a mirrored upper half, so bins 0 to size / 2 carry everything.
    std::vector<double> power(size / 2 + 1, 0.0);
    std::vector<std::complex<double>> a(size);
    for (size_t at = 0; at + size <= mono.size(); at += size / 2) {
        for (size_t i = 0; i < size; ++i)
            a[i] = mono[at + i] * (0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(size)));
        fft(a);
        for (size_t k = 0; k < power.size(); ++k)
            power[k] += std::norm(a[k]);
    }
    return power;
}

double powerShare(const std::vector<double>& p, int rate, double fromHz, double toHz) {
    // The window size is recovered from the bin count: 2049 bins mean 4096 samples, so at 44100 Hz
    // a bin is about 10.77 Hz wide.
    double total = 0, part = 0, binHz = rate / (2.0 * double(p.size() - 1));
    for (size_t k = 0; k < p.size(); ++k) {
        total += p[k];
        double f = double(k) * binHz;
        // The upper limit is left out, so bands that meet do not both count the bin on their
        // border.
        if (f >= fromHz && f < toHz) part += p[k];
    }
    return total > 0 ? part / total : 0;
}

std::vector<double> bandLevels(const std::vector<double>& p, int rate) {
    std::vector<double> out;
    // Twenty-two bands, from 100 Hz to a nominal 12800 Hz, each reaching a sixth of an octave
    // either side of its centre. The floor of 1e-9 limits an empty band to -90 dB and keeps log10
    // off zero.
    for (int b = 0; b <= 21; ++b) {
        double centre = 100 * std::pow(2.0, b / 3.0);
        double share =
            powerShare(p, rate, centre / std::pow(2.0, 1 / 6.0), centre * std::pow(2.0, 1 / 6.0));
        out.push_back(10 * std::log10(std::max(share, 1e-9)));
    }
    return out;
}

double spectralDistance(const std::vector<double>& a, const std::vector<double>& b) {
    double sum = 0;
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        sum += (a[i] - b[i]) * (a[i] - b[i]);
    return n ? std::sqrt(sum / double(n)) : 0;
}

// The geometric mean is taken through logarithms, as a long product would underflow. Powers 1 and
// 4 give 2 / 2.5 = 0.8. The tiny addend keeps an empty bin from giving log(0); a range with no
// bins or no power returns 0.
double spectralFlatness(const std::vector<double>& p, int rate, double fromHz, double toHz) {
    double binHz = rate / (2.0 * double(p.size() - 1)), logSum = 0, sum = 0;
    size_t n = 0;
    for (size_t k = size_t(std::ceil(fromHz / binHz)); k < p.size() && double(k) * binHz < toHz;
         ++k) {
        logSum += std::log(p[k] + 1e-30);
        sum += p[k];
        ++n;
    }
    return n && sum > 0 ? std::exp(logSum / double(n)) / (sum / double(n)) : 0;
}

double tonalShare(const std::vector<double>& p) {
    double total = 0, tonal = 0;
    std::vector<double> near;
    for (size_t k = 1; k < p.size(); ++k) {
        total += p[k];
        // The neighbourhood widens with frequency but keeps at least four bins a side: for k = 50
        // six percent is only 3, so bins 46 to 54 are used. It starts no lower than bin 1, which
        // leaves out the constant part.
        size_t half = std::max<size_t>(4, size_t(double(k) * 0.06));
        near.assign(p.begin() + long(k > half ? k - half : 1),
                    p.begin() + long(std::min(p.size(), k + half + 1)));
        // Finds the median without a full sort. It reorders its input, which is why the bins are
        // copied to near first.
        std::nth_element(near.begin(), near.begin() + long(near.size() / 2), near.end());
        if (p[k] > 10 * near[near.size() / 2]) tonal += p[k];
    }
    return total > 0 ? tonal / total : 0;
}

// Slides a 10 ms window, 441 frames at 44100 Hz, adding the newest frame's energy and dropping the
// oldest. Starting from -1 lets the first full window of a silent sound win, and the strict
// comparison keeps the earliest of equals. A sound shorter than the window returns 0.
double loudestMoment(const ag::Sound& s) {
    size_t ch = size_t(std::max(1, s.channels)), frames = s.data.size() / ch;
    size_t win = size_t(s.rate / 100), best = 0;
    double bestEnergy = -1, energy = 0;
    std::vector<double> sq(frames);
    for (size_t i = 0; i < frames; ++i)
        for (size_t c = 0; c < ch; ++c)
            sq[i] += double(s.data[i * ch + c]) * s.data[i * ch + c];
    for (size_t i = 0; i < frames; ++i) {
        energy += sq[i] - (i >= win ? sq[i - win] : 0);
        if (i + 1 >= win && energy > bestEnergy) bestEnergy = energy, best = i + 1 - win;
    }
    return double(best) / s.rate;
}

// The result runs from -1 for opposite channels to 1 for equal ones. A silent channel also gives
// 1, which avoids dividing by zero.
double channelCorrelation(const ag::Sound& s) {
    if (s.channels != 2) return 1;
    double lr = 0, ll = 0, rr = 0;
    for (size_t i = 0; i + 1 < s.data.size(); i += 2) {
        lr += double(s.data[i]) * s.data[i + 1];
        ll += double(s.data[i]) * s.data[i];
        rr += double(s.data[i + 1]) * s.data[i + 1];
    }
    return ll > 0 && rr > 0 ? lr / std::sqrt(ll * rr) : 1;
}

ag::Sound throughSmallSpeaker(const ag::Sound& s) {
    ag::Sound out = s;
    size_t ch = size_t(std::max(1, s.channels));
    for (size_t c = 0; c < ch; ++c) {
        // The two sections of a fourth-order Butterworth filter.
        ag::Biquad a, b;
        // The filters are declared inside the channel loop, so each channel starts with fresh
        // state and nothing carries over from the one before.
        a.set(ag::Biquad::HP, 400, 0.5412f);
        b.set(ag::Biquad::HP, 400, 1.3066f);
        for (size_t i = c; i < out.data.size(); i += ch)
            out.data[i] = b.run(a.run(out.data[i]));
    }
    return out;
}

// Mixes the looped music and the cues into one buffer, then scans it. Cues are cut at the end of
// the stretch, and their start is counted in frames of the music's rate, so sounds should share
// that rate.
int clippingBursts(const ag::Sound& music, const std::vector<Cue>& cues, double seconds) {
    size_t ch = size_t(std::max(1, music.channels)), loop = music.data.size() / ch;
    size_t frames = size_t(seconds * music.rate);
    std::vector<float> mix(frames * ch);
    for (size_t i = 0; i < frames && loop > 0; ++i)
        for (size_t c = 0; c < ch; ++c)
            mix[i * ch + c] = music.data[(i % loop) * ch + c];
    for (const Cue& q : cues) {
        size_t from = size_t(q.at * music.rate), qch = size_t(std::max(1, q.sound->channels));
        for (size_t i = 0; i < q.sound->data.size() / qch && from + i < frames; ++i)
            for (size_t c = 0; c < ch; ++c)
                mix[(from + i) * ch + c] += q.sound->data[i * qch + std::min(c, qch - 1)];
    }
    int bursts = 0;
    size_t last = 0, gap = size_t(0.05 * music.rate);
    for (size_t i = 0; i < frames; ++i) {
        bool over = false;
        for (size_t c = 0; c < ch; ++c)
            over = over || std::fabs(mix[i * ch + c]) >= 1.f;
        if (!over) continue;
        // The gap is measured from the last frame over full scale, not from the start of the
        // burst. At 44100 Hz it is 2205 frames, so peaks at 0, 2000 and 4000 are one burst and a
        // peak at 6206 begins another.
        if (bursts == 0 || i - last > gap) ++bursts;
        last = i;
    }
    return bursts;
}

}  // namespace agtest
