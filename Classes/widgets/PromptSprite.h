// The level-target card shown as a level starts: the card with the target score in digit images.
#pragma once

#include "engine/sprite.h"

class PromptSprite : public engine::Sprite {
public:
    static PromptSprite* create(int targetScore);
    bool initWithTarget(int targetScore);
    const char* typeName() const override { return "PromptSprite"; }
    int getTargetScore() const { return targetScore_; }

private:
    int targetScore_ = 1;
};
