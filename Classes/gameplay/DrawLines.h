// The invisible swipe recorder: keeps the finger's latest movement step as the segment the slice
// test reads every frame, and shows a little spark effect under a moving finger.
#pragma once

#include "engine/layer.h"
#include "engine/particle_system.h"

class DrawLines : public engine::LayerColor {
public:
    static DrawLines* create();
    // Makes the spark effect; the colour layer's own set-up is not run (no colour, no size).
    bool init() override;
    const char* typeName() const override { return "DrawLines"; }
    void describe(engine::NodeDescription& out) const override;

    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    // A touch the system took away (a gesture, a call, the window losing the pointer) ends the
    // stroke like a lifted finger, so no stale segment keeps cutting.
    void onTouchesCancelled(const std::vector<engine::Touch*>& touches,
                            engine::Event* event) override;

    // What the gameplay layer's slice test reads every frame: whether a finger is down, its
    // latest movement step, and the spark (null when "firestar.plist" is missing).
    bool isTouching() const { return touching; }
    const engine::Vec2& getCurrentPoint() const { return currentPoint; }
    const engine::Vec2& getPreviousPoint() const { return previousPoint; }
    engine::ParticleSystem* getSpark() const { return spark; }

private:
    engine::ParticleSystem* spark = nullptr;  // a child; null when "firestar.plist" is missing
    bool touching = false;
    engine::Vec2 currentPoint;
    engine::Vec2 previousPoint;
};
