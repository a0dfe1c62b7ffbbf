// Recordings of real games: everything needed to play a desktop session again headless and reach
// the same state. One JSON object a line:
//   {"recording":"juicestorm","version":1,"seed":S,"level":L,"theme":T,"frameSize":[w,h],"store":{...}}
//   (level 0: the game started on the welcome screen)
//   {"f":K,"dt":DT,"in":[...]}      one line per frame, with the input delivered before it:
//       {"touch":"down"|"move"|"up"|"cancel","points":[[I,X,Y],...]}   one set, in view pixels
//       {"key":"back"|"menu"}   {"app":"background"|"foreground"}   {"resize":[W,H]}
//       {"fit":"letterbox"|"stretch"}   the desktop's letterbox switched on or off
//   {"end":true,"frames":N,"dump":{...}}   the state dump taken after the last frame
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/host/audio_recorder.h"
#include "engine/host/platform.h"
#include "engine/key_value_store.h"
#include "engine/touch.h"

namespace recording {

constexpr int kRecordingVersion = 1;

struct RecordedInput {
    enum class Kind { Touch, Key, App, Resize, Fit };
    Kind kind = Kind::Touch;
    std::string name;  // touch phase, key, app event or fit
    // A touch set as the engine got it (ids and view pixels), or the new frame size.
    std::vector<int> ids;
    std::vector<float> xs, ys;
    float width = 0, height = 0;
};

struct RecordedFrame {
    double dt = 0;
    std::vector<RecordedInput> input;
};

struct Recording {
    long seed = 0;
    int level = 0;
    int theme = 0;
    float frameWidth = 1280, frameHeight = 720;
    std::map<std::string, engine::StoredValue> store;
    std::vector<RecordedFrame> frames;
    bool finished = false;
    std::string finalDump;  // the state dump as the recording holds it, one JSON object
    // Input that came after the last frame, delivered before the final state is compared.
    std::vector<RecordedInput> finalInput;
};

// Writes a recording as the game runs: the header at open, a line per frame, the end at finish.
class Recorder {
public:
    bool open(const std::string& path, const Recording& header, std::string& error);
    bool isOpen() const { return out_.is_open(); }
    // Input arrives before the frame it belongs to; frame() then writes them with the frame's dt.
    void input(const RecordedInput& in) { pending_.push_back(in); }
    void frame(double dt);
    // Writes the end line with the state dump (one JSON object) of the last frame.
    void finish(const std::string& finalDump);

private:
    std::ofstream out_;
    std::vector<RecordedInput> pending_;
    long frames_ = 0;
};

// Records a running game: every touch set, key, lifecycle change, resize and frame step the host
// loop runs, with the sounds passed through an audio recorder in front of the real backend so the
// final dump lists the effect ids a replay will produce. It watches the touch and key dispatchers
// and the loop; finish() writes the end with the state dump of the last frame.
class SessionRecorder : public engine::LoopObserver {
public:
    SessionRecorder() = default;
    ~SessionRecorder() override;
    SessionRecorder(const SessionRecorder&) = delete;
    SessionRecorder& operator=(const SessionRecorder&) = delete;

    // Call after the loop's services are installed (the header holds the store as it starts) and
    // before the game launches. False with the reason in `error`.
    bool start(const std::string& path, Recording header, engine::HostLoop& loop,
               std::string& error);
    bool active() const { return loop_ != nullptr; }
    void finish();

    void frameStarts(float dt, const engine::Size& view) override;
    void lifecycle(bool background) override;

private:
    void detach();

    Recorder recorder_;
    engine::HostLoop* loop_ = nullptr;
    engine::RecordingAudio* audio_ = nullptr;  // owned by the audio engine
    engine::Size frameSize_;
    bool letterboxed_ = false;
    double time_ = 0;
    long frames_ = 0;
};

// The engine's phase of a recorded touch ("down", "move", "up", "cancel").
engine::TouchPhase touchPhaseOf(const std::string& name);

// How a replay's view meets the recorded one. The simulator's view takes every recorded resize;
// a desktop window keeps its own size and scales the recorded touches to it.
struct ReplayView {
    bool followResizes = true;
    float scaleX = 1, scaleY = 1;
};
// Hands one frame's recorded input to the game through the host loop, as the recorded host
// handed it: touch sets, keys, lifecycle changes, resizes (as `view` says) and fit switches.
void deliverInput(const std::vector<RecordedInput>& inputs, engine::HostLoop& loop,
                  const ReplayView& view);

// The longest line a recording may have.
constexpr size_t kMaxRecordingLine = size_t(64) << 20;

// Reads a whole recording; false with "FILE line N: reason" (a recording from another version is
// refused, as is one that did not end).
bool readRecording(const std::string& path, Recording& out, std::string& error);
// The same for a recording already in memory; `name` stands for the file in errors.
bool parseRecording(const char* data, size_t size, const std::string& name, Recording& out,
                    std::string& error);

}  // namespace recording
