// The theme select: four theme cards on a horizontally paged strip, one card a screen. A drag or
// the arrows move between pages, a tap on the middle card opens that theme's levels when the
// theme is open, and the page shown becomes the current theme.
#pragma once

#include "engine/layer.h"
#include "engine/scroll_view.h"
#include "widgets/MenuWidgets.h"

// Theme t (1 to 4) is open once the highest unlocked level reaches 10 x (t - 1).
bool isThemeOpen(int theme, int unlockedLevel);

// One theme's card: its picture, or only the lock picture while the theme is closed.
class SubjectItem : public engine::Node {
public:
    static SubjectItem* create();
    const char* typeName() const override { return "SubjectItem"; }
    bool initSubjectIdx(int theme);
};

class LayerThemeSelect : public engine::Layer, public engine::ScrollViewDelegate {
public:
    static engine::Scene* scene(int theme);
    static LayerThemeSelect* create(int theme);
    using engine::Layer::init;
    bool init(int theme);
    // Gives up the sheets the theme and level choices do not draw.
    void onEnterTransitionDidFinish() override;
    const char* typeName() const override { return "LayerThemeSelect"; }
    void describe(engine::NodeDescription& out) const override;

    void adjustView(float dx);
    void menuBegin();
    void rightBtn(engine::Ref* sender);
    void leftBtn(engine::Ref* sender);
    void backAction(engine::Ref* sender);
    void backfun(engine::Node* node);

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;
    void keyBackClicked() override;
    void scrollViewDidScroll(engine::ScrollView*) override {}

    int page = 1;
    engine::ScrollView* scrollView = nullptr;
    engine::Layer* container = nullptr;
    engine::Sprite* whiteDot = nullptr;
    FruitButtonNodes back;
    bool buttonBusy = false;

private:
    void placeWhiteDot();
    // Touch points keep y measured from the top of the screen.
    engine::Vec2 start_;
    engine::Vec2 last_;
};
