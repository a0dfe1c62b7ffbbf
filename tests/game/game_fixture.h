// A headless game: a scratch asset folder with the image and particle files the gameplay scene
// loads, every sprite frame it names registered at a known size, a fresh in-memory store, and
// helpers to run a level and swipe across it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "engine/log.h"
#include "engine/retained.h"
#include "engine_headless/headless.h"
#include "scratch_assets.h"

class LayerGamePlay;
class SpriteFruit;

namespace engine {
// Points in failure messages.
inline void PrintTo(const Vec2& p, std::ostream* os) {
    *os << "(" << p.x << ", " << p.y << ")";
}
}  // namespace engine

namespace jstest {

// The logger's lines, debug ones included, for as long as it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    std::vector<std::string> lines;

private:
    engine::LogSink previous_;
    engine::LogLevel level_;
};

// Seeds the game's generator and returns the first n draws it will then make (R: 0 .. 2^31 - 1).
std::vector<long> seedAndPeek(long seed, int n);
// The fruit type a draw makes: 1 + floor(15 * R / 2^31).
int typeOfDraw(long draw);
// Two points within `tolerance` of each other on both axes.
::testing::AssertionResult near(const engine::Vec2& actual, const engine::Vec2& expected,
                                float tolerance = 0.05f);

class GameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void frames(int n) { platform_->step(n); }
    // Opens the gameplay scene of (theme, level) as the running scene.
    LayerGamePlay* openLevel(int theme, int level);
    // The same with the target card held, so that play never starts and nothing is launched but
    // what the test launches.
    LayerGamePlay* openQuietLevel(int theme, int level);
    // Steps until touches are on (one second after set-up).
    void waitForTouches();
    // Down at `from`, one move to `to`, a frame, then up.
    void swipe(const engine::Vec2& from, const engine::Vec2& to);
    // A still fruit of `type` at `at`, in the layer and its fruit array.
    SpriteFruit* placeFruit(int type, const engine::Vec2& at);
    // Runs a launch routine by name on the open level; the fruit it launched, held so that they
    // can be looked at after they have left the layer.
    std::vector<engine::Retained<SpriteFruit>> launch(const std::string& routine, float t);
    // The menu screens' stand-ins: their frames at known sizes, the six sheets counted as loaded
    // so the title screen reads none, and the exit and more-games pictures as files.
    void addMenuAssets();
    // Audio events of one kind since the platform started.
    int countAudio(const std::string& op, const std::string& file) const;

    std::unique_ptr<engine::headless::Platform> platform_;
    LayerGamePlay* layer_ = nullptr;
    std::string assetDir_;
};

}  // namespace jstest
