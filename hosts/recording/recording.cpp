#include "recording.h"

#include <cmath>
#include <memory>

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/keypad.h"
#include "engine/touch.h"
#include "state_dump.h"

namespace sim {
namespace {

using json = nlohmann::ordered_json;

// The kind of each value survives as its JSON type: a Bool of 1 becomes true, an Int of 1 stays 1,
// and the reader turns them back the same way.
json storeJson(const std::map<std::string, engine::StoredValue>& store) {
    json out = json::object();
    for (const auto& kv : store) {
        if (kv.second.kind == engine::StoredValue::Kind::Bool) {
            out[kv.first] = kv.second.value != 0;
        } else {
            out[kv.first] = kv.second.value;
        }
    }
    return out;
}

bool fail(std::string& error, const std::string& path, int line, const std::string& reason) {
    error = path + " line " + std::to_string(line) + ": " + reason;
    return false;
}

}  // namespace

bool Recorder::open(const std::string& path, const Recording& header, std::string& error) {
    out_.open(path, std::ios::binary | std::ios::trunc);
    if (!out_) {
        error = "cannot write the recording " + path;
        return false;
    }
    json h{{"recording", "juicestorm"},
           {"version", kRecordingVersion},
           {"seed", header.seed},
           {"level", header.level},
           {"theme", header.theme},
           {"frameSize", json::array({header.frameWidth, header.frameHeight})},
           {"store", storeJson(header.store)}};
    // The replace handler swaps bytes that are not valid UTF-8, as a store key might hold, for a
    // replacement character; the default handler would throw.
    out_ << h.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
    return true;
}

void Recorder::frame(double dt) {
    if (!out_.is_open()) return;
    json in = json::array();
    for (const RecordedInput& i : pending_) {
        switch (i.kind) {
            case RecordedInput::Kind::Touch: {
                json points = json::array();
                for (std::size_t k = 0; k < i.ids.size(); ++k)
                    points.push_back(json::array({i.ids[k], i.xs[k], i.ys[k]}));
                in.push_back(json{{"touch", i.name}, {"points", std::move(points)}});
                break;
            }
            case RecordedInput::Kind::Resize:
                in.push_back(json{{"resize", json::array({i.width, i.height})}});
                break;
            case RecordedInput::Kind::Key:
                in.push_back(json{{"key", i.name}});
                break;
            case RecordedInput::Kind::App:
                in.push_back(json{{"app", i.name}});
                break;
        }
    }
    pending_.clear();
    out_ << json{{"f", frames_++}, {"dt", dt}, {"in", std::move(in)}}.dump() << '\n';
}

void Recorder::finish(const json& finalDump) {
    if (!out_.is_open()) return;
    out_ << json{{"end", true}, {"frames", frames_}, {"dump", finalDump}}.dump(
                -1, ' ', false, json::error_handler_t::replace)
         << '\n';
    out_.close();
}

// The dispatcher observers capture this object, so they must be off before it goes. Without
// finish() the file has no end line and the reader refuses it.
SessionRecorder::~SessionRecorder() {
    detach();
}

bool SessionRecorder::start(const std::string& path, Recording header, engine::HostLoop& loop,
                            std::string& error) {
    frameSize_ = engine::Size(header.frameWidth, header.frameHeight);
    if (!recorder_.open(path, header, error)) return false;
    // The real backend moves into the recording one, which takes its place. This comes after the
    // file has opened, so a failed start leaves the audio as it was.
    auto audio = std::make_unique<engine::RecordingAudio>(
        engine::AudioEngine::getInstance().releaseBackend());
    audio_ = audio.get();
    engine::AudioEngine::getInstance().setBackend(std::move(audio));
    engine::Director* director = engine::Director::getInstance();
    director->getTouchDispatcher()->setObserver([this](engine::TouchPhase phase, int count,
                                                       const int* ids, const float* xs,
                                                       const float* ys) {
        static const char* const kPhases[] = {"down", "move", "up", "cancel"};
        RecordedInput in;
        in.kind = RecordedInput::Kind::Touch;
        // Indexed by the phase's numeric value, so the names must stay in the order of the enum.
        in.name = kPhases[static_cast<int>(phase)];
        in.ids.assign(ids, ids + count);
        in.xs.assign(xs, xs + count);
        in.ys.assign(ys, ys + count);
        recorder_.input(in);
    });
    director->getKeypadDispatcher()->setObserver([this](engine::KeyCode key) {
        RecordedInput in;
        in.kind = RecordedInput::Kind::Key;
        in.name = key == engine::KeyCode::Back ? "back" : "menu";
        recorder_.input(in);
    });
    loop.setObserver(this);
    loop_ = &loop;
    return true;
}

void SessionRecorder::frameStarts(float dt, const engine::Size& view) {
    if (view.width != frameSize_.width || view.height != frameSize_.height) {
        frameSize_ = view;
        RecordedInput in;
        in.kind = RecordedInput::Kind::Resize;
        in.width = view.width;
        in.height = view.height;
        recorder_.input(in);
    }
    recorder_.frame(dt);
    time_ += static_cast<double>(dt);
    ++frames_;
}

void SessionRecorder::lifecycle(bool background) {
    RecordedInput in;
    in.kind = RecordedInput::Kind::App;
    in.name = background ? "background" : "foreground";
    recorder_.input(in);
}

void SessionRecorder::finish() {
    if (!loop_) return;
    recorder_.finish(
        makeDump(time_, static_cast<uint64_t>(frames_ > 0 ? frames_ - 1 : 0), *audio_));
    detach();
}

// Clearing the loop pointer makes a second call do nothing, so finish() followed by the destructor
// is fine. The recording audio backend stays installed.
void SessionRecorder::detach() {
    if (!loop_) return;
    engine::Director* director = engine::Director::getInstance();
    director->getTouchDispatcher()->setObserver(nullptr);
    director->getKeypadDispatcher()->setObserver(nullptr);
    loop_->setObserver(nullptr);
    loop_ = nullptr;
}

bool readRecording(const std::string& path, Recording& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the recording " + path;
        return false;
    }
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        ++line;
        if (out.finished)
            return fail(error, path, line, "there is more after the end of the recording");
        json j = json::parse(text, nullptr, false);
        if (j.is_discarded() || !j.is_object()) return fail(error, path, line, "not a JSON object");
        if (line == 1) {
            if (j.value("recording", "") != "juicestorm")
                return fail(error, path, line, "not a Juice Storm recording");
            if (!j.contains("version") || !j["version"].is_number_integer())
                return fail(error, path, line, "the recording has no version");
            const int version = j["version"].get<int>();
            if (version != kRecordingVersion) {
                return fail(error, path, line,
                            "the recording is version " + std::to_string(version) +
                                "; this simulator plays version " +
                                std::to_string(kRecordingVersion));
            }
            if (!j["seed"].is_number_integer() || !j["level"].is_number_integer() ||
                !j["theme"].is_number_integer())
                return fail(error, path, line, "seed, level and theme must be whole numbers");
            out.seed = j["seed"].get<long>();
            out.level = j["level"].get<int>();
            out.theme = j["theme"].get<int>();
            if (out.level < 1 || out.level > 40 || out.theme < 0 || out.theme > 4)
                return fail(error, path, line, "the level or theme is out of range");
            const json& size = j["frameSize"];
            if (!size.is_array() || size.size() != 2 || !size[0].is_number() ||
                !size[1].is_number() || size[0].get<double>() < 1 || size[1].get<double>() < 1 ||
                size[0].get<double>() > 16384 || size[1].get<double>() > 16384)
                return fail(error, path, line, "frameSize must be [width, height] in pixels");
            out.frameWidth = size[0].get<float>();
            out.frameHeight = size[1].get<float>();
            if (j.contains("store")) {
                if (!j["store"].is_object())
                    return fail(error, path, line, "store must be an object");
                for (auto it = j["store"].begin(); it != j["store"].end(); ++it) {
                    if (it.value().is_boolean()) {
                        out.store[it.key()] = {engine::StoredValue::Kind::Bool,
                                               it.value().get<bool>() ? 1 : 0};
                    } else if (it.value().is_number_integer()) {
                        out.store[it.key()] = {engine::StoredValue::Kind::Int,
                                               it.value().get<int32_t>()};
                    } else {
                        return fail(
                            error, path, line,
                            "the stored value of \"" + it.key() + "\" is neither bool nor integer");
                    }
                }
            }
            continue;
        }
        if (j.contains("end")) {
            if (!j["frames"].is_number_integer() ||
                j["frames"].get<long>() != static_cast<long>(out.frames.size()))
                return fail(error, path, line, "the end does not match the number of frames");
            out.finalDump = j["dump"];
            out.finished = true;
            continue;
        }
        if (!j["f"].is_number_integer() ||
            j["f"].get<long>() != static_cast<long>(out.frames.size()))
            return fail(error, path, line, "frames must come in order from 0");
        if (!j["dt"].is_number() || !std::isfinite(j["dt"].get<double>()) ||
            j["dt"].get<double>() < 0 || j["dt"].get<double>() > 1.0)
            return fail(error, path, line, "dt must be a time from 0 to 1 s");
        RecordedFrame frame;
        frame.dt = j["dt"].get<double>();
        if (!j["in"].is_array()) return fail(error, path, line, "\"in\" must be a list");
        for (const json& e : j["in"]) {
            RecordedInput i;
            if (e.contains("touch")) {
                i.kind = RecordedInput::Kind::Touch;
                i.name = e.value("touch", "");
                if (i.name != "down" && i.name != "move" && i.name != "up" && i.name != "cancel")
                    return fail(error, path, line, "unknown touch phase");
                const json& points = e["points"];
                if (!points.is_array() || points.empty() || points.size() > 64)
                    return fail(error, path, line, "a touch needs one to 64 points");
                for (const json& p : points) {
                    if (!p.is_array() || p.size() != 3 || !p[0].is_number_integer() ||
                        !p[1].is_number() || !p[2].is_number())
                        return fail(error, path, line, "a touch point is [id, x, y]");
                    const float x = p[1].get<float>(), y = p[2].get<float>();
                    if (!std::isfinite(x) || !std::isfinite(y))
                        return fail(error, path, line, "a touch is not finite");
                    i.ids.push_back(p[0].get<int>());
                    i.xs.push_back(x);
                    i.ys.push_back(y);
                }
            } else if (e.contains("key")) {
                i.kind = RecordedInput::Kind::Key;
                i.name = e.value("key", "");
                if (i.name != "back" && i.name != "menu")
                    return fail(error, path, line, "unknown key");
            } else if (e.contains("resize")) {
                i.kind = RecordedInput::Kind::Resize;
                const json& size = e["resize"];
                if (!size.is_array() || size.size() != 2 || !size[0].is_number() ||
                    !size[1].is_number() || size[0].get<double>() < 1 ||
                    size[1].get<double>() < 1 || size[0].get<double>() > 16384 ||
                    size[1].get<double>() > 16384)
                    return fail(error, path, line, "resize must be [width, height] in pixels");
                i.width = size[0].get<float>();
                i.height = size[1].get<float>();
            } else if (e.contains("app")) {
                i.kind = RecordedInput::Kind::App;
                i.name = e.value("app", "");
                if (i.name != "background" && i.name != "foreground")
                    return fail(error, path, line, "unknown app event");
            } else {
                return fail(error, path, line, "unknown input");
            }
            frame.input.push_back(i);
        }
        out.frames.push_back(std::move(frame));
    }
    if (line == 0) return fail(error, path, 1, "the recording is empty");
    if (!out.finished)
        return fail(error, path, line,
                    "the recording did not end (the game stopped before it was saved)");
    return true;
}

}  // namespace sim
