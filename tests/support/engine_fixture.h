// A running headless engine with an empty scene, for tests that drive nodes through frames.
#pragma once

#include <gtest/gtest.h>

#include "engine/autorelease_pool.h"
#include "engine/director.h"
#include "engine/glview.h"
#include "engine/layer.h"
#include "engine_headless/headless.h"

namespace jstest {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform_ = std::make_unique<engine::headless::Platform>(1280, 720);
        engine::Director::getInstance()->getOpenGLView()->setDesignResolutionSize(
            1280, 720, engine::ResolutionPolicy::ExactFit);
        scene_ = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene_);
        platform_->step();  // the scene becomes the running scene
    }
    void TearDown() override {
        platform_.reset();
        engine::AutoreleasePool::shared().drain();
    }
    // Runs n frames of 1/60 s.
    void frames(int n) { platform_->step(n); }

    std::unique_ptr<engine::headless::Platform> platform_;
    engine::Scene* scene_ = nullptr;
};

}  // namespace jstest
