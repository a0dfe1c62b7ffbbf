// How loud a sound is, the way ITU-R BS.1770 and EBU R128 measure it: the sound is K-weighted (a
// high-pass at 38 Hz and a +4 dB shelf above 1.7 kHz, a model of the ear), then its mean square
// over 400 ms windows is read as LUFS (-0.691 + 10 log10 of the channels' summed mean squares).
#pragma once

#include <vector>

#include "audio.h"

namespace ag {

// What lies beyond the ends: silence around an effect (so a sound shorter than a window is read
// as a whole), or the sound's own start after its end for a loop.
enum class Edges { Silence, Loop };

// The loudness of every 400 ms window, `hop` seconds apart.
std::vector<double> windowLoudness(const Sound& s, double hop, Edges edges);
// The loudest 400 ms window (10 ms apart): what an effect is set by.
double loudestWindow(const Sound& s, Edges edges = Edges::Silence);
// The gated mean over the whole sound (blocks 100 ms apart, gates at -70 LUFS and 10 LU below
// the ungated mean): what a music loop is set by.
double integratedLoudness(const Sound& s, Edges edges = Edges::Loop);
// Any loudness below this reads as silence.
constexpr double kSilentLufs = -120;

}  // namespace ag
