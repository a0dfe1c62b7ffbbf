// Scene transitions: a scene that holds the outgoing and the incoming scene for a duration and then
// hands over to the incoming one. The incoming scene runs (its timers and actions go) from the
// start; the outgoing one is frozen. Touches are not dispatched while a transition runs.
#pragma once

#include "engine/layer.h"
#include "engine/retained.h"

namespace engine {

class TransitionScene : public Scene {
public:
    const char* typeName() const override { return "TransitionScene"; }
    Scene* getInScene() const { return in_.get(); }
    Scene* getOutScene() const { return out_.get(); }
    float getDuration() const { return duration_; }
    // Elapsed fraction 0..1.
    float getProgress() const;
    bool isFinished() const { return finished_; }

    // Called by the director when the transition becomes the running scene.
    void start(Scene* outgoing);
    // Ends at once: the outgoing scene is cleaned up and the incoming one keeps running.
    void finish();

    void update(float dt) override;
    void visit(Renderer& renderer, const AffineTransform& parentTransform) override;
    void cleanup() override;

protected:
    bool initWithDuration(float duration, Scene* incoming);
    Retained<Scene> in_;
    Retained<Scene> out_;
    float duration_ = 0;
    double elapsed_ = 0;
    bool finished_ = false;
};

// Fades the outgoing scene to black, then the incoming one in from black.
class TransitionFade : public TransitionScene {
public:
    static TransitionFade* create(float duration, Scene* scene);
    using Scene::init;
    bool init(float duration, Scene* scene) { return initWithDuration(duration, scene); }
    const char* typeName() const override { return "TransitionFade"; }
    void visit(Renderer& renderer, const AffineTransform& parentTransform) override;
};

// Turns the outgoing scene away like a page, the incoming one behind it; backwards turns the
// incoming page in over the outgoing scene.
class TransitionPageTurn : public TransitionScene {
public:
    static TransitionPageTurn* create(float duration, Scene* scene, bool backwards);
    using Scene::init;
    bool init(float duration, Scene* scene, bool backwards);
    const char* typeName() const override { return "TransitionPageTurn"; }
    bool isBackwards() const { return backwards_; }
    // Forwards the outgoing page curls away from the incoming scene; backwards the incoming page
    // uncurls over the outgoing one.
    void visit(Renderer& renderer, const AffineTransform& parentTransform) override;

private:
    bool backwards_ = false;
};

}  // namespace engine
