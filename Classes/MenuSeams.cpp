/*
 * Makes placeholder layers and wraps them in scenes. ScreenToCome carries a name and a theme for
 * state dumps, and MoreGamesToCome adds a mode and a back key that leads to its opener. The scene
 * functions return a finished scene, while createMoreGames returns a bare layer that the caller
 * must add.
 */
#include "MenuSeams.h"

#include "AAAUserDefaultManager.h"
#include "LayerLevelFailed.h"
#include "engine/node_description.h"

namespace {

engine::Scene* sceneWith(engine::Layer* layer) {
    engine::Scene* scene = engine::Scene::create();
    if (scene && layer) scene->addChild(layer);
    return scene;
}

// The overlay's stand-in: the back key closes it through its opener, as the overlay will.
class MoreGamesToCome : public ScreenToCome {
public:
    static MoreGamesToCome* create(engine::Layer* opener, int mode) {
        auto* layer = new MoreGamesToCome();
        layer->opener_ = opener;
        layer->mode_ = mode;
        // init decides who owns the layer: on success autorelease gives it up, so the caller must
        // add or retain it, and on failure it is deleted here.
        if (layer->init()) {
            layer->autorelease();
            layer->setKeypadEnabled(true);
            return layer;
        }
        delete layer;
        return nullptr;
    }
    const char* typeName() const override { return "MoreGamesToCome"; }
    void describe(engine::NodeDescription& out) const override {
        ScreenToCome::describe(out);
        out.fieldInt("mode", mode_);
    }
    void keyBackClicked() override {
        // In other modes the key does nothing, and the cast below passes over an opener of another
        // class.
        if (mode_ != 3) return;
        if (auto* failed = dynamic_cast<LayerLevelFailed*>(opener_)) failed->closeShowMoreGames();
    }

private:
    engine::Layer* opener_ = nullptr;  // the overlay's parent, which outlives it
    int mode_ = 0;
};

}  // namespace

ScreenToCome* ScreenToCome::create(const char* name, int theme) {
    auto* layer = new ScreenToCome();
    // Only the pointer is kept, so `name` must outlive the layer, as the string literals passed
    // below do.
    layer->name_ = name;
    layer->theme_ = theme;
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

void ScreenToCome::describe(engine::NodeDescription& out) const {
    Layer::describe(out);
    out.fieldInt("theme", theme_);
}

engine::Scene* welcomeScene() {
    return sceneWith(ScreenToCome::create("WelcomeToCome", 0));
}

engine::Scene* themeSelectScene() {
    return sceneWith(ScreenToCome::create(
        "ThemeSelectToCome", AAAUserDefaultManager::sharedAAAUserDefaultManager()->currentTheme));
}

engine::Scene* levelSelectScene(int theme) {
    return sceneWith(ScreenToCome::create("LevelSelectToCome", theme));
}

engine::Layer* createMoreGames(engine::Layer* opener, int mode) {
    return MoreGamesToCome::create(opener, mode);
}
