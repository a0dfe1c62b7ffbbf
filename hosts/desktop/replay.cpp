#include "replay.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "desktop_app.h"
#include "engine/director.h"
#include "engine/glview.h"
#include "engine/key_value_store.h"
#include "engine/keypad.h"
#include "engine/touch.h"
#include "state_dump.h"

namespace desktop {

bool ReplayDriver::load(const std::string& path, DesktopOptions& options, std::string& error) {
    if (!recording::readRecording(path, rec_, error)) return false;
    options.seed = rec_.seed;
    options.seedGiven = true;
    options.level = rec_.level;
    return true;
}

void ReplayDriver::installStore() {
    auto store = std::make_unique<engine::MemoryKeyValueBackend>();
    // Filled before the hand-over, since the move leaves `store` null.
    store->save(rec_.store);
    engine::UserDefault::getInstance().setBackend(std::move(store));
}

void ReplayDriver::attach(engine::HostLoop& loop) {
    loop_ = &loop;
    loop.setObserver(this);
}

void ReplayDriver::detach() {
    if (loop_) loop_->setObserver(nullptr);
    loop_ = nullptr;
    // Covers a window closed before the recording ended; after a full replay reported_ is already
    // set and nothing is printed twice.
    report();
}

float ReplayDriver::nextStep() const {
    // Past the last recorded frame there is no step to read, so the closing frame gets a plain
    // sixtieth of a second.
    return next_ < rec_.frames.size() ? static_cast<float>(rec_.frames[next_].dt) : 1.0f / 60.0f;
}

void ReplayDriver::deliver(const std::vector<recording::RecordedInput>& inputs,
                           const engine::Size& view) {
    // The window stays in front and keeps its size; the game is told of lifecycle changes as the
    // recorded one was, and the touches are scaled to this window.
    recording::ReplayView target;
    target.followResizes = false;
    target.scaleX = rec_.frameWidth > 0 ? view.width / rec_.frameWidth : 1;
    target.scaleY = rec_.frameHeight > 0 ? view.height / rec_.frameHeight : 1;
    if (loop_) recording::deliverInput(inputs, *loop_, target);
}

void ReplayDriver::frameStarts(float, const engine::Size& view) {
    started_ = std::chrono::steady_clock::now();
    inFrame_ = true;
    if (next_ >= rec_.frames.size()) {
        // The recording is over: the window closes as if the player closed it, once what the
        // recorded game received after its last frame has reached this one.
        deliver(rec_.finalInput, view);
        checkEnd();
        report();
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
        return;
    }
    deliver(rec_.frames[next_].input, view);
    ++next_;
}

void ReplayDriver::framePresented() {
    // A present with no frame started since the last one is ignored; it would otherwise be timed
    // from an old start.
    if (!inFrame_) return;
    inFrame_ = false;
    frameMs_.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started_)
            .count());
}

void ReplayDriver::checkEnd() {
    if (rec_.finalDump.empty()) return;
    // Compared as objects that find a key in logarithmic time (a large store would take the
    // square of its keys as ordered objects); the order of keys plays no part.
    nlohmann::json recorded = nlohmann::json::parse(rec_.finalDump, nullptr, false);
    if (recorded.is_discarded()) return;
    nlohmann::json now = nlohmann::json::parse(
        recording::screenState().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
        nullptr, false);
    for (const char* key : {"scene", "paused", "tree", "game", "store"}) {
        const bool same = recorded.contains(key) == now.contains(key) &&
                          (!now.contains(key) || recorded[key] == now[key]);
        if (!same) {
            std::fprintf(stderr,
                         "juicestorm: --replay: the game on the screen ended in another state "
                         "than the recorded one (its \"%s\" differs)\n",
                         key);
            return;
        }
    }
    std::fprintf(stderr, "juicestorm: --replay: the game ended in the recorded state\n");
}

void ReplayDriver::report() {
    // An empty run leaves reported_ unset, so a later call can still print.
    if (reported_ || frameMs_.empty()) return;
    reported_ = true;
    // The first frame uploads the level's sheets: it belongs to the start ("first frame shown"),
    // so it is given on its own and the figures are those of play.
    const double first = frameMs_.front();
    std::vector<double> t(frameMs_.begin() + 1, frameMs_.end());
    // With a single frame, that frame stands in for the play figures, so `t` is never empty below.
    if (t.empty()) t.push_back(first);
    std::sort(t.begin(), t.end());
    const auto at = [&](double q) {
        // With 200 sorted times the median is entry 100 and the 99th percentile entry 198; the min
        // keeps a q of 1 on the last entry.
        return t[std::min(t.size() - 1,
                          static_cast<std::size_t>(q * static_cast<double>(t.size())))];
    };
    const long over = std::count_if(t.begin(), t.end(), [](double ms) { return ms > 16.7; });
    std::fprintf(stderr,
                 "juicestorm: replayed %zu of %zu frames; frame time (start to shown) after the "
                 "first: median %.2f ms, 99th percentile %.2f ms, worst %.2f ms, %ld over 16.7 "
                 "ms; the first frame %.2f ms\n",
                 next_, rec_.frames.size(), at(0.5), at(0.99), t.back(), over, first);
    // Where the slow frames fell, to find them in the recording.
    std::string slow;
    int listed = 0;
    // Starts at 1 to leave out the first frame, and i is the zero-based index of the recorded
    // frame. The list stops at twelve entries, and the dots printed below show that more were
    // slow.
    for (std::size_t i = 1; i < frameMs_.size() && listed < 12; ++i) {
        if (frameMs_[i] <= 16.7) continue;
        char item[48];
        std::snprintf(item, sizeof item, "%s%zu (%.1f ms)", listed ? ", " : "", i, frameMs_[i]);
        slow += item;
        ++listed;
    }
    if (over > 0)
        std::fprintf(stderr, "juicestorm: the frames over 16.7 ms: %s%s\n", slow.c_str(),
                     over > listed ? ", ..." : "");
}

}  // namespace desktop
