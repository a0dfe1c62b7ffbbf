// A horizontal bar: a background picture with a foreground cut to a width proportional to the
// current progress. The gameplay scene shows the score's share of the target with it.
#pragma once

#include "engine/node.h"
#include "engine/sprite.h"

class ProgressView : public engine::Node {
public:
    static ProgressView* create();
    const char* typeName() const override { return "ProgressView"; }
    void describe(engine::NodeDescription& out) const override;

    void setBackgroundTexture(const char* file);
    void setForegroundTexture(const char* file);
    void setTotalProgress(float total);
    // Clamped to 0 .. total; narrows the foreground to value * unit width.
    void setCurrentProgress(float value);
    void setForegroundTextureRect(const engine::Rect& rect);

    float getTotalProgress() const { return totalProgress_; }
    float getCurrentProgress() const { return currentProgress_; }
    engine::Sprite* getForeground() const { return foreground_; }
    engine::Sprite* getBackground() const { return background_; }

private:
    engine::Sprite* background_ = nullptr;  // children
    engine::Sprite* foreground_ = nullptr;
    float totalProgress_ = 0;
    float currentProgress_ = 0;
    float unitWidth_ = 1.0f;
};
