// The simulator's input script: one JSON object a line, each an event at a time in seconds
// (touches in design units, keys, background and foreground, named launch routines, dumps).
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

#include "engine/geometry.h"

namespace sim {

struct ScriptEvent {
    enum class Kind { Touch, Key, App, Call, Dump };
    enum class TouchPhase { Down, Move, Up, Cancel };
    Kind kind = Kind::Dump;
    double t = 0;
    int line = 0;
    // Touch
    TouchPhase phase = TouchPhase::Down;
    engine::Vec2 point;
    int id = 0;
    // Key: "back" or "menu"; App: "background" or "foreground"; Call: the routine's name.
    std::string name;
    double arg = 0;
};

// Parses a whole script; a "swipe" line becomes its down, a move on every frame of its duration
// along its points and the up one frame after the last move. On a bad line returns
// false with "line N: reason" in `error`. Events come back ordered by time (stable).
// A line is at most a megabyte and the whole script within an input script's size limit; both
// are refused as soon as they are passed, so an endless input ends the reading at once.
constexpr size_t kMaxScriptLine = 1 << 20;
bool parseScript(std::istream& in, std::vector<ScriptEvent>& out, std::string& error);
bool parseScriptLine(const std::string& text, int line, std::vector<ScriptEvent>& out,
                     std::string& error);

}  // namespace sim
