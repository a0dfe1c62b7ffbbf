#include "engine_gles2/background_uploads.h"

#include <algorithm>
#include <chrono>

#include "engine/log.h"

namespace engine {
namespace gles2 {

namespace {
constexpr int kBandBytes = 256 * 1024;
constexpr std::chrono::microseconds kPauseBetweenBands(100);
}  // namespace

BackgroundUploads::BackgroundUploads(std::unique_ptr<SharedContext> context)
    : context_(std::move(context)) {
    thread_ = std::thread([this] { run(); });
}

BackgroundUploads::~BackgroundUploads() {
    for (Outcome& outcome : stop()) {
        if (outcome.name != 0) {
            // Nobody adopted it: it is freed here, in the shared namespace.
            glDeleteTextures(1, &outcome.name);
        } else if (!outcome.pixels.rgba.empty()) {
            outcome.texture->putPixelsBack(std::move(outcome.pixels));
        }
    }
}

bool BackgroundUploads::add(Texture2D* texture) {
    if (!texture) return false;
    const bool unread = texture->pixels().rgba.empty();
    if (unread && texture->getSource().empty()) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return false;
    for (const auto& job : jobs_) {
        if (job->key == texture) return false;
    }
    auto job = std::make_unique<Job>();
    job->texture = texture;
    job->key = texture;
    job->generation = texture->generation();
    job->keepPixels = texture->getSource().empty();
    job->wanted = texture->getPixelFormat();
    if (unread) {
        job->file = texture->getSource();
    } else {
        job->pixels = texture->takePixels();
    }
    jobs_.push_back(std::move(job));
    wake_.notify_one();
    return true;
}

void BackgroundUploads::resume() {
    if (resumed_.load(std::memory_order_relaxed)) return;
    std::lock_guard<std::mutex> lock(mutex_);
    resumed_ = true;
    wake_.notify_all();
}

BackgroundUploads::Outcome BackgroundUploads::outcomeOf(Job& job) {
    Outcome out;
    out.texture = std::move(job.texture);
    out.name = job.name;
    out.generation = job.generation;
    out.format = job.format;
    out.coverage = std::move(job.coverage);
    out.pixels = std::move(job.pixels);
    return out;
}

BackgroundUploads::Outcome BackgroundUploads::take(const Texture2D* texture) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto find = [&] {
        return std::find_if(jobs_.begin(), jobs_.end(),
                            [&](const std::unique_ptr<Job>& job) { return job->key == texture; });
    };
    auto it = find();
    if (it == jobs_.end()) return Outcome();
    // A queued job comes back untouched; the caller uploads it at once, which is sooner than
    // waiting for the jobs ahead of it.
    done_.wait(lock, [&] {
        it = find();
        return it == jobs_.end() || (*it)->state != Job::State::Running;
    });
    if (it == jobs_.end()) return Outcome();
    std::unique_ptr<Job> job = std::move(*it);
    jobs_.erase(it);
    lock.unlock();
    return outcomeOf(*job);
}

std::vector<BackgroundUploads::Outcome> BackgroundUploads::takeFinished() {
    std::vector<std::unique_ptr<Job>> finished;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = jobs_.begin(); it != jobs_.end();) {
            if ((*it)->state == Job::State::Done) {
                finished.push_back(std::move(*it));
                it = jobs_.erase(it);
            } else {
                ++it;
            }
        }
    }
    std::vector<Outcome> out;
    out.reserve(finished.size());
    for (auto& job : finished)
        out.push_back(outcomeOf(*job));
    return out;
}

std::vector<BackgroundUploads::Outcome> BackgroundUploads::stop() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        stopping_ = true;
        wake_.notify_all();
    }
    if (thread_.joinable()) thread_.join();
    std::vector<Outcome> out;
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& job : jobs_)
        out.push_back(outcomeOf(*job));
    jobs_.clear();
    return out;
}

GLuint BackgroundUploads::uploadPixels(const Image& pixels) {
    const PixelLayout format = pixels.layout;
    const uint8_t* data = pixels.rgba.data();
    const GLenum glFormat = glFormatOf(format), glType = glTypeOf(format);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    setSampling();
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignmentFor(pixels.width, format));
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(glFormat), pixels.width, pixels.height, 0,
                 glFormat, glType, nullptr);
    // In bands: a driver may hold a lock shared with the drawing context for each call, and
    // a band holds it for a fraction of a millisecond where a whole sheet would hold it for
    // most of a frame.
    const int rowBytes = pixels.width * static_cast<int>(bytesPerPixel(format));
    const int bandRows = std::max(1, kBandBytes / std::max(rowBytes, 1));
    for (int y = 0; y < pixels.height; y += bandRows) {
        const int rows = std::min(bandRows, pixels.height - y);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, pixels.width, rows, glFormat, glType,
                        data + static_cast<size_t>(y) * static_cast<size_t>(rowBytes));
        glFlush();
        // Mesa's software driver hands that lock straight back to this thread unless it waits a
        // moment; the drawing thread would then wait for the whole picture.
        std::this_thread::sleep_for(kPauseBetweenBands);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &name);
        return 0;
    }
    // The other context may sample it as soon as it hears of it.
    glFinish();
    return name;
}

GLuint BackgroundUploads::uploadFile(const std::string& path, PixelLayout layout,
                                     std::shared_ptr<Coverage>& coverage) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    setSampling();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    int width = 0, height = 0;
    std::string error;
    // The same bands and pauses as uploadPixels().
    const bool read = uploadFileInBands(
        path, layout, width, height,
        [] {
            glFlush();
            std::this_thread::sleep_for(kPauseBetweenBands);
        },
        error, &coverage);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (!read || glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &name);
        return 0;
    }
    glFinish();
    return name;
}

void BackgroundUploads::run() {
    const bool current = context_ && context_->makeCurrent();
    if (!current) logWarning("textures are uploaded when first drawn: no upload context");
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        Job* job = nullptr;
        wake_.wait(lock, [&] {
            if (stopping_) return true;
            if (!resumed_) return false;
            for (auto& queued : jobs_) {
                if (queued->state == Job::State::Queued) {
                    job = queued.get();
                    return true;
                }
            }
            return false;
        });
        if (stopping_) break;
        if (!current) {
            // Nothing to upload with: each job goes back as it came.
            job->state = Job::State::Done;
            done_.notify_all();
            continue;
        }
        job->state = Job::State::Running;
        lock.unlock();
        PixelLayout format = job->pixels.layout;
        GLuint name = 0;
        std::shared_ptr<Coverage> coverage;
        PixelLayout banded = PixelLayout::RGBA8888;
        if (!job->file.empty() && explicitLayout(job->wanted, banded)) {
            // Read here too, straight into the texture; what fails is left to the renderer, which
            // reads the file again when the texture is drawn and reports why.
            name = uploadFile(job->file, banded, coverage);
            format = banded;
        } else {
            if (!job->file.empty()) {
                std::string error;
                Image read;
                if (loadImageFile(job->file, read, error)) {
                    if (!read.premultiplied) premultiplyAlpha(read);
                    job->pixels = std::move(read);
                }
            }
            // Packed here, off the main thread; a picture from memory keeps its own pixels.
            Image scratch;
            if (!job->pixels.rgba.empty()) {
                const Image& sent =
                    packForUpload(job->pixels, job->wanted, job->keepPixels, scratch);
                format = sent.layout;
                name = uploadPixels(sent);
                if (name != 0) coverage = Coverage::of(sent);
            }
        }
        Image spent;
        if (name != 0 && !job->keepPixels) spent = std::move(job->pixels);
        lock.lock();
        job->name = name;
        job->format = format;
        job->coverage = name != 0 ? std::move(coverage) : nullptr;
        job->state = Job::State::Done;
        done_.notify_all();
        // The copy in GL is the one that counts; the pixels are freed here, off the main thread.
        lock.unlock();
        spent = Image();
        lock.lock();
    }
    lock.unlock();
    if (current) context_->release();
}

}  // namespace gles2
}  // namespace engine
