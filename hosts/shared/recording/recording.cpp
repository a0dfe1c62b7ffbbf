#include "recording.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/glview.h"
#include "engine/keypad.h"
#include "engine/touch.h"
#include "state_dump.h"

namespace recording {
namespace {

using json = nlohmann::ordered_json;

}  // namespace

bool Recorder::open(const std::string& path, const Recording& header, std::string& error) {
    out_.open(path, std::ios::binary | std::ios::trunc);
    if (!out_) {
        error = "cannot write the recording " + path + ": " + std::strerror(errno);
        return false;
    }
    json h{{"recording", "juicestorm"},
           {"version", kRecordingVersion},
           {"seed", header.seed},
           {"level", header.level},
           {"theme", header.theme},
           {"frameSize", json::array({header.frameWidth, header.frameHeight})},
           {"store", storeJson(header.store)}};
    out_ << h.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
    return true;
}

namespace {

json inputsJson(const std::vector<RecordedInput>& pending) {
    json in = json::array();
    for (const RecordedInput& i : pending) {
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
            case RecordedInput::Kind::Fit:
                in.push_back(json{{"fit", i.name}});
                break;
        }
    }
    return in;
}

}  // namespace

void Recorder::frame(double dt) {
    if (!out_.is_open()) return;
    json in = inputsJson(pending_);
    pending_.clear();
    out_ << json{{"f", frames_++}, {"dt", dt}, {"in", std::move(in)}}.dump() << '\n';
}

void Recorder::finish(const std::string& finalDump) {
    if (!out_.is_open()) return;
    out_ << "{\"end\":true,\"frames\":" << frames_;
    // Input the game received after its last frame (the poll before a close or a signal): a
    // replay delivers it before it compares the final state.
    if (!pending_.empty()) out_ << ",\"in\":" << inputsJson(pending_).dump();
    pending_.clear();
    out_ << ",\"dump\":" << finalDump << "}\n";
    out_.close();
}

engine::TouchPhase touchPhaseOf(const std::string& name) {
    if (name == "move") return engine::TouchPhase::Moved;
    if (name == "up") return engine::TouchPhase::Ended;
    if (name == "cancel") return engine::TouchPhase::Cancelled;
    return engine::TouchPhase::Began;
}

SessionRecorder::~SessionRecorder() {
    detach();
}

bool SessionRecorder::start(const std::string& path, Recording header, engine::HostLoop& loop,
                            std::string& error) {
    frameSize_ = engine::Size(header.frameWidth, header.frameHeight);
    if (!recorder_.open(path, header, error)) return false;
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
    // The desktop letterboxes by its own key, between frames; touches then map through the bars.
    const engine::GLView* glView = engine::Director::getInstance()->getOpenGLView();
    const bool letterboxed =
        glView && glView->getResolutionPolicy() == engine::ResolutionPolicy::Letterbox;
    if (letterboxed != letterboxed_) {
        letterboxed_ = letterboxed;
        RecordedInput in;
        in.kind = RecordedInput::Kind::Fit;
        in.name = letterboxed ? "letterbox" : "stretch";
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
    recorder_.finish(makeDump(time_, static_cast<uint64_t>(frames_ > 0 ? frames_ - 1 : 0), *audio_)
                         .dump(-1, ' ', false, json::error_handler_t::replace));
    detach();
}

void SessionRecorder::detach() {
    if (!loop_) return;
    engine::Director* director = engine::Director::getInstance();
    director->getTouchDispatcher()->setObserver(nullptr);
    director->getKeypadDispatcher()->setObserver(nullptr);
    loop_->setObserver(nullptr);
    loop_ = nullptr;
}

void deliverInput(const std::vector<RecordedInput>& inputs, engine::HostLoop& loop,
                  const ReplayView& view) {
    engine::GLView* glview = engine::Director::getInstance()->getOpenGLView();
    for (const RecordedInput& in : inputs) {
        switch (in.kind) {
            case RecordedInput::Kind::Touch: {
                std::vector<float> xs(in.xs), ys(in.ys);
                for (float& x : xs)
                    x *= view.scaleX;
                for (float& y : ys)
                    y *= view.scaleY;
                loop.touches(touchPhaseOf(in.name), static_cast<int>(in.ids.size()), in.ids.data(),
                             xs.data(), ys.data());
                break;
            }
            case RecordedInput::Kind::Key:
                loop.key(in.name == "back" ? engine::KeyCode::Back : engine::KeyCode::Menu);
                break;
            case RecordedInput::Kind::App:
                if (in.name == "background") {
                    loop.enterBackground();
                } else {
                    loop.enterForeground();
                }
                break;
            case RecordedInput::Kind::Resize:
                if (view.followResizes && glview) glview->setFrameSize(in.width, in.height);
                break;
            case RecordedInput::Kind::Fit:
                // The picture follows the recorded player's letterbox switch.
                if (glview) {
                    glview->setResolutionPolicy(in.name == "letterbox"
                                                    ? engine::ResolutionPolicy::Letterbox
                                                    : engine::ResolutionPolicy::ExactFit);
                }
                break;
        }
    }
}

}  // namespace recording
