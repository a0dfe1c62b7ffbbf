// Measuring decoded sounds in the tests: reading WAV, the power spectrum and its bands, and a
// distance between two spectra in decibels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio.h"

namespace agtest {

// 16-bit PCM WAV into samples in -1..1.
bool parseWav(const std::vector<uint8_t>& bytes, ag::Sound& out, std::string& error);
// Decodes an MP3 with lame into a temporary WAV and reads it.
bool decodeMp3(const std::string& lame, const std::string& mp3, ag::Sound& out, std::string& error);

// The power spectrum of the channels' mean, averaged over Hann windows of `size` samples (a
// power of two) half overlapping; bin k is k * rate / size Hz. A sound shorter than a window is
// padded with silence.
std::vector<double> powerSpectrum(const ag::Sound& s, size_t size = 4096);
// The share of the spectrum's power between two frequencies.
double powerShare(const std::vector<double>& spectrum, int rate, double fromHz, double toHz);
// Levels of third-octave bands from 100 Hz to 12.5 kHz, in dB relative to the whole, so two
// sounds of different loudness compare by their balance alone.
std::vector<double> bandLevels(const std::vector<double>& spectrum, int rate);
// The root-mean-square difference of two sets of band levels, in dB.
double spectralDistance(const std::vector<double>& a, const std::vector<double>& b);

}  // namespace agtest
