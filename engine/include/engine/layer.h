// Scenes and layers. A scene is the root of what the director runs; a layer is a full-screen node
// that can take touches (all at once, or one by one with a priority) and the back and menu keys.
// A colour layer also fills its area with a colour.
#pragma once

#include <vector>

#include "engine/keypad.h"
#include "engine/node.h"
#include "engine/touch.h"

namespace engine {

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
    const char* typeName() const override { return "Scene"; }
};

enum class TouchMode { AllAtOnce, OneByOne };

class Layer : public Node, public TouchDelegate, public KeypadDelegate {
public:
    static Layer* create();
    bool init() override;
    const char* typeName() const override { return "Layer"; }

    // Touch input takes effect while the layer runs.
    void setTouchEnabled(bool on);
    bool isTouchEnabled() const { return touchEnabled_; }
    void setTouchMode(TouchMode mode);
    TouchMode getTouchMode() const { return touchMode_; }
    void setTouchPriority(int priority);
    int getTouchPriority() const { return touchPriority_; }
    void setSwallowsTouches(bool swallows);
    bool isSwallowsTouches() const { return swallows_; }
    // Registers with the touch dispatcher by mode; subclasses may register differently.
    virtual void registerWithTouchDispatcher();

    void setKeypadEnabled(bool on);
    bool isKeypadEnabled() const { return keypadEnabled_; }

    void onEnter() override;
    void onExit() override;

    Ref* touchDelegateObject() override { return this; }
    Ref* keypadDelegateObject() override { return this; }

public:
    Layer();

protected:
private:
    void unregisterTouches();
    bool touchEnabled_ = false;
    bool keypadEnabled_ = false;
    bool swallows_ = true;
    TouchMode touchMode_ = TouchMode::AllAtOnce;
    int touchPriority_ = 0;
};

class LayerColor : public Layer {
public:
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool init() override;
    bool initWithColor(const Color4B& color, float width, float height);
    bool initWithColor(const Color4B& color);
    const char* typeName() const override { return "LayerColor"; }

    const Color4B& getFillColor() const { return fill_; }
    void draw(Renderer& renderer, const AffineTransform& transform) override;

public:
    LayerColor();

protected:
    Color4B fill_;
    bool fills_ = false;
};

}  // namespace engine
