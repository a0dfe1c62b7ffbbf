// Measuring decoded sounds in the tests: decoding them, the power spectrum and its bands, and a
// distance between two spectra in decibels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio.h"

namespace agtest {

// Decodes an MP3 with lame through a temporary folder.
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
// Wiener entropy between two frequencies: the geometric over the arithmetic mean of the power,
// near 1 for noise (juice, air) and near 0 for a few pure tones.
double spectralFlatness(const std::vector<double>& spectrum, int rate, double fromHz, double toHz);

// The share of the power in narrow peaks, bins at least ten times the median of the bins within
// a sixth of an octave: what tones (a thunk, a chirp) carry rather than noise.
double tonalShare(const std::vector<double>& spectrum);

// When the loudest 10 ms of a sound begin, in seconds from its start.
double loudestMoment(const ag::Sound& s);
// The correlation of the two channels of a stereo sound: 1 for mono.
double channelCorrelation(const ag::Sound& s);
// A phone's small speaker, which plays little below a few hundred hertz: a fourth-order
// Butterworth high-pass at 400 Hz.
ag::Sound throughSmallSpeaker(const ag::Sound& s);

// A stretch of play: a music loop repeated under effects that start at given times, summed the
// way a mixer sums them (a sound may play over itself).
struct Cue {
    const ag::Sound* sound;
    double at;
};
// How many times the sum passes full scale, a pass within 50 ms of the last counting once.
int clippingBursts(const ag::Sound& music, const std::vector<Cue>& cues, double seconds);

}  // namespace agtest
