// Reading recordings: every field checked for its type and range, so a damaged or foreign file
// is refused with its line and reason. Kept apart from the writer so the fuzzer can take it alone.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>

#include "engine/formats/read_file.h"
#include "recording.h"

namespace recording {
namespace {

// Read into objects that find a key in logarithmic time: a recording's header holds every stored
// setting, and an ordered object would walk all the keys read so far for each new one.
using json = nlohmann::json;

bool fail(std::string& error, const std::string& path, int line, const std::string& reason) {
    error = path + " line " + std::to_string(line) + ": " + reason;
    return false;
}

// Typed reads of one field of a line. Each gives false with the reason when the field is absent
// (unless optional), of another type, or outside its range; nothing is narrowed unchecked.
class Fields {
public:
    Fields(const json& object, std::string& reason) : object_(object), reason_(reason) {}

    const json* find(const char* key) const {
        auto it = object_.find(key);
        return it == object_.end() ? nullptr : &*it;
    }
    bool whole(const char* key, int64_t low, int64_t high, int64_t& out) const {
        const json* v = find(key);
        if (!v) return fail(std::string("\"") + key + "\" is missing");
        return wholeValue(*v, std::string("\"") + key + "\"", low, high, out);
    }
    bool wholeValue(const json& v, const std::string& what, int64_t low, int64_t high,
                    int64_t& out) const {
        if (!v.is_number_integer())
            return fail(what + " must be a whole number from " + std::to_string(low) + " to " +
                        std::to_string(high));
        // Unsigned values past int64 range read as negative through get<int64_t>.
        const bool tooBig = v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(high);
        out = tooBig ? high : v.get<int64_t>();
        if (tooBig || out < low || out > high)
            return fail(what + " must be a whole number from " + std::to_string(low) + " to " +
                        std::to_string(high));
        return true;
    }
    bool text(const char* key, std::string& out) const {
        const json* v = find(key);
        if (!v) return fail(std::string("\"") + key + "\" is missing");
        if (!v->is_string()) return fail(std::string("\"") + key + "\" must be a string");
        out = v->get<std::string>();
        return true;
    }
    // A finite number from low to high.
    static bool number(const json& v, double low, double high, double& out) {
        if (!v.is_number()) return false;
        out = v.get<double>();
        return std::isfinite(out) && out >= low && out <= high;
    }
    static bool size(const json& v, float& width, float& height) {
        double w = 0, h = 0;
        if (!v.is_array() || v.size() != 2 || !number(v[0], 1, 16384, w) ||
            !number(v[1], 1, 16384, h))
            return false;
        width = static_cast<float>(w);
        height = static_cast<float>(h);
        return true;
    }
    bool fail(const std::string& why) const {
        reason_ = why;
        return false;
    }

private:
    const json& object_;
    std::string& reason_;
};

bool readHeader(const json& j, Recording& out, std::string& reason) {
    const Fields f(j, reason);
    const json* tag = f.find("recording");
    if (!tag || !tag->is_string() || tag->get<std::string>() != "juicestorm")
        return f.fail("not a Juice Storm recording");
    int64_t version = 0;
    if (!f.find("version")) return f.fail("the recording has no version");
    if (!f.whole("version", 1, INT32_MAX, version)) return false;
    if (version != kRecordingVersion) {
        return f.fail("the recording is version " + std::to_string(version) +
                      "; this simulator plays version " + std::to_string(kRecordingVersion));
    }
    int64_t seed = 0, level = 0, theme = 0;
    if (!f.whole("seed", INT32_MIN, UINT32_MAX, seed) || !f.whole("level", 0, 40, level) ||
        !f.whole("theme", 0, 4, theme))
        return false;
    out.seed = static_cast<long>(seed);
    out.level = static_cast<int>(level);
    out.theme = static_cast<int>(theme);
    const json* size = f.find("frameSize");
    if (!size || !Fields::size(*size, out.frameWidth, out.frameHeight))
        return f.fail("frameSize must be [width, height] in pixels");
    if (const json* store = f.find("store")) {
        if (!store->is_object()) return f.fail("store must be an object");
        for (auto it = store->begin(); it != store->end(); ++it) {
            int64_t value = 0;
            if (it.value().is_boolean()) {
                out.store[it.key()] = {engine::StoredValue::Kind::Bool,
                                       it.value().get<bool>() ? 1 : 0};
            } else if (it.value().is_number_integer() &&
                       f.wholeValue(it.value(), "the stored value of \"" + it.key() + "\"",
                                    INT32_MIN, INT32_MAX, value)) {
                out.store[it.key()] = {engine::StoredValue::Kind::Int, static_cast<int32_t>(value)};
            } else if (it.value().is_number_integer()) {
                return false;
            } else {
                return f.fail("the stored value of \"" + it.key() +
                              "\" is neither bool nor integer");
            }
        }
    }
    return true;
}

bool readInput(const json& e, RecordedInput& i, std::string& reason) {
    if (!e.is_object()) return Fields(e, reason).fail("an input must be an object");
    const Fields f(e, reason);
    if (f.find("touch")) {
        i.kind = RecordedInput::Kind::Touch;
        if (!f.text("touch", i.name)) return false;
        if (i.name != "down" && i.name != "move" && i.name != "up" && i.name != "cancel")
            return f.fail("unknown touch phase \"" + i.name + "\"");
        const json* points = f.find("points");
        if (!points || !points->is_array() || points->empty() || points->size() > 64)
            return f.fail("a touch needs one to 64 points");
        for (const json& p : *points) {
            int64_t id = 0;
            double x = 0, y = 0;
            if (!p.is_array() || p.size() != 3) return f.fail("a touch point is [id, x, y]");
            if (!f.wholeValue(p[0], "a touch id", INT32_MIN, INT32_MAX, id)) return false;
            if (!Fields::number(p[1], -1e6, 1e6, x) || !Fields::number(p[2], -1e6, 1e6, y))
                return f.fail("a touch point's x and y must be finite numbers of pixels");
            i.ids.push_back(static_cast<int>(id));
            i.xs.push_back(static_cast<float>(x));
            i.ys.push_back(static_cast<float>(y));
        }
    } else if (f.find("key")) {
        i.kind = RecordedInput::Kind::Key;
        if (!f.text("key", i.name)) return false;
        if (i.name != "back" && i.name != "menu") return f.fail("unknown key \"" + i.name + "\"");
    } else if (const json* size = f.find("resize")) {
        i.kind = RecordedInput::Kind::Resize;
        if (!Fields::size(*size, i.width, i.height))
            return f.fail("resize must be [width, height] in pixels");
    } else if (f.find("fit")) {
        i.kind = RecordedInput::Kind::Fit;
        if (!f.text("fit", i.name)) return false;
        if (i.name != "letterbox" && i.name != "stretch")
            return f.fail("unknown fit \"" + i.name + "\"");
    } else if (f.find("app")) {
        i.kind = RecordedInput::Kind::App;
        if (!f.text("app", i.name)) return false;
        if (i.name != "background" && i.name != "foreground")
            return f.fail("unknown app event \"" + i.name + "\"");
    } else {
        return f.fail("unknown input");
    }
    return true;
}

bool readInputs(const json& list, std::vector<RecordedInput>& out, std::string& reason) {
    if (!list.is_array()) {
        reason = "\"in\" must be a list";
        return false;
    }
    for (const json& e : list) {
        RecordedInput i;
        if (!readInput(e, i, reason)) return false;
        out.push_back(std::move(i));
    }
    return true;
}

bool readFrame(const json& j, long index, RecordedFrame& frame, std::string& reason) {
    const Fields f(j, reason);
    int64_t number = 0;
    if (!f.whole("f", 0, INT32_MAX, number)) return false;
    if (number != index) return f.fail("frames must come in order from 0");
    const json* dt = f.find("dt");
    if (!dt || !Fields::number(*dt, 0, 1.0, frame.dt))
        return f.fail("dt must be a time from 0 to 1 s");
    const json* in = f.find("in");
    if (!in) return f.fail("\"in\" must be a list");
    return readInputs(*in, frame.input, reason);
}

}  // namespace

bool parseRecording(const char* data, size_t size, const std::string& name, Recording& out,
                    std::string& error) {
    out = Recording();
    const char* p = data;
    const char* const end = data + size;
    int line = 0;
    std::string reason;
    while (p < end) {
        const char* eol = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        const char* next = eol ? eol + 1 : end;
        if (!eol) eol = end;
        ++line;
        if (out.finished)
            return fail(error, name, line, "there is more after the end of the recording");
        // A header or a final dump holds the whole store: megabytes for a very large one, never
        // this much.
        if (static_cast<size_t>(eol - p) > kMaxRecordingLine)
            return fail(
                error, name, line,
                "the line is longer than " + std::to_string(kMaxRecordingLine >> 20) + " MiB");
        const json j = json::parse(p, eol, nullptr, false);
        p = next;
        if (j.is_discarded() || !j.is_object()) return fail(error, name, line, "not a JSON object");
        if (line == 1) {
            if (!readHeader(j, out, reason)) return fail(error, name, line, reason);
            continue;
        }
        if (j.contains("end")) {
            int64_t frames = 0;
            if (!Fields(j, reason).whole("frames", 0, INT32_MAX, frames) ||
                frames != static_cast<int64_t>(out.frames.size()))
                return fail(error, name, line, "the end does not match the number of frames");
            if (j.contains("in") && !readInputs(j["in"], out.finalInput, reason))
                return fail(error, name, line, reason);
            if (j.contains("dump")) out.finalDump = j["dump"].dump();
            out.finished = true;
            continue;
        }
        RecordedFrame frame;
        if (!readFrame(j, static_cast<long>(out.frames.size()), frame, reason))
            return fail(error, name, line, reason);
        out.frames.push_back(std::move(frame));
    }
    if (line == 0) return fail(error, name, 1, "the recording is empty");
    if (!out.finished)
        return fail(error, name, line,
                    "the recording did not end (the game stopped before it was saved)");
    return true;
}

bool readRecording(const std::string& path, Recording& out, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!engine::readWholeFile(path, engine::FileKind::Recording, bytes, error)) {
        error = "cannot read the recording " + error;
        return false;
    }
    return parseRecording(reinterpret_cast<const char*>(bytes.data()), bytes.size(), path, out,
                          error);
}

}  // namespace recording
