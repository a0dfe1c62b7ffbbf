#include "menus/LayerMoreGames.h"

#include <cmath>
#include <cstdio>

#include "Screens.h"
#include "engine/director.h"
#include "engine/touch.h"
#include "juicestorm_config.h"
#include "services/AAABridge.h"
#include "services/GameSound.h"
#include "widgets/MenuWidgets.h"

namespace {
constexpr float kPressTravel = 25;
constexpr float kLowestOffset = -440;
}  // namespace

RowMenu* RowMenu::create(engine::MenuItem* item) {
    auto* menu = new RowMenu();
    if (!item || !menu->initWithItems({item})) {
        delete menu;
        return nullptr;
    }
    menu->autorelease();
    return menu;
}

void RowMenu::registerWithTouchDispatcher() {
    engine::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(
        this, kDefaultPriority, false);
}

bool RowMenu::onTouchBegan(engine::Touch* touch, engine::Event* event) {
    began_ = last_ = touch->getLocation();
    return Menu::onTouchBegan(touch, event);
}

void RowMenu::onTouchMoved(engine::Touch* touch, engine::Event* event) {
    last_ = touch->getLocation();
    Menu::onTouchMoved(touch, event);
}

void RowMenu::onTouchEnded(engine::Touch* touch, engine::Event* event) {
    last_ = touch->getLocation();
    if (std::hypot(last_.x - began_.x, last_.y - began_.y) > kPressTravel) {
        cancelTracking();
        return;
    }
    Menu::onTouchEnded(touch, event);
}

ListScrollView* ListScrollView::create(const engine::Size& viewSize, engine::Node* container) {
    auto* view = new ListScrollView();
    if (!view->init(viewSize, container)) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

void ListScrollView::registerWithTouchDispatcher() {
    engine::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(
        this, getTouchPriority(), false);
}

void ListScrollView::onTouchEnded(engine::Touch* touch, engine::Event* event) {
    if (isVisible()) scrollDistance_ = scrollDistance_ * 4.0f;
    ScrollView::onTouchEnded(touch, event);
}

LayerMoreGames* LayerMoreGames::create(int mode) {
    return engine::createObject<LayerMoreGames>(mode);
}

bool LayerMoreGames::init(int openingMode) {
    if (!engine::Layer::init()) return false;
    mode = openingMode;
    // Scaled from its corner, so that the 800 x 480 panel grown by 1.6 x 1.5 at (0, 0) covers
    // the screen; scaled from the layer's middle it would hang off the left and the bottom.
    setAnchorPoint(engine::Vec2(0, 0));

    engine::Menu* backing = inertImageMenu("exit/bgbg.png");
    engine::Menu* header = inertImageMenu("exit/topmenubg.png");
    engine::Menu* close =
        imageMenu("exit/closebtn1.png", "exit/closebtn2.png", this, &LayerMoreGames::closeFun);
    if (!backing || !header || !close) return false;
    backing->setPosition(engine::Vec2(400, 240));
    addChild(backing, 0);
    header->setPosition(engine::Vec2(400, 440));
    header->setTouchPriority(-999999);
    addChild(header, 200);
    close->setPosition(engine::Vec2(760, 440));
    close->setTouchPriority(-9999999);
    addChild(close, 201);

    engine::Layer* content = engine::Layer::create();
    content->setContentSize(engine::Size(800, 960));
    if (engine::Sprite* top = engine::Sprite::create("exit/topmenubg.png")) {
        top->setPosition(engine::Vec2(400, 880));
        content->addChild(top);
    }
    char name[32];
    for (int n = 1; n <= jsconfig::kPromotedGameCount; ++n) {
        const float y = 880.0f - 80.0f * static_cast<float>(n);
        engine::MenuItemSprite* item =
            imageItem("exit/moregamesbtn1.png", "exit/moregamesbtn2.png");
        if (!item) return false;
        item->setCallback(this, &LayerMoreGames::gomoregameFun);
        item->setTag(n);
        RowMenu* row = RowMenu::create(item);
        if (!row) return false;
        row->setPosition(engine::Vec2(400, y));
        content->addChild(row, 2);
        std::snprintf(name, sizeof name, "exit/icon%d.png", n);
        if (engine::Sprite* icon = engine::Sprite::create(name)) {
            icon->setScale(0.8f);
            icon->setPosition(engine::Vec2(60, y - 4));
            content->addChild(icon, 11);
        }
        std::snprintf(name, sizeof name, "exit/desc%d.png", n);
        if (engine::Sprite* desc = engine::Sprite::create(name)) {
            desc->setPosition(engine::Vec2(400, y));
            content->addChild(desc, 11);
        }
    }
    if (engine::Sprite* bottom = engine::Sprite::create("exit/buttonbg.png")) {
        bottom->setPosition(engine::Vec2(400, 0));
        content->addChild(bottom);
    }

    list = ListScrollView::create(engine::Size(800, 480), content);
    if (!list) return false;
    list->setTouchPriority(-99999);
    list->setTouchEnabled(true);
    list->setDirection(engine::ScrollDirection::Vertical);
    list->setDelegate(this);
    list->setPosition(engine::Vec2(0, 0));
    list->setContentOffset(engine::Vec2(0, kLowestOffset), false);
    addChild(list, 5);
    setKeypadEnabled(true);
    return true;
}

void LayerMoreGames::gomoregameFun(engine::Ref* sender) {
    const int n = static_cast<engine::Node*>(sender)->getTag();
    if (const char* id = jsconfig::promotedPackageId(n)) AAABridge::showMoreGames(id);
}

void LayerMoreGames::closeFun(engine::Ref*) {
    askOpenerToClose();
}

void LayerMoreGames::keyBackClicked() {
    askOpenerToClose();
}

void LayerMoreGames::askOpenerToClose() {
    playSound("sounds/btnsnd.mp3");
    if (auto* opener = dynamic_cast<MoreGamesOpener*>(getParent())) opener->closeShowMoreGames();
}

void LayerMoreGames::scrollViewDidScroll(engine::ScrollView* view) {
    const float y = view->getContentOffset().y;
    if (y < kLowestOffset)
        view->setContentOffset(engine::Vec2(0, kLowestOffset), false);
    else if (y > 0)
        view->setContentOffset(engine::Vec2(0, 0), false);
}

engine::Layer* openMoreGames(engine::Layer*, int mode) {
    return LayerMoreGames::create(mode);
}
