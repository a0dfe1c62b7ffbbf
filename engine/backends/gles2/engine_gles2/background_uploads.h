// Textures uploaded ahead of their first use on a thread of their own, through a second GL context
// that shares objects with the renderer's. Uploading a 2048 x 2048 sheet takes about as long as a
// whole frame; done on the main thread at first use, it makes that frame late.
//
// The worker touches only the pixels it was handed and GL: the textures themselves stay with the
// main thread. A texture handed over has no pixels until its job ends; the renderer asks for it
// when it is drawn first (waiting for a running upload, or taking a queued one back to upload it
// itself) and adopts every finished upload at the start of a frame.
#pragma once

#include <GLES2/gl2.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/formats/image.h"
#include "engine/renderer.h"
#include "engine/retained.h"
#include "engine/texture.h"
#include "engine_gles2/texture_format.h"

namespace engine {
namespace gles2 {

// The upload thread's context comes from the host (engine/renderer.h).
using SharedContext = UploadContext;

class BackgroundUploads {
public:
    // Where a texture handed over stands.
    struct Outcome {
        Retained<Texture2D> texture;
        GLuint name = 0;          // the uploaded texture, 0 when not uploaded
        uint32_t generation = 0;  // the texture's generation when it was handed over
        PixelLayout format = PixelLayout::RGBA8888;
        std::shared_ptr<Coverage> coverage;  // of an RGBA8888 upload
        Image pixels;  // given back when the upload did not happen, or the texture
                       // has no file to read them from again
    };

    // Starts the thread, which uploads nothing before resume(). With no context current there,
    // every upload is handed back.
    explicit BackgroundUploads(std::unique_ptr<SharedContext> context);
    // Waits for the upload under way; queued ones go back to their textures.
    ~BackgroundUploads();
    BackgroundUploads(const BackgroundUploads&) = delete;
    BackgroundUploads& operator=(const BackgroundUploads&) = delete;

    // Main thread. Queues the texture's pixels, or, when it has none, its file, which the thread
    // reads; false (and nothing changes) when it has neither or is queued already. A file that
    // cannot be read comes back with no upload, for the renderer to read (and report) itself.
    bool add(Texture2D* texture);
    // Main thread. Lets the uploads begin (the renderer does once its first frame is drawn, so
    // they never compete with it).
    void resume();
    // Main thread. The outcome for this texture, waiting for its upload if it is under way and
    // taking it off the queue if it has not started.
    Outcome take(const Texture2D* texture);
    // Main thread. The uploads finished so far.
    std::vector<Outcome> takeFinished();
    // Main thread. Every outcome, after the upload under way ends; the thread then stops.
    std::vector<Outcome> stop();

private:
    struct Job {
        Retained<Texture2D> texture;  // touched on the main thread only
        const Texture2D* key = nullptr;
        uint32_t generation = 0;
        bool keepPixels = false;  // a picture from memory keeps them: there is no file to reread
        TexturePixelFormat wanted = TexturePixelFormat::Automatic;
        PixelLayout format = PixelLayout::RGBA8888;
        std::shared_ptr<Coverage> coverage;
        Image pixels;
        std::string file;  // read on the thread: the texture had no pixels yet
        GLuint name = 0;
        enum class State { Queued, Running, Done } state = State::Queued;
    };
    void run();
    static GLuint uploadPixels(const Image& pixels);
    // Reads a file straight into a new texture in bands (no copy of the whole picture).
    static GLuint uploadFile(const std::string& path, PixelLayout layout,
                             std::shared_ptr<Coverage>& coverage);
    static Outcome outcomeOf(Job& job);

    std::unique_ptr<SharedContext> context_;
    std::mutex mutex_;
    std::condition_variable wake_;  // the worker waits for jobs
    std::condition_variable done_;  // the main thread waits for a running job
    std::deque<std::unique_ptr<Job>> jobs_;
    bool stopping_ = false;
    std::atomic<bool> resumed_{false};
    std::thread thread_;
};

}  // namespace gles2
}  // namespace engine
