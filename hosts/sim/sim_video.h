// The simulator's --video: every frame of the run drawn offscreen, turned into pictures at 60 a
// second by the game's own frame times, and the sound the game played mixed offline as the
// desktop plays it, written with video::Export. A progress line on standard error shows the
// pictures done and the time left; Ctrl-C (or SIGTERM) stops the export and removes its file.
#pragma once

#include <string>
#include <vector>

#include "engine/host/audio_recorder.h"
#include "video_export.h"

namespace offscreen {
class OffscreenRenderer;
}

namespace sim {

struct Options;

class GameVideo {
public:
    // Starts the file; `seconds` is the run's expected length, for the progress line.
    bool open(const Options& options, offscreen::OffscreenRenderer& renderer, double seconds,
              std::string& error);
    bool active() const { return active_; }
    // After a game frame of `dt` seconds was drawn: the pictures whose time falls in it.
    bool frameDrawn(double dt, std::string& error);
    // Keeps the sounds played so far (a dump is about to take them).
    void keepSounds(engine::RecordingAudio& audio);
    // The soundtrack, the end of the file and its name; a summary line on standard error.
    bool finish(engine::RecordingAudio& audio, std::string& error);
    // Ctrl-C or SIGTERM arrived: the caller stops, and the export removes its file.
    static bool interrupted();
    void abandon();

private:
    bool active_ = false;
    offscreen::OffscreenRenderer* renderer_ = nullptr;
    video::Export export_;
    std::string path_;
    double gameTime_ = 0;
    double expected_ = 0;
    double started_ = 0;
    std::vector<engine::AudioEvent> sounds_;
    std::vector<uint8_t> picture_;
};

}  // namespace sim
