#include "sound_measure.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>

#include "files.h"
#include "generated.h"

namespace agtest {

namespace {

uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t le16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

void fft(std::vector<std::complex<double>>& a) {
    size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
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

bool parseWav(const std::vector<uint8_t>& b, ag::Sound& out, std::string& error) {
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 12) != "WAVE") {
        error = "not a RIFF WAVE file";
        return false;
    }
    bool haveFormat = false;
    for (size_t at = 12; at + 8 <= b.size();) {
        std::string id(b.begin() + long(at), b.begin() + long(at) + 4);
        size_t size = le32(&b[at + 4]), body = at + 8;
        if (body + size > b.size()) size = b.size() - body;
        if (id == "fmt " && size >= 16) {
            if (le16(&b[body]) != 1 || le16(&b[body + 14]) != 16) {
                error = "not 16-bit PCM";
                return false;
            }
            out.channels = le16(&b[body + 2]);
            out.rate = int(le32(&b[body + 4]));
            haveFormat = out.channels > 0 && out.rate > 0;
        } else if (id == "data" && haveFormat) {
            out.data.resize(size / 2);
            for (size_t i = 0; i < out.data.size(); ++i)
                out.data[i] = int16_t(le16(&b[body + 2 * i])) / 32768.f;
            return true;
        }
        at = body + size + (size & 1);
    }
    error = haveFormat ? "no data chunk" : "no format chunk";
    return false;
}

bool decodeMp3(const std::string& lame, const std::string& mp3, ag::Sound& out,
               std::string& error) {
    std::string dir = tempDir("decode");
    if (dir.empty()) {
        error = "no temporary folder";
        return false;
    }
    std::string wav = dir + "/decoded.wav";
    std::vector<uint8_t> bytes;
    bool ok = ag::runProgram({lame, "--quiet", "--decode", mp3, wav}, error) &&
              ag::readFile(wav, bytes, error) && parseWav(bytes, out, error);
    std::remove(wav.c_str());
    ::rmdir(dir.c_str());
    if (!ok) error = mp3 + ": " + error;
    return ok;
}

std::vector<double> powerSpectrum(const ag::Sound& s, size_t size) {
    size_t ch = size_t(std::max(1, s.channels)), frames = s.data.size() / ch;
    std::vector<double> mono(std::max(frames, size), 0.0);
    for (size_t i = 0; i < frames; ++i) {
        for (size_t c = 0; c < ch; ++c)
            mono[i] += s.data[i * ch + c];
        mono[i] /= double(ch);
    }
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
    double total = 0, part = 0, binHz = rate / (2.0 * double(p.size() - 1));
    for (size_t k = 0; k < p.size(); ++k) {
        total += p[k];
        double f = double(k) * binHz;
        if (f >= fromHz && f < toHz) part += p[k];
    }
    return total > 0 ? part / total : 0;
}

std::vector<double> bandLevels(const std::vector<double>& p, int rate) {
    std::vector<double> out;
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

}  // namespace agtest
