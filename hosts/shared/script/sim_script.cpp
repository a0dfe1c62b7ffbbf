#include "sim_script.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "engine/formats/read_file.h"
#include "gameplay/launch/LayerGamePlayRoutines.h"

namespace sim {
namespace {

using nlohmann::json;

constexpr double kLongest = 24 * 3600.0;  // a script longer than a day is a mistake

// The simulator's frame: a swipe moves once a frame.
constexpr double kFrameSeconds = 1.0 / 60.0;

// The point at `fraction` of the polyline's length.
engine::Vec2 alongPolyline(const std::vector<engine::Vec2>& p, double fraction) {
    double total = 0;
    for (std::size_t i = 1; i < p.size(); ++i)
        total += p[i].distance(p[i - 1]);
    double left = fraction * total;
    for (std::size_t i = 1; i < p.size(); ++i) {
        const double piece = p[i].distance(p[i - 1]);
        if (left <= piece && piece > 0) {
            const float f = static_cast<float>(left / piece);
            return p[i - 1] + (p[i] - p[i - 1]) * f;
        }
        left -= piece;
    }
    return p.back();
}

bool fail(std::string& error, int line, const std::string& reason) {
    error = "line " + std::to_string(line) + ": " + reason;
    return false;
}

bool number(const json& object, const char* key, double& out, bool required, std::string& reason) {
    auto it = object.find(key);
    if (it == object.end()) {
        if (required) reason = std::string("\"") + key + "\" is missing";
        return !required;
    }
    if (!it->is_number()) {
        reason = std::string("\"") + key + "\" must be a number";
        return false;
    }
    out = it->get<double>();
    if (!std::isfinite(out)) {
        reason = std::string("\"") + key + "\" must be a finite number";
        return false;
    }
    return true;
}

bool point(const json& value, engine::Vec2& out) {
    if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number())
        return false;
    const double x = value[0].get<double>(), y = value[1].get<double>();
    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 1e6 || std::fabs(y) > 1e6)
        return false;
    out = engine::Vec2(static_cast<float>(x), static_cast<float>(y));
    return true;
}

}  // namespace

bool parseScriptLine(const std::string& text, int line, std::vector<ScriptEvent>& out,
                     std::string& error) {
    const auto blank = std::all_of(text.begin(), text.end(),
                                   [](char c) { return c == ' ' || c == '\t' || c == '\r'; });
    if (blank) return true;
    json object = json::parse(text, nullptr, false);
    if (object.is_discarded()) return fail(error, line, "not a JSON object");
    if (!object.is_object()) return fail(error, line, "each line must be one JSON object");
    std::string reason;
    ScriptEvent e;
    e.line = line;
    if (!number(object, "t", e.t, true, reason)) return fail(error, line, reason);
    if (e.t < 0 || e.t > kLongest)
        return fail(error, line, "\"t\" must be between 0 and 86400 seconds");

    const bool touch = object.contains("touch"), key = object.contains("key"),
               app = object.contains("app"), swipe = object.contains("swipe"),
               call = object.contains("call"), dump = object.contains("dump");
    if (touch + key + app + swipe + call + dump != 1)
        return fail(
            error, line,
            "give exactly one of \"touch\", \"key\", \"app\", \"swipe\", \"call\", \"dump\"");

    if (touch) {
        const json& phase = object["touch"];
        if (!phase.is_string())
            return fail(error, line, "\"touch\" must be \"down\", \"move\", \"up\" or \"cancel\"");
        const std::string p = phase.get<std::string>();
        if (p == "down") {
            e.phase = ScriptEvent::TouchPhase::Down;
        } else if (p == "move") {
            e.phase = ScriptEvent::TouchPhase::Move;
        } else if (p == "up") {
            e.phase = ScriptEvent::TouchPhase::Up;
        } else if (p == "cancel") {
            e.phase = ScriptEvent::TouchPhase::Cancel;
        } else {
            return fail(
                error, line,
                "\"touch\" must be \"down\", \"move\", \"up\" or \"cancel\", not \"" + p + "\"");
        }
        double x = 0, y = 0, id = 0;
        if (!number(object, "x", x, true, reason) || !number(object, "y", y, true, reason) ||
            !number(object, "id", id, false, reason))
            return fail(error, line, reason);
        if (std::fabs(x) > 1e6 || std::fabs(y) > 1e6)
            return fail(error, line, "the touch is far outside the screen");
        if (id < 0 || id > 63 || id != std::floor(id))
            return fail(error, line, "\"id\" must be a whole number from 0 to 63");
        e.kind = ScriptEvent::Kind::Touch;
        e.point = engine::Vec2(static_cast<float>(x), static_cast<float>(y));
        e.id = static_cast<int>(id);
        out.push_back(e);
        return true;
    }
    if (key) {
        const json& k = object["key"];
        if (!k.is_string() || (k != "back" && k != "menu"))
            return fail(error, line, "\"key\" must be \"back\" or \"menu\"");
        e.kind = ScriptEvent::Kind::Key;
        e.name = k.get<std::string>();
        out.push_back(e);
        return true;
    }
    if (app) {
        const json& a = object["app"];
        if (!a.is_string() || (a != "background" && a != "foreground"))
            return fail(error, line, "\"app\" must be \"background\" or \"foreground\"");
        e.kind = ScriptEvent::Kind::App;
        e.name = a.get<std::string>();
        out.push_back(e);
        return true;
    }
    if (call) {
        const json& c = object["call"];
        if (!c.is_string()) return fail(error, line, "\"call\" must name a launch routine");
        if (!findLaunchRoutine(c.get<std::string>()))
            return fail(error, line,
                        "there is no launch routine called \"" + c.get<std::string>() + "\"");
        double arg = 0;
        if (!number(object, "arg", arg, true, reason)) return fail(error, line, reason);
        if (arg < 0 || arg > 600)
            return fail(error, line, "\"arg\" must be between 0 and 600 seconds");
        e.kind = ScriptEvent::Kind::Call;
        e.name = c.get<std::string>();
        e.arg = arg;
        out.push_back(e);
        return true;
    }
    if (dump) {
        if (object["dump"] != true) return fail(error, line, "\"dump\" must be true");
        e.kind = ScriptEvent::Kind::Dump;
        out.push_back(e);
        return true;
    }
    // A swipe.
    const json& points = object["swipe"];
    if (!points.is_array() || points.size() < 2)
        return fail(error, line, "\"swipe\" must list at least two [x, y] points");
    std::vector<engine::Vec2> p(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (!point(points[i], p[i]))
            return fail(error, line, "swipe point " + std::to_string(i + 1) + " is not [x, y]");
    }
    double duration = 0, id = 0;
    if (!number(object, "duration", duration, true, reason) ||
        !number(object, "id", id, false, reason))
        return fail(error, line, reason);
    if (duration < 0 || duration > 60)
        return fail(error, line, "\"duration\" must be between 0 and 60 seconds");
    if (id < 0 || id > 63 || id != std::floor(id))
        return fail(error, line, "\"id\" must be a whole number from 0 to 63");
    e.kind = ScriptEvent::Kind::Touch;
    e.id = static_cast<int>(id);
    // Down at the first point, then a move on every frame of the duration at a steady speed
    // along the line, the last on its end, and up on the frame after: the update of each frame
    // sees the finger down on a fresh step of the stroke.
    ScriptEvent down = e;
    down.phase = ScriptEvent::TouchPhase::Down;
    down.point = p.front();
    out.push_back(down);
    const long moves = std::max(1L, static_cast<long>(std::ceil(duration / kFrameSeconds - 1e-6)));
    for (long j = 1; j <= moves; ++j) {
        ScriptEvent move = e;
        move.t = e.t + static_cast<double>(j) * kFrameSeconds;
        move.phase = ScriptEvent::TouchPhase::Move;
        move.point = alongPolyline(p, static_cast<double>(j) / static_cast<double>(moves));
        out.push_back(move);
    }
    ScriptEvent up = e;
    up.t = e.t + static_cast<double>(moves + 1) * kFrameSeconds;
    up.point = p.back();
    up.phase = ScriptEvent::TouchPhase::Up;
    out.push_back(up);
    return true;
}

namespace {

// One line into `text`, stopping as soon as it is longer than `limit`: false at the end of the
// input (or on a read error), `tooLong` set when the line was cut there.
bool readBoundedLine(std::istream& in, std::string& text, size_t limit, bool* tooLong) {
    text.clear();
    *tooLong = false;
    std::streambuf* buffer = in.rdbuf();
    for (;;) {
        const int c = buffer->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            in.setstate(std::ios::eofbit);
            return !text.empty();
        }
        if (c == '\n') return true;
        if (text.size() == limit) {
            *tooLong = true;
            return true;
        }
        text.push_back(static_cast<char>(c));
    }
}

}  // namespace

bool parseScript(std::istream& in, std::vector<ScriptEvent>& out, std::string& error) {
    std::string text;
    int line = 0;
    uint64_t total = 0;
    bool tooLong = false;
    while (readBoundedLine(in, text, kMaxScriptLine, &tooLong)) {
        ++line;
        if (tooLong) return fail(error, line, "the line is longer than a megabyte");
        total += text.size() + 1;
        if (total > engine::maxFileSize(engine::FileKind::Script))
            return fail(error, line,
                        "the script is longer than " + std::to_string(total >> 20) +
                            " MiB, too long for an input script");
        if (!parseScriptLine(text, line, out, error)) return false;
    }
    // A read error ends getline like the end of the file does; only the bad bit tells them apart.
    if (in.bad()) return fail(error, line + 1, "the script could not be read");
    std::stable_sort(out.begin(), out.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.t < b.t; });
    return true;
}

}  // namespace sim
