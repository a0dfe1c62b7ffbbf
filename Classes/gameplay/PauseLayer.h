// The pause menu: a panel dropping in from the top and three buttons flying in from below, to the
// welcome screen, to restart the level and to resume. Its parent is the ControlLayer that opened
// it.
#pragma once

#include "engine/layer.h"
#include "engine/menu.h"

class PauseLayer : public engine::Layer {
public:
    static PauseLayer* create(int theme, int level);
    const char* typeName() const override { return "PauseLayer"; }

    void createMenu(float dt);
    void createRetry(float dt);
    void createResume(float dt);
    void showoffwall(float dt);
    void menuFunc(engine::Ref* sender);
    void restartFunc(engine::Ref* sender);
    void resumeFunc(engine::Ref* sender);

    int level = 1;
    int theme = 1;
    engine::Menu* menuRing = nullptr;
    engine::Menu* resumeRing = nullptr;
    engine::Menu* retryRing = nullptr;

private:
    bool initWith(int theme, int level);
    struct Button;
    engine::Menu* flyInButton(const Button& button);
};
