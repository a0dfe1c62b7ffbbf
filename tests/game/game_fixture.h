// A headless game: a scratch asset folder with the image and particle files the gameplay scene
// loads, every sprite frame it names registered at a known size, a fresh in-memory store, and
// helpers to run a level and swipe across it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/geometry.h"
#include "engine_headless/headless.h"
#include "support/scratch_assets.h"

class LayerGamePlay;
class SpriteFruit;

namespace jstest {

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
    // Audio events of one kind since the platform started.
    int countAudio(const std::string& op, const std::string& file) const;

    std::unique_ptr<engine::headless::Platform> platform_;
    LayerGamePlay* layer_ = nullptr;
    std::string assetDir_;
};

}  // namespace jstest
