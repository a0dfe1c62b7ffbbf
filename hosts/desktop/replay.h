// Watching a recording in the window: the desktop's --replay FILE starts the recorded level with
// the recorded seed and store, and runs each frame with its recorded time step and input, paced in
// real time and with sound, so the game on the screen is the recorded one. Touches are scaled from
// the recording's window to this one. At the end it prints the frame times it saw and closes the
// window. The simulator's --replay is the exact check of the end state; this one is for eyes and
// ears.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "engine/host/platform.h"
#include "recording.h"

namespace desktop {

struct DesktopOptions;

class ReplayDriver : public engine::LoopObserver {
public:
    // Reads the recording and takes its seed and level into `options`. False with the reason.
    bool load(const std::string& path, DesktopOptions& options, std::string& error);
    // The recorded store in place of the player's own, which a replay must not touch.
    void installStore();
    void attach(engine::HostLoop& loop);
    void detach();
    // The time step of the frame about to run: the recorded one.
    float nextStep() const;
    void frameStarts(float dt, const engine::Size& view) override;
    // The frame that started last has been shown: its work, from its start to the end of its
    // present, is one frame time (the loop's pacing sleep is not part of it).
    void framePresented();

private:
    void deliver(const std::vector<recording::RecordedInput>& inputs, const engine::Size& view);
    // Says whether the game ended in the state the recording holds.
    void checkEnd();
    void report();
    recording::Recording rec_;
    engine::HostLoop* loop_ = nullptr;
    std::size_t next_ = 0;
    std::vector<double> frameMs_;
    std::chrono::steady_clock::time_point started_;
    bool inFrame_ = false;
    bool reported_ = false;
};

}  // namespace desktop
