#include "loudness.h"

#include <algorithm>
#include <cmath>

namespace ag {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Stage {
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double run(double x) {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// The two K-weighting stages from their analogue prototypes, so any sample rate gets the
// response the standard's 48 kHz coefficients describe.
void kWeighting(int rate, Stage& shelf, Stage& highPass) {
    double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
    double k = std::tan(kPi * f0 / rate);
    double vh = std::pow(10.0, gainDb / 20.0), vb = std::pow(vh, 0.4996667741545416);
    double a0 = 1 + k / q + k * k;
    shelf = {(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
             2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
    f0 = 38.13547087602444;
    q = 0.5003270373238773;
    k = std::tan(kPi * f0 / rate);
    a0 = 1 + k / q + k * k;
    highPass = {1, -2, 1, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
}

double toLufs(double meanSquare) {
    return meanSquare > 0 ? std::max(kSilentLufs, -0.691 + 10 * std::log10(meanSquare))
                          : kSilentLufs;
}

}  // namespace

std::vector<double> windowLoudness(const Sound& s, double hop, Edges edges) {
    size_t ch = size_t(std::max(1, s.channels)), frames = s.data.size() / ch;
    size_t win = size_t(std::lround(0.4 * s.rate));
    size_t step = std::max<size_t>(1, size_t(std::lround(hop * s.rate)));
    if (frames == 0) return {};
    bool loop = edges == Edges::Loop;
    // Summed K-weighted squares of all channels: a window of silence each side of an effect; a
    // loop is run through twice so its filters start settled, and its windows wrap round.
    size_t pad = loop ? 0 : win;
    std::vector<double> sq(frames + 2 * pad, 0.0);
    // As heard: the game plays a mono effect on both speakers, which sums to twice its channel.
    const double heard = ch == 1 ? 2.0 : 1.0;
    for (size_t c = 0; c < ch; ++c) {
        Stage shelf, highPass;
        kWeighting(s.rate, shelf, highPass);
        for (int pass = loop ? 0 : 1; pass < 2; ++pass)
            for (size_t i = 0; i < frames; ++i) {
                double y = highPass.run(shelf.run(s.data[i * ch + c]));
                if (pass == 1) sq[pad + i] += heard * y * y;
            }
    }
    size_t n = sq.size();
    std::vector<double> prefix(n + 1, 0.0);
    for (size_t i = 0; i < n; ++i)
        prefix[i + 1] = prefix[i] + sq[i];
    auto sum = [&](size_t from, size_t count) {
        double t = 0;
        while (count > 0) {
            size_t a = from % n, take = std::min(count, n - a);
            t += prefix[a + take] - prefix[a];
            count -= take;
            from = a + take;
        }
        return t;
    };
    std::vector<double> out;
    // An effect's windows run from the first that holds a sample to the last; a loop's start at
    // every hop of one pass.
    size_t first = loop ? 0 : step, end = loop ? n : n - win + 1;
    for (size_t at = first; at < end; at += step)
        out.push_back(toLufs(sum(at, win) / double(win)));
    return out;
}

double loudestWindow(const Sound& s, Edges edges) {
    std::vector<double> w = windowLoudness(s, 0.01, edges);
    return w.empty() ? kSilentLufs : *std::max_element(w.begin(), w.end());
}

double integratedLoudness(const Sound& s, Edges edges) {
    std::vector<double> w = windowLoudness(s, 0.1, edges);
    auto gatedMean = [&](double gate) {
        double sum = 0;
        size_t n = 0;
        for (double l : w)
            if (l > gate) sum += std::pow(10.0, (l + 0.691) / 10), ++n;
        return n ? toLufs(sum / double(n)) : kSilentLufs;
    };
    double ungated = gatedMean(-70);
    return gatedMean(std::max(-70.0, ungated - 10));
}

}  // namespace ag
