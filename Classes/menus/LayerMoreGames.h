// The more-games overlay: a scrolling list of the ten promoted games on an 800 x 480 panel, each
// row opening that game's store page. The welcome screen, its exit overlay and the level-failed
// screen open it; its close button and the back key ask the opener to slide it away.
#pragma once

#include "engine/layer.h"
#include "engine/menu.h"
#include "engine/scroll_view.h"

// What opens the overlay: it is asked to close it.
class MoreGamesOpener {
public:
    virtual ~MoreGamesOpener() = default;
    virtual void closeShowMoreGames() = 0;
};

// A row's one-item menu: sees touches before the list (priority -128) without swallowing them,
// so a drag still scrolls the list, and a release more than 25 units from where the touch began
// is a scroll, not a press.
class RowMenu : public engine::Menu {
public:
    static RowMenu* create(engine::MenuItem* item);
    const char* typeName() const override { return "RowMenu"; }
    void registerWithTouchDispatcher() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

private:
    engine::Vec2 began_;
    engine::Vec2 last_;
};

// The list's scroll view: takes touches at its own priority without swallowing, and flings four
// times as fast as a plain scroll view on release.
class ListScrollView : public engine::ScrollView {
public:
    static ListScrollView* create(const engine::Size& viewSize, engine::Node* container);
    const char* typeName() const override { return "ListScrollView"; }
    void registerWithTouchDispatcher() override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
};

class LayerMoreGames : public engine::Layer, public engine::ScrollViewDelegate {
public:
    // mode 1: opened by the welcome screen, 2: by the exit overlay, 3: by the level-failed screen.
    static LayerMoreGames* create(int mode);
    using engine::Layer::init;
    bool init(int mode);
    const char* typeName() const override { return "LayerMoreGames"; }

    void gomoregameFun(engine::Ref* sender);
    void closeFun(engine::Ref* sender);
    void keyBackClicked() override;
    void scrollViewDidScroll(engine::ScrollView* view) override;

    int mode = 1;
    ListScrollView* list = nullptr;

private:
    void askOpenerToClose();
};
