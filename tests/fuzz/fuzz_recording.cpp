// Recordings from anywhere: the reader gives a recording whose every input is well formed, or one
// error with the line and the reason, never an exception, a hang or a number cut down to fit. Level
// 0 is a game started on the title screen.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "recording.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    recording::Recording rec;
    std::string error;
    if (!recording::parseRecording(reinterpret_cast<const char*>(data), size, "fuzz.rec", rec,
                                   error)) {
        if (error.rfind("fuzz.rec line ", 0) != 0) __builtin_trap();
        return 0;
    }
    if (!rec.finished || rec.level < 0 || rec.level > 40 || rec.theme < 0 || rec.theme > 4)
        __builtin_trap();
    if (!(rec.frameWidth >= 1 && rec.frameWidth <= 16384 && rec.frameHeight >= 1 &&
          rec.frameHeight <= 16384))
        __builtin_trap();
    for (const recording::RecordedFrame& frame : rec.frames) {
        if (!(frame.dt >= 0 && frame.dt <= 1)) __builtin_trap();
        for (const recording::RecordedInput& in : frame.input) {
            if (in.kind != recording::RecordedInput::Kind::Touch) continue;
            if (in.ids.empty() || in.ids.size() > 64 || in.xs.size() != in.ids.size() ||
                in.ys.size() != in.ids.size())
                __builtin_trap();
            for (size_t i = 0; i < in.xs.size(); ++i) {
                if (!std::isfinite(in.xs[i]) || !std::isfinite(in.ys[i])) __builtin_trap();
            }
        }
    }
    return 0;
}
