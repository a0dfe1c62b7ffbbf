// Menus: items that show a normal and a pressed picture and call back when released inside; a
// menu is a layer that takes single touches (priority -128 and swallowing by default), tracks the
// item under the finger and activates it on release. Menus keep working while the director is
// paused, so a pause menu can resume the game.
#pragma once

#include <string>
#include <vector>

#include "engine/layer.h"
#include "engine/retained.h"

namespace engine {

class MenuItem : public Node {
public:
    template <class T>
    void setCallback(T* target, void (T::*fn)(Ref*)) {
        target_ = target;
        selector_ = toSelector(fn);
    }
    const char* typeName() const override { return "MenuItem"; }

    // Calls the callback with this item (when enabled).
    virtual void activate();
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    bool isSelected() const { return selected_; }
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    // The item's box in its own space.
    Rect rect() const;

protected:
    bool initItem();
    Ref* target_ = nullptr;  // not retained: the callback target owns the menu
    MenuSelector selector_ = nullptr;
    bool selected_ = false;
    bool enabled_ = true;
};

// An item made of nodes (usually sprites): the normal picture, and the pressed picture while the
// finger is on it.
class MenuItemSprite : public MenuItem {
public:
    template <class T>
    static MenuItemSprite* create(Node* normal, Node* selected, T* target, void (T::*fn)(Ref*)) {
        MenuItemSprite* item = createObject<MenuItemSprite>(normal, selected);
        if (item) item->setCallback(target, fn);
        return item;
    }
    static MenuItemSprite* create(Node* normal, Node* selected);
    using MenuItem::init;
    bool init(Node* normal, Node* selected);
    const char* typeName() const override { return "MenuItemSprite"; }

    void selected() override;
    void unselected() override;
    Node* getNormalImage() const { return normal_; }
    Node* getSelectedImage() const { return selected_image_; }

private:
    void showSelected(bool on);
    Node* normal_ = nullptr;
    Node* selected_image_ = nullptr;
};

// An item made from two image files.
class MenuItemImage {
public:
    template <class T>
    static MenuItemSprite* create(const std::string& normalFile, const std::string& selectedFile,
                                  T* target, void (T::*fn)(Ref*)) {
        MenuItemSprite* item = create(normalFile, selectedFile);
        if (item) item->setCallback(target, fn);
        return item;
    }
    static MenuItemSprite* create(const std::string& normalFile, const std::string& selectedFile);
};

class Menu : public Layer {
public:
    static constexpr int kDefaultPriority = -128;

    static Menu* create();
    static Menu* createWithItem(MenuItem* item);
    static Menu* createWithItems(const std::vector<MenuItem*>& items);
    bool init() override;
    bool initWithItems(const std::vector<MenuItem*>& items);
    const char* typeName() const override { return "Menu"; }

    void addChild(Node* child, int z, int tag) override;
    using Layer::addChild;
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void onExit() override;

    // The enabled, visible item under a touch, or null.
    MenuItem* itemForTouch(Touch* touch);
    MenuItem* getSelectedItem() const { return selectedItem_.get(); }
    bool isTracking() const { return tracking_; }

protected:
    // Ends tracking without activating (a drag that was not a press).
    void cancelTracking();
    bool enabled_ = true;
    bool tracking_ = false;
    Retained<MenuItem> selectedItem_;
};

}  // namespace engine
