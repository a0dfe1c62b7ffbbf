#include "video_export.h"

#include <unistd.h>

#include <cstdio>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace video {
namespace {

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

struct Container {
    const char* format;
    const char* videoEncoder;
    const char* audioEncoder;
};

bool containerOf(const std::string& path, Container& out) {
    if (endsWith(path, ".mp4")) {
        out = {"mp4", "libx264", "aac"};
        return true;
    }
    if (endsWith(path, ".webm")) {
        out = {"webm", "libvpx-vp9", "libopus"};
        return true;
    }
    return false;
}

std::string averror(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

}  // namespace

bool parseSize(const std::string& text, int& width, int& height, std::string& error) {
    int w = 0, h = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%dx%d%c", &w, &h, &tail) != 2 || w < 16 || h < 16 || w > 3840 ||
        h > 3840 || w % 2 || h % 2) {
        error = "--video-size wants WxH with even sides from 16 to 3840, not \"" + text + "\"";
        return false;
    }
    width = w;
    height = h;
    return true;
}

std::string missingEncoders(const std::string& path) {
    Container c{};
    if (!containerOf(path, c)) return "a video file name ends in .mp4 or .webm";
    std::string missing;
    for (const char* name : {c.videoEncoder, c.audioEncoder}) {
        if (!avcodec_find_encoder_by_name(name))
            missing += std::string(missing.empty() ? "" : " and ") + name;
    }
    if (missing.empty()) return "";
    return "this FFmpeg has no " + missing + " encoder for " + c.format +
           (endsWith(path, ".mp4") ? "; write a .webm file instead" : "");
}

std::string fileFor(const std::string& path, std::string& note, std::string& error) {
    error = missingEncoders(path);
    if (error.empty()) return path;
    if (endsWith(path, ".mp4")) {
        const std::string webm = path.substr(0, path.size() - 4) + ".webm";
        if (missingEncoders(webm).empty()) {
            note = error + "; writing " + webm + " (VP9 and Opus)";
            error.clear();
            return webm;
        }
    }
    return "";
}

struct Export::State {
    std::string path, temp;
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    SwsContext* scale = nullptr;
    SwrContext* resample = nullptr;
    AVFrame* picture = nullptr;
    AVPacket* packet = nullptr;
    int pictureWidth = 0, pictureHeight = 0;
    int64_t pictures = 0;
    bool headerWritten = false;
    bool done = false;

    ~State() {
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        sws_freeContext(scale);
        swr_free(&resample);
        av_frame_free(&picture);
        av_packet_free(&packet);
        if (format) {
            if (format->pb) avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    // Sends a frame (null to drain) and writes every packet the encoder gives back.
    bool encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame, std::string& error) {
        int r = avcodec_send_frame(codec, frame);
        if (r < 0) {
            error = "the encoder refused a frame: " + averror(r);
            return false;
        }
        for (;;) {
            r = avcodec_receive_packet(codec, packet);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
            if (r < 0) {
                error = "the encoder failed: " + averror(r);
                return false;
            }
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            r = av_write_frame(format, packet);
            av_packet_unref(packet);
            if (r < 0) {
                error = "cannot write " + temp + ": " + averror(r);
                return false;
            }
        }
    }
};

Export::Export() = default;

Export::~Export() {
    abandon();
}

int Export::pictures() const {
    return s_ ? static_cast<int>(s_->pictures) : 0;
}

const std::string& Export::temporaryPath() const {
    static const std::string none;
    return s_ ? s_->temp : none;
}

bool Export::open(const std::string& path, int width, int height, int pictureWidth,
                  int pictureHeight, std::string& error) {
    abandon();
    av_log_set_level(AV_LOG_ERROR);  // the encoders' own reports stay quiet
    Container c{};
    const std::string missing = missingEncoders(path);
    if (!missing.empty() || !containerOf(path, c)) {
        error = missing;
        return false;
    }
    s_ = std::make_unique<State>();
    State& s = *s_;
    s.path = path;
    s.temp = path + ".part-" + std::to_string(static_cast<long>(getpid()));
    s.pictureWidth = pictureWidth;
    s.pictureHeight = pictureHeight;
    int r = avformat_alloc_output_context2(&s.format, nullptr, c.format, s.temp.c_str());
    if (r < 0 || !s.format) {
        error = std::string("cannot make a ") + c.format + " file: " + averror(r);
        return false;
    }

    const AVCodec* vcodec = avcodec_find_encoder_by_name(c.videoEncoder);
    s.video = avcodec_alloc_context3(vcodec);
    s.video->width = width;
    s.video->height = height;
    s.video->pix_fmt = AV_PIX_FMT_YUV420P;
    s.video->time_base = AVRational{1, kFps};
    s.video->framerate = AVRational{kFps, 1};
    s.video->gop_size = 2 * kFps;
    s.video->thread_count = 0;  // as many as the machine has
    if (std::string(c.videoEncoder) == "libx264") {
        av_opt_set(s.video->priv_data, "preset", "veryfast", 0);
        av_opt_set(s.video->priv_data, "crf", "20", 0);
    } else {
        av_opt_set(s.video->priv_data, "deadline", "realtime", 0);
        av_opt_set(s.video->priv_data, "cpu-used", "8", 0);
        av_opt_set(s.video->priv_data, "row-mt", "1", 0);
        av_opt_set(s.video->priv_data, "crf", "32", 0);
        s.video->bit_rate = 0;
    }
    if (s.format->oformat->flags & AVFMT_GLOBALHEADER)
        s.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    r = avcodec_open2(s.video, vcodec, nullptr);
    if (r < 0) {
        error = std::string("cannot open the ") + c.videoEncoder + " encoder: " + averror(r);
        return false;
    }
    s.videoStream = avformat_new_stream(s.format, nullptr);
    avcodec_parameters_from_context(s.videoStream->codecpar, s.video);
    s.videoStream->time_base = s.video->time_base;

    const AVCodec* acodec = avcodec_find_encoder_by_name(c.audioEncoder);
    s.audio = avcodec_alloc_context3(acodec);
    // Opus encodes at 48 kHz; AAC keeps the game's 44.1 kHz.
    s.audio->sample_rate = std::string(c.audioEncoder) == "libopus" ? 48000 : kSampleRate;
    av_channel_layout_default(&s.audio->ch_layout, 2);
    s.audio->sample_fmt = acodec->sample_fmts ? acodec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
    s.audio->bit_rate = 160000;
    s.audio->time_base = AVRational{1, s.audio->sample_rate};
    if (s.format->oformat->flags & AVFMT_GLOBALHEADER)
        s.audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    r = avcodec_open2(s.audio, acodec, nullptr);
    if (r < 0) {
        error = std::string("cannot open the ") + c.audioEncoder + " encoder: " + averror(r);
        return false;
    }
    s.audioStream = avformat_new_stream(s.format, nullptr);
    avcodec_parameters_from_context(s.audioStream->codecpar, s.audio);
    s.audioStream->time_base = s.audio->time_base;

    AVChannelLayout stereo{};
    av_channel_layout_default(&stereo, 2);
    r = swr_alloc_set_opts2(&s.resample, &s.audio->ch_layout, s.audio->sample_fmt,
                            s.audio->sample_rate, &stereo, AV_SAMPLE_FMT_S16, kSampleRate, 0,
                            nullptr);
    if (r < 0 || swr_init(s.resample) < 0) {
        error = "cannot convert the soundtrack for the encoder";
        return false;
    }
    s.scale = sws_getContext(pictureWidth, pictureHeight, AV_PIX_FMT_RGBA, width, height,
                             AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
    s.picture = av_frame_alloc();
    s.packet = av_packet_alloc();
    if (!s.scale || !s.picture || !s.packet) {
        error = "out of memory for the video";
        return false;
    }
    s.picture->format = AV_PIX_FMT_YUV420P;
    s.picture->width = width;
    s.picture->height = height;
    if (av_frame_get_buffer(s.picture, 0) < 0) {
        error = "out of memory for the video";
        return false;
    }

    r = avio_open(&s.format->pb, s.temp.c_str(), AVIO_FLAG_WRITE);
    if (r < 0) {
        error = "cannot write " + s.temp + ": " + averror(r);
        return false;
    }
    r = avformat_write_header(s.format, nullptr);
    if (r < 0) {
        error = "cannot start " + s.temp + ": " + averror(r);
        return false;
    }
    s.headerWritten = true;
    return true;
}

bool Export::addPicture(const uint8_t* rgba, std::string& error) {
    if (!s_ || !s_->headerWritten || s_->done) {
        error = "no video is open";
        return false;
    }
    State& s = *s_;
    if (av_frame_make_writable(s.picture) < 0) {
        error = "out of memory for the video";
        return false;
    }
    const uint8_t* src[1] = {rgba};
    const int stride[1] = {s.pictureWidth * 4};
    sws_scale(s.scale, src, stride, 0, s.pictureHeight, s.picture->data, s.picture->linesize);
    s.picture->pts = s.pictures++;
    return s.encode(s.video, s.videoStream, s.picture, error);
}

bool Export::finish(const std::vector<int16_t>& stereo, std::string& error) {
    if (!s_ || !s_->headerWritten || s_->done) {
        error = "no video is open";
        return false;
    }
    State& s = *s_;
    if (!s.encode(s.video, s.videoStream, nullptr, error)) return false;

    // The soundtrack is exactly as long as the pictures.
    const int64_t frames = s.pictures * kSampleRate / kFps;
    std::vector<int16_t> pcm(static_cast<std::size_t>(frames) * 2, 0);
    std::copy(stereo.begin(),
              stereo.begin() + static_cast<std::ptrdiff_t>(std::min(stereo.size(), pcm.size())),
              pcm.begin());
    AVFrame* chunk = av_frame_alloc();
    if (!chunk) {
        error = "out of memory for the soundtrack";
        return false;
    }
    const int size = s.audio->frame_size > 0 ? s.audio->frame_size : 1024;
    int64_t pts = 0;
    bool ok = true;
    // Feeds the converter a block at a time and encodes each full encoder frame it gives back;
    // at the end the converter and the encoder are drained.
    const auto emit = [&](const int16_t* in, int count) {
        const uint8_t* src[1] = {reinterpret_cast<const uint8_t*>(in)};
        if (swr_convert(s.resample, nullptr, 0, in ? src : nullptr, count) < 0) return false;
        const bool draining = in == nullptr;
        while (swr_get_out_samples(s.resample, 0) >= size ||
               (draining && swr_get_out_samples(s.resample, 0) > 0)) {
            av_frame_unref(chunk);
            chunk->format = s.audio->sample_fmt;
            chunk->sample_rate = s.audio->sample_rate;
            av_channel_layout_copy(&chunk->ch_layout, &s.audio->ch_layout);
            chunk->nb_samples = size;
            if (av_frame_get_buffer(chunk, 0) < 0) return false;
            const int got = swr_convert(s.resample, chunk->data, size, nullptr, 0);
            if (got <= 0) break;
            chunk->nb_samples = got;
            chunk->pts = pts;
            pts += got;
            if (!s.encode(s.audio, s.audioStream, chunk, error)) return false;
        }
        return true;
    };
    constexpr int kBlock = 4096;
    for (int64_t at = 0; ok && at < frames; at += kBlock) {
        const int count = static_cast<int>(std::min<int64_t>(kBlock, frames - at));
        ok = emit(pcm.data() + at * 2, count);
    }
    if (ok) ok = emit(nullptr, 0);
    av_frame_free(&chunk);
    if (!ok) {
        if (error.empty()) error = "cannot encode the soundtrack";
        return false;
    }
    if (!s.encode(s.audio, s.audioStream, nullptr, error)) return false;
    int r = av_write_trailer(s.format);
    if (r < 0) {
        error = "cannot end " + s.temp + ": " + averror(r);
        return false;
    }
    r = avio_closep(&s.format->pb);
    if (r < 0) {
        error = "cannot write " + s.temp + ": " + averror(r);
        return false;
    }
    if (std::rename(s.temp.c_str(), s.path.c_str()) != 0) {
        error = "cannot rename " + s.temp + " to " + s.path;
        return false;
    }
    s.done = true;
    s_.reset();
    return true;
}

void Export::abandon() {
    if (!s_) return;
    const std::string temp = s_->temp;
    const bool done = s_->done;
    s_.reset();
    if (!done && !temp.empty()) std::remove(temp.c_str());
}

}  // namespace video
