/*
 * Draws the change from one scene to another over a set time, then hands over to the incoming one.
 * start runs the exit and enter calls, update adds up time until it asks the director to put in_
 * in place, and finish or cleanup lets go of the outgoing scene. The fade and the page turn differ
 * mainly in how visit draws the progress.
 */
#include "engine/transition.h"

#include <algorithm>

#include "engine/director.h"
#include "engine/renderer.h"

namespace engine {

bool TransitionScene::initWithDuration(float duration, Scene* incoming) {
    if (!incoming || !Scene::init()) return false;
    in_ = incoming;
    duration_ = std::max(0.0f, duration);
    return true;
}

float TransitionScene::getProgress() const {
    // A zero duration counts as done and avoids the division; 0.25 elapsed of 0.5 gives 0.5.
    if (duration_ <= 0) return 1.0f;
    return static_cast<float>(std::min(1.0, elapsed_ / duration_));
}

void TransitionScene::start(Scene* outgoing) {
    out_ = outgoing;
    onEnter();
    scheduleUpdate();
    // The outgoing scene only exits here; its cleanup waits for finish or cleanup, since visit
    // still draws it.
    if (out_) out_->onExit();
    in_->onEnter();
}

void TransitionScene::update(float dt) {
    if (finished_) return;
    elapsed_ += dt;
    // The small margin absorbs rounding in the summed frame times, so 0.49995 of 0.5 already
    // counts as complete.
    if (elapsed_ + 1e-4 >= duration_) Director::getInstance()->replaceScene(in_.get());
}

void TransitionScene::finish() {
    if (finished_) return;
    finished_ = true;
    elapsed_ = duration_;
    if (out_) {
        // out_ is emptied before the call while the local keeps the scene alive, so a later
        // cleanup() finds nothing to clean twice.
        Retained<Scene> out = out_;
        out_.reset();
        out->cleanup();
    }
}

void TransitionScene::cleanup() {
    Scene::cleanup();
    if (out_) {
        Retained<Scene> out = out_;
        out_.reset();
        out->cleanup();
    }
}

void TransitionScene::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    // Forward page turns and the default: the incoming scene behind the outgoing one.
    if (in_) in_->visit(renderer, parentTransform);
    if (out_) out_->visit(renderer, parentTransform);
}

TransitionFade* TransitionFade::create(float duration, Scene* scene) {
    return createObject<TransitionFade>(duration, scene);
}

void TransitionFade::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    const float p = getProgress();
    // First half: the outgoing scene darkens; second half: the incoming scene brightens.
    Scene* shown = p < 0.5f ? out_.get() : in_.get();
    if (shown) shown->visit(renderer, parentTransform);
    // At p = 0.25 the outgoing scene is covered at 127 of 255, at 0.5 the black is full as the
    // scenes swap, and at 0.75 it is back to 127.
    const float darkness = p < 0.5f ? p * 2.0f : (1.0f - p) * 2.0f;
    const Size size = Director::getInstance()->getWinSize();
    renderer.drawColorRect(size, Color4B(0, 0, 0, 255), static_cast<uint8_t>(darkness * 255.0f),
                           parentTransform);
}

TransitionPageTurn* TransitionPageTurn::create(float duration, Scene* scene, bool backwards) {
    return createObject<TransitionPageTurn>(duration, scene, backwards);
}

bool TransitionPageTurn::init(float duration, Scene* scene, bool backwards) {
    backwards_ = backwards;
    return initWithDuration(duration, scene);
}

void TransitionPageTurn::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    if (!in_ || !out_) {
        TransitionScene::visit(renderer, parentTransform);
        return;
    }
    const float p = getProgress();
    if (backwards_) {
        // Backwards, the incoming scene is the page and its progress runs from 1 to 0, so p = 0.25
        // draws it at 0.75.
        renderer.drawPageTurn(*out_, *in_, 1.0f - p, parentTransform);
    } else {
        renderer.drawPageTurn(*in_, *out_, p, parentTransform);
    }
}

// The renderer's default page turn lives here with the transitions that call it.
void Renderer::drawPageTurn(Node& behind, Node& page, float, const AffineTransform& transform) {
    behind.visit(*this, transform);
    page.visit(*this, transform);
}

}  // namespace engine
