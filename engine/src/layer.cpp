/*
 * Provides containers that start at window size: a scene, a layer that takes touch and keypad
 * input, and a layer filled with one colour. Input settings are stored as flags; onEnter registers
 * with the dispatchers from them, onExit unregisters, and a setter called in between applies its
 * change at once. The coloured layer keeps its colour in the node's colour and opacity fields, so
 * tinting and fading act on it as on other nodes.
 */
#include "engine/layer.h"

#include "engine/director.h"
#include "engine/renderer.h"

namespace engine {

Scene* Scene::create() {
    return createObject<Scene>();
}

bool Scene::init() {
    // With the anchor ignored for position, (0, 0) puts the lower-left corner at the parent's
    // origin, while scaling and rotation still pivot on the centre.
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

Layer::Layer() = default;

Layer* Layer::create() {
    return createObject<Layer>();
}

bool Layer::init() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

void Layer::registerWithTouchDispatcher() {
    TouchDispatcher* d = Director::getInstance()->getTouchDispatcher();
    if (touchMode_ == TouchMode::AllAtOnce) {
        d->addStandardDelegate(this, touchPriority_);
    } else {
        d->addTargetedDelegate(this, touchPriority_, swallows_);
    }
}

void Layer::unregisterTouches() {
    Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
}

void Layer::setTouchEnabled(bool on) {
    if (touchEnabled_ == on) return;
    touchEnabled_ = on;
    // When not running, the flag alone is enough: onEnter registers from it later.
    if (!isRunning()) return;
    if (on) {
        registerWithTouchDispatcher();
    } else {
        unregisterTouches();
    }
}

void Layer::setTouchMode(TouchMode mode) {
    if (touchMode_ == mode) return;
    touchMode_ = mode;
    if (touchEnabled_ && isRunning()) {
        // Mode, priority and swallowing are handed over at registration, so a change to one of
        // them needs a fresh registration.
        unregisterTouches();
        registerWithTouchDispatcher();
    }
}

void Layer::setTouchPriority(int priority) {
    if (touchPriority_ == priority) return;
    touchPriority_ = priority;
    if (touchEnabled_ && isRunning()) {
        unregisterTouches();
        registerWithTouchDispatcher();
    }
}

void Layer::setSwallowsTouches(bool swallows) {
    if (swallows_ == swallows) return;
    swallows_ = swallows;
    if (touchEnabled_ && isRunning()) {
        unregisterTouches();
        registerWithTouchDispatcher();
    }
}

void Layer::setKeypadEnabled(bool on) {
    if (keypadEnabled_ == on) return;
    keypadEnabled_ = on;
    if (!isRunning()) return;
    KeypadDispatcher* d = Director::getInstance()->getKeypadDispatcher();
    if (on) {
        d->addDelegate(this);
    } else {
        d->removeDelegate(this);
    }
}

void Layer::onEnter() {
    if (touchEnabled_) registerWithTouchDispatcher();
    // Runs before Node::onEnter, so this layer joins the keypad list ahead of layers entered as
    // its children.
    if (keypadEnabled_) Director::getInstance()->getKeypadDispatcher()->addDelegate(this);
    Node::onEnter();
}

void Layer::onExit() {
    if (touchEnabled_) unregisterTouches();
    if (keypadEnabled_) Director::getInstance()->getKeypadDispatcher()->removeDelegate(this);
    Node::onExit();
}

LayerColor::LayerColor() = default;

LayerColor* LayerColor::create() {
    return createObject<LayerColor>();
}

LayerColor* LayerColor::create(const Color4B& color) {
    auto* layer = new LayerColor();
    if (layer->initWithColor(color)) {
        layer->autorelease();
        return layer;
    }
    // A failed layer was never handed to autorelease, so it is deleted directly.
    delete layer;
    return nullptr;
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* layer = new LayerColor();
    if (layer->initWithColor(color, width, height)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool LayerColor::init() {
    const Size s = Director::getInstance()->getWinSize();
    // Alpha 0 makes the default layer fully transparent.
    return initWithColor(Color4B(0, 0, 0, 0), s.width, s.height);
}

bool LayerColor::initWithColor(const Color4B& color) {
    const Size s = Director::getInstance()->getWinSize();
    return initWithColor(color, s.width, s.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    // Layer's version is named explicitly, since LayerColor::init itself calls this method. It
    // sets the window size, so the setContentSize below must come after it.
    if (!Layer::init()) return false;
    fill_ = color;
    fills_ = true;
    color_ = Color3B(color.r, color.g, color.b);
    displayedColor_ = color_;
    opacity_ = color.a;
    displayedOpacity_ = color.a;
    setContentSize(Size(width, height));
    return true;
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& transform) {
    if (!fills_) return;
    // Uses the displayed values, which include what the parents pass down, and not fill_. The
    // colour's alpha stays 255 because opacity is passed separately.
    renderer.drawColorRect(contentSize_,
                           Color4B(displayedColor_.r, displayedColor_.g, displayedColor_.b, 255),
                           displayedOpacity_, transform);
}

}  // namespace engine
