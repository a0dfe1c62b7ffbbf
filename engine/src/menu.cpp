/*
 * Turns single touches into activations of menu items. A touch that begins on an item highlights
 * it and starts tracking; moving shifts the highlight to the item under the finger, or to none;
 * ending activates the highlighted item, while cancelling only clears the highlight. tracking_ and
 * selectedItem_ carry this state from one touch callback to the next. Sprite items show the
 * highlight by switching between two child nodes.
 */
#include "engine/menu.h"

#include "engine/director.h"
#include "engine/log.h"
#include "engine/sprite.h"

namespace engine {

bool MenuItem::initItem() {
    if (!Node::init()) return false;
    anchorPoint_ = Vec2(0.5f, 0.5f);
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    return true;
}

void MenuItem::activate() {
    if (!enabled_ || !target_ || !selector_) return;
    // The callback may remove this item from its menu, so it is held until the call returns.
    Retained<Ref> keep(this);
    (target_->*selector_)(this);
}

Rect MenuItem::rect() const {
    return Rect(0, 0, contentSize_.width, contentSize_.height);
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected) {
    return createObject<MenuItemSprite>(normal, selected);
}

bool MenuItemSprite::init(Node* normal, Node* selected) {
    if (!normal || !initItem()) return false;
    normal_ = normal;
    selected_image_ = selected;
    // Both pictures sit with their lower-left corner on the item's origin. The item takes the size
    // of the normal one, so a larger selected picture does not widen the touch area.
    normal->setAnchorPoint(Vec2(0, 0));
    normal->setPosition(0, 0);
    addChild(normal);
    if (selected) {
        selected->setAnchorPoint(Vec2(0, 0));
        selected->setPosition(0, 0);
        addChild(selected);
    }
    setContentSize(normal->getContentSize());
    showSelected(false);
    return true;
}

void MenuItemSprite::showSelected(bool on) {
    if (selected_image_) {
        normal_->setVisible(!on);
        selected_image_->setVisible(on);
    } else {
        normal_->setVisible(true);
    }
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    showSelected(true);
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    showSelected(false);
}

MenuItemSprite* MenuItemImage::create(const std::string& normalFile,
                                      const std::string& selectedFile) {
    Sprite* normal = Sprite::create(normalFile);
    // An empty name, or a selected sprite that cannot be created, gives an item that looks the
    // same when pressed.
    Sprite* selected = selectedFile.empty() ? nullptr : Sprite::create(selectedFile);
    if (!normal) return nullptr;
    return MenuItemSprite::create(normal, selected);
}

Menu* Menu::create() {
    return createObject<Menu>();
}

Menu* Menu::createWithItem(MenuItem* item) {
    return createWithItems({item});
}

Menu* Menu::createWithItems(const std::vector<MenuItem*>& items) {
    auto* menu = new Menu();
    if (menu->initWithItems(items)) {
        menu->autorelease();
        return menu;
    }
    delete menu;
    return nullptr;
}

bool Menu::init() {
    return initWithItems({});
}

bool Menu::initWithItems(const std::vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    // A new menu is not running, so these calls only store settings; Layer::onEnter registers with
    // them.
    setTouchMode(TouchMode::OneByOne);
    setTouchPriority(kDefaultPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    for (MenuItem* item : items) {
        if (!item) {
            if (firstTime("menu-null-item")) logWarning("a menu was given a null item");
            return false;
        }
        addChild(item);
    }
    return true;
}

void Menu::addChild(Node* child, int z, int tag) {
    // Other nodes are still added, but itemForTouch skips them.
    if (child && !dynamic_cast<MenuItem*>(child)) {
        if (firstTime("menu-child"))
            logWarning("a menu takes only menu items; a %s was added anyway", child->typeName());
    }
    Layer::addChild(child, z, tag);
}

MenuItem* Menu::itemForTouch(Touch* touch) {
    const Vec2 world = touch->getLocation();
    const auto& children = getChildren();
    // Front-most first.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        // The touch is mapped into the item's own space, so rotation and scale need no special
        // case. In an untransformed menu, a 100 by 40 item centred on (200, 100) starts at (150,
        // 80), so a touch at (160, 90) is tested as (10, 10).
        if (item->rect().containsPoint(item->convertToNodeSpace(world))) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch, Event*) {
    // Refusing while tracking keeps the menu to one finger at a time.
    if (tracking_ || !enabled_ || !isVisible()) return false;
    // A menu under a hidden ancestor is not drawn, so it must not take touches either.
    for (Node* p = getParent(); p; p = p->getParent()) {
        if (!p->isVisible()) return false;
    }
    MenuItem* item = itemForTouch(touch);
    if (!item) return false;
    selectedItem_ = item;
    tracking_ = true;
    item->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch, Event*) {
    if (!tracking_) return;
    MenuItem* item = itemForTouch(touch);
    if (item == selectedItem_.get()) return;
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = item;
    if (item) item->selected();
}

void Menu::onTouchEnded(Touch*, Event*) {
    if (!tracking_) return;
    tracking_ = false;
    // The tracking state is cleared before activate, since the callback may reach this menu again;
    // the local reference keeps the item alive meanwhile.
    Retained<MenuItem> item = selectedItem_;
    selectedItem_.reset();
    if (item) {
        item->unselected();
        item->activate();
    }
}

void Menu::cancelTracking() {
    tracking_ = false;
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_.reset();
}

void Menu::onTouchCancelled(Touch*, Event*) {
    cancelTracking();
}

void Menu::onExit() {
    // If tracking_ stayed set after leaving mid-touch, the menu would refuse new touches when it
    // enters again.
    cancelTracking();
    Layer::onExit();
}

}  // namespace engine
