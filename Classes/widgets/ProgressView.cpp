#include "widgets/ProgressView.h"

#include "engine/node_description.h"

ProgressView* ProgressView::create() {
    return engine::createObject<ProgressView>();
}

void ProgressView::describe(engine::NodeDescription& out) const {
    Node::describe(out);
    out.fieldFloat("progress", currentProgress_);
}

void ProgressView::setBackgroundTexture(const char* file) {
    background_ = engine::Sprite::create(file);
    if (background_) addChild(background_);
}

void ProgressView::setForegroundTexture(const char* file) {
    foreground_ = engine::Sprite::create(file);
    if (!foreground_) return;
    const float w = foreground_->getContentSize().width;
    foreground_->setAnchorPoint(engine::Vec2(0, 0.5f));
    foreground_->setPosition(-w * 0.5f, 0);
    addChild(foreground_);
}

void ProgressView::setTotalProgress(float total) {
    if (!foreground_) return;
    // A total of 0 would make every unit infinitely wide; the bar then stays as it is.
    if (total <= 0) return;
    unitWidth_ = foreground_->getContentSize().width / total;
    totalProgress_ = total;
}

void ProgressView::setCurrentProgress(float value) {
    if (!foreground_) return;
    if (value < 0) value = 0;
    if (value > totalProgress_) value = totalProgress_;
    currentProgress_ = value;
    const engine::Rect current = foreground_->getTextureRect();
    setForegroundTextureRect(engine::Rect(current.origin.x, current.origin.y, value * unitWidth_,
                                          foreground_->getContentSize().height));
}

void ProgressView::setForegroundTextureRect(const engine::Rect& rect) {
    if (foreground_) foreground_->setTextureRect(rect);
}
