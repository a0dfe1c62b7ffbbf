// A video file of a game: pictures at 60 a second and a stereo soundtrack, encoded with FFmpeg's
// libraries. "OUT.mp4" is H.264 and AAC, "OUT.webm" VP9 and Opus, each when this FFmpeg has the
// encoders (a missing one is named). The file is written under a temporary name beside OUT and
// takes its name only when it is whole; an export that stops (an error, Ctrl-C) removes it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace video {

constexpr int kFps = 60;
constexpr int kSampleRate = 44100;

// "WxH" with even sides from 16 to 3840; false with the reason otherwise.
bool parseSize(const std::string& text, int& width, int& height, std::string& error);

// The encoders this FFmpeg has for a file name's container; empty when all are there, else what
// is missing (or why the name is not one of ours).
std::string missingEncoders(const std::string& path);

// The file to write for OUT: OUT itself, or for an "OUT.mp4" this FFmpeg cannot encode (no H.264
// or AAC encoder) "OUT.webm" when it has VP9 and Opus, with a line saying so in `note`. Empty, with
// the reason in `error`, when neither container can be written.
std::string fileFor(const std::string& path, std::string& note, std::string& error);

class Export {
public:
    Export();
    ~Export();  // abandons an export not finished
    Export(const Export&) = delete;
    Export& operator=(const Export&) = delete;

    // Starts OUT (".mp4" or ".webm") at width x height from pictures of pictureWidth x
    // pictureHeight.
    bool open(const std::string& path, int width, int height, int pictureWidth, int pictureHeight,
              std::string& error);
    // The next picture, top row first, RGBA.
    bool addPicture(const uint8_t* rgba, std::string& error);
    int pictures() const;
    // Adds the soundtrack (interleaved stereo 16-bit at kSampleRate, cut or padded with silence
    // to the pictures' length), ends the file and gives it its name.
    bool finish(const std::vector<int16_t>& stereo, std::string& error);
    // Stops and removes what was written.
    void abandon();
    const std::string& temporaryPath() const;

private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace video
