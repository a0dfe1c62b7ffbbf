/*
 * Runs the game window without a person: it sends a drag as SDL mouse events, counts the touches
 * the engine delivers for it, captures a late frame and ends the run. The constructor registers
 * the probe and hooks beforeFrame into the window, which then acts purely by frame number. finish
 * belongs after the run: it judges the captured picture, the frame count and the probe's counts,
 * prints one line and returns 0 for a pass or 1 for a failure.
 */
#include "smoke_test.h"

#include <SDL.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/ref.h"
#include "engine/touch.h"

namespace desktop {

// Sees every touch that reaches the game's all-at-once handlers.
class TouchProbe : public engine::Ref, public engine::TouchDelegate {
public:
    void onTouchesBegan(const std::vector<engine::Touch*>& t, engine::Event*) override {
        // Adds touches, not calls: two fingers arriving in one call count as two, which finish
        // would reject.
        began += t.size();
    }
    void onTouchesMoved(const std::vector<engine::Touch*>& t, engine::Event*) override {
        moved += t.size();
    }
    void onTouchesEnded(const std::vector<engine::Touch*>& t, engine::Event*) override {
        ended += t.size();
    }
    engine::Ref* touchDelegateObject() override { return this; }
    std::size_t began = 0, moved = 0, ended = 0;
};

namespace {

constexpr uint64_t kDragStart = 10;
constexpr uint64_t kDragSteps = 20;

}  // namespace

SmokeTest::SmokeTest(engine::sdl::Window& host, const DesktopOptions& options)
    : host_(host), options_(options), probe_(new TouchProbe()) {
    engine::Director::getInstance()->getTouchDispatcher()->addStandardDelegate(probe_, -1000000);
    // The hook captures `this`, so this object has to outlive the frames the window draws.
    host_.setFrameHook([this](uint64_t frames) { beforeFrame(frames); });
}

SmokeTest::~SmokeTest() {
    // Taken off the dispatcher before the reference from the constructor is given up.
    engine::Director::getInstance()->getTouchDispatcher()->removeDelegate(probe_);
    probe_->release();
}

void SmokeTest::pushMouse(uint32_t type, float fx, float fy) {
    int w = 0, h = 0;
    SDL_GetWindowSize(host_.window(), &w, &h);
    SDL_Event e{};
    // fx and fy are fractions of the window measured from its top left, so the drag fits any size:
    // 0.2 of a 1280-wide window is x 256.
    const int x = static_cast<int>(fx * static_cast<float>(w));
    const int y = static_cast<int>(fy * static_cast<float>(h));
    // SDL_Event is a union, so only the member that matches the type is filled.
    if (type == SDL_MOUSEMOTION) {
        e.motion.type = SDL_MOUSEMOTION;
        e.motion.windowID = SDL_GetWindowID(host_.window());
        // Marks the left button as held, which makes this motion a drag and not a hover.
        e.motion.state = SDL_BUTTON_LMASK;
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.type = type;
        e.button.windowID = SDL_GetWindowID(host_.window());
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
    }
    SDL_PushEvent(&e);
}

void SmokeTest::beforeFrame(uint64_t frames) {
    const uint64_t last = static_cast<uint64_t>(options_.smokeFrames);
    // A left-to-right swipe across the middle of the window.
    if (frames == kDragStart) pushMouse(SDL_MOUSEBUTTONDOWN, 0.2f, 0.5f);
    if (frames > kDragStart && frames <= kDragStart + kDragSteps) {
        // t runs from 0.05 to 1 over the twenty steps. Frame 20 gives 0.5, the point 0.5, 0.4;
        // frame 30 gives 1 and ends at 0.8, 0.3, where the button is released.
        const float t = static_cast<float>(frames - kDragStart) / static_cast<float>(kDragSteps);
        pushMouse(SDL_MOUSEMOTION, 0.2f + 0.6f * t, 0.5f - 0.2f * t);
    }
    // The release goes out at frame 31, so a run has to last longer than that for the drag to be
    // complete.
    if (frames == kDragStart + kDragSteps + 1) pushMouse(SDL_MOUSEBUTTONUP, 0.8f, 0.3f);
    if (frames == last - 1) host_.captureNextFrame(&shot_);
    // Asks again on each further frame until the loop has acted on the quit.
    if (frames >= last) {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
}

int SmokeTest::finish(int runStatus) {
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 3 < shot_.rgba.size(); i += 4) {
        // Packs red, green and blue into one number, so 255, 128, 0 becomes 0xFF8000; alpha is
        // left out, and the set keeps each colour once.
        colours.insert(static_cast<uint32_t>(shot_.rgba[i]) << 16 |
                       static_cast<uint32_t>(shot_.rgba[i + 1]) << 8 | shot_.rgba[i + 2]);
    }
    std::string problem;
    // The first failed check names the problem, so the order matters: a game that never started
    // would also have too few frames and no picture.
    if (runStatus != 0)
        problem = "the game did not start";
    else if (host_.framesDrawn() < static_cast<uint64_t>(options_.smokeFrames))
        problem = "too few frames drawn";
    else if (shot_.rgba.empty())
        problem = "the last frame could not be read back";
    else if (colours.size() < 16)
        problem = "the last frame is nearly blank";
    else if (probe_->began != 1 || probe_->moved < 1 || probe_->ended != 1)
        problem = "the drag did not arrive as one touch";
    // Saved for a failed test too, so the picture can be looked at. It follows the colour count
    // because the conversion changes the pixels, and a failed write is printed without changing
    // the result.
    if (!options_.smokeShot.empty() && !shot_.rgba.empty()) {
        // In place: writing a premultiplied picture would copy the whole frame first.
        engine::unpremultiplyAlpha(shot_);
        std::string error;
        if (!engine::writePng(options_.smokeShot, shot_, error))
            std::fprintf(stderr, "juicestorm: %s\n", error.c_str());
    }
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(host_.window(), &x, &y);
    SDL_GetWindowSize(host_.window(), &w, &h);
    std::printf(
        "smoke test %s: %llu frames in a %dx%d window at %d,%d, %zu draw calls in the last, %zu "
        "colours in it, touches began %zu moved %zu ended %zu, first frame %.0f ms after "
        "start%s%s\n",
        problem.empty() ? "passed" : "FAILED", static_cast<unsigned long long>(host_.framesDrawn()),
        w, h, x, y, host_.lastDrawCalls(), colours.size(), probe_->began, probe_->moved,
        probe_->ended, firstFrameMs_, problem.empty() ? "" : ": ", problem.c_str());
    std::fflush(stdout);
    return problem.empty() ? 0 : 1;
}

}  // namespace desktop
