// The simulator's videos, decoded again with FFmpeg's libraries: a picture at T is the --shot T of
// the same run or replay, up to the encoder's loss; the soundtrack is as long as the pictures;
// Ctrl-C during an export leaves no file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/formats/image.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace {

std::string scratch(const std::string& name) {
    static const std::string dir = [] {
        char folder[] = "/tmp/juicestorm-video-XXXXXX";
        return std::string(mkdtemp(folder));
    }();
    return dir + "/" + name;
}

bool exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

int sim(const std::string& args) {
    // Under LeakSanitizer the exit-time leak check stops every thread and walks their dynamic TLS;
    // with the encoder's and the software rasteriser's threads about, that walk now and then faults
    // in the checker itself ("Tracer caught signal 11"). The check then skips dynamic TLS (other
    // builds ignore the setting).
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string command = "ASAN_OPTIONS='" + std::string(asan ? asan : "") +
                                ":intercept_tls_get_addr=0' " + std::string(JS_SIM_BINARY) +
                                " --assets " + JS_ASSET_DIR + " " + args + " >/dev/null 2>>" +
                                scratch("sim.err");
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// What a video file holds: the pictures asked for (by index) as RGBA, how many pictures there
// are, and the soundtrack's length in samples.
struct Decoded {
    std::map<int, engine::Image> pictures;
    int pictureCount = 0;
    int width = 0, height = 0;
    int64_t audioSamples = 0;
    int audioRate = 0;
    std::string videoCodec, audioCodec;
};

bool decode(const std::string& path, const std::vector<int>& wanted, Decoded& out) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return false;
    bool ok = avformat_find_stream_info(format, nullptr) >= 0;
    std::map<int, AVCodecContext*> codecs;
    for (unsigned i = 0; ok && i < format->nb_streams; ++i) {
        const AVCodecParameters* par = format->streams[i]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(par->codec_id);
        AVCodecContext* c = codec ? avcodec_alloc_context3(codec) : nullptr;
        if (!c || avcodec_parameters_to_context(c, par) < 0 ||
            avcodec_open2(c, codec, nullptr) < 0) {
            ok = false;
            break;
        }
        codecs[static_cast<int>(i)] = c;
        if (par->codec_type == AVMEDIA_TYPE_VIDEO) out.videoCodec = codec->name;
        if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
            out.audioCodec = codec->name;
            out.audioRate = par->sample_rate;
        }
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    const auto take = [&](AVCodecContext* c) {
        while (avcodec_receive_frame(c, frame) == 0) {
            if (c->codec_type == AVMEDIA_TYPE_AUDIO) {
                out.audioSamples += frame->nb_samples;
                continue;
            }
            const int index = out.pictureCount++;
            out.width = frame->width;
            out.height = frame->height;
            if (std::find(wanted.begin(), wanted.end(), index) == wanted.end()) continue;
            engine::Image& image = out.pictures[index];
            image.width = frame->width;
            image.height = frame->height;
            image.rgba.assign(static_cast<std::size_t>(frame->width * frame->height * 4), 0);
            SwsContext* sws = sws_getContext(frame->width, frame->height,
                                             static_cast<AVPixelFormat>(frame->format),
                                             frame->width, frame->height, AV_PIX_FMT_RGBA,
                                             SWS_BICUBIC, nullptr, nullptr, nullptr);
            uint8_t* dst[1] = {image.rgba.data()};
            const int stride[1] = {frame->width * 4};
            sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, stride);
            sws_freeContext(sws);
        }
    };
    while (ok && av_read_frame(format, packet) >= 0) {
        const auto it = codecs.find(packet->stream_index);
        if (it != codecs.end() && avcodec_send_packet(it->second, packet) >= 0) take(it->second);
        av_packet_unref(packet);
    }
    for (auto& [index, c] : codecs) {
        avcodec_send_packet(c, nullptr);
        take(c);
        avcodec_free_context(&c);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avformat_close_input(&format);
    return ok;
}

// The peak signal-to-noise ratio of the colour channels, in dB: about 40 for a picture and what
// it was encoded from, near 10 for two different moments of play.
double psnr(const engine::Image& a, const engine::Image& b) {
    if (a.width != b.width || a.height != b.height) return 0;
    double sum = 0;
    for (std::size_t i = 0; i < a.rgba.size(); i += 4) {
        for (int c = 0; c < 3; ++c) {
            const double d = static_cast<double>(a.rgba[i + c]) - b.rgba[i + c];
            sum += d * d;
        }
    }
    const double mse = sum / (static_cast<double>(a.rgba.size()) / 4 * 3);
    return mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : 99;
}

// Each picture is held against the shot of its own time and against the shot of another time:
// it must be near the one and far from the other.
void expectPicturesAreTheShots(const std::string& video, const std::vector<double>& times,
                               const std::string& shotPrefix, int expectedPictures) {
    std::vector<int> wanted;
    for (double t : times)
        wanted.push_back(static_cast<int>(std::lround(t * 60)));
    Decoded d;
    ASSERT_TRUE(decode(video, wanted, d)) << video;
    EXPECT_EQ(d.width, 1280);
    EXPECT_EQ(d.height, 720);
    EXPECT_EQ(d.pictureCount, expectedPictures);
    for (std::size_t i = 0; i < times.size(); ++i) {
        engine::Image shot, other;
        std::string error;
        ASSERT_TRUE(engine::loadImageFile(shotPrefix + std::to_string(i) + ".png", shot, error))
            << error;
        ASSERT_TRUE(engine::loadImageFile(
            shotPrefix + std::to_string((i + 1) % times.size()) + ".png", other, error))
            << error;
        ASSERT_TRUE(d.pictures.count(wanted[i])) << "picture " << wanted[i];
        const engine::Image& picture = d.pictures[wanted[i]];
        EXPECT_GT(psnr(picture, shot), 32.0) << video << " at " << times[i] << " s";
        EXPECT_LT(psnr(picture, other), 26.0) << video << " at " << times[i] << " s";
    }
    // The soundtrack ends with the pictures, give or take the encoder's last block.
    const double pictureSeconds = d.pictureCount / 60.0;
    ASSERT_GT(d.audioRate, 0);
    EXPECT_NEAR(static_cast<double>(d.audioSamples) / d.audioRate, pictureSeconds, 0.05)
        << video << ": " << d.audioCodec;
}

TEST(Video, APictureAtTIsTheShotAtTAndTheSoundLastsAsLong) {
    const std::vector<double> times = {1.0, 3.5, 5.9};
    const std::string shots = scratch("bot-shot");
    std::string args = "--bot --level 1 --seed 3 --seconds 6 --video " + scratch("bot.mp4");
    for (std::size_t i = 0; i < times.size(); ++i) {
        args += " --shot " + std::to_string(times[i]) + ":" + shots + std::to_string(i) + ".png";
    }
    ASSERT_EQ(sim(args), 0);
    expectPicturesAreTheShots(scratch("bot.mp4"), times, shots, 360);
}

TEST(Video, AReplayFilmsAsItsOwnShotsShowItInEitherContainer) {
    const std::vector<double> times = {0.5, 2.0, 3.9};
    const std::string shots = scratch("rec-shot");
    ASSERT_EQ(sim("--bot --level 2 --seed 4 --seconds 4 --record " + scratch("game.rec")), 0);
    std::string args = "--replay " + scratch("game.rec");
    for (std::size_t i = 0; i < times.size(); ++i) {
        args += " --shot " + std::to_string(times[i]) + ":" + shots + std::to_string(i) + ".png";
    }
    ASSERT_EQ(sim(args), 0);
    for (const char* name : {"replay.mp4", "replay.webm"}) {
        ASSERT_EQ(sim("--replay " + scratch("game.rec") + " --video " + scratch(name)), 0) << name;
        expectPicturesAreTheShots(scratch(name), times, shots, 240);
    }
}

TEST(Video, CtrlCDuringAnExportLeavesNoFile) {
    const std::string out = scratch("stopped.mp4");
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const std::string binary = JS_SIM_BINARY;
        execl(binary.c_str(), binary.c_str(), "--assets", JS_ASSET_DIR, "--bot", "--level", "3",
              "--seconds", "120", "--video", out.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // Waits until the export has begun writing, however long the machine takes.
    const std::string part = out + ".part-" + std::to_string(static_cast<long>(pid));
    int status = 0;
    bool running = true;
    while (!exists(part)) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            running = false;
            break;
        }
        usleep(20000);
    }
    ASSERT_TRUE(running) << "the export ended before it was interrupted";
    usleep(300000);
    kill(pid, SIGINT);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);
    EXPECT_FALSE(exists(out));
    EXPECT_FALSE(exists(part));
}

TEST(Video, BadVideoOptionsAreRefused) {
    struct Case {
        const char* args;
    };
    const Case cases[] = {
        {"--bot --seconds 1 --video clip.avi"},
        {"--bot --seconds 1 --video clip.mp4 --video-size 641x360"},
        {"--bot --seconds 1 --video clip.mp4 --video-size 8x8"},
        {"--bot --seconds 1 --video clip.mp4 --video-size wide"},
        {"--balance --video clip.mp4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sim(c.args), 2) << c.args;
    EXPECT_FALSE(exists("clip.mp4"));
}

}  // namespace
