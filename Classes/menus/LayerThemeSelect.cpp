#include "menus/LayerThemeSelect.h"

#include <cmath>
#include <cstdio>

#include "Screens.h"
#include "engine/director.h"
#include "engine/node_description.h"
#include "engine/touch.h"
#include "engine/transition.h"
#include "services/AAABridge.h"
#include "services/AAAUserDefaultManager.h"
#include "services/GameAssets.h"
#include "services/GameSound.h"
#include "widgets/FruitButton.h"
#include "widgets/SoundToggles.h"

namespace {

constexpr float kW = 1280;
constexpr float kH = 720;

// Where the gray dot of page i (1 to 4) sits; the white dot of the current page covers it.
engine::Vec2 dotPosition(int i) {
    const float anchorX[] = {kW / 2 - 72, kW / 2 - 25, kW / 2 + 25, kW / 2 + 72};
    return engine::Vec2(anchorX[i - 1] + 15.0f * static_cast<float>(i) - 35.0f, 120 + 30);
}

engine::Vec2 fromTop(const engine::Vec2& p) {
    return engine::Vec2(p.x, kH - p.y);
}

}  // namespace

bool isThemeOpen(int theme, int unlockedLevel) {
    return unlockedLevel >= 10 * (theme - 1);
}

SubjectItem* SubjectItem::create() {
    return engine::createObject<SubjectItem>();
}

bool SubjectItem::initSubjectIdx(int theme) {
    char name[32];
    std::snprintf(name, sizeof name, "ktblevel%d.png", theme);
    engine::Sprite* card = engine::Sprite::createWithSpriteFrameName(name);
    if (!card) return false;
    setContentSize(card->getContentSize());
    card->setAnchorPoint(engine::Vec2(0, 0));
    card->setPosition(engine::Vec2(0, 0));
    addChild(card, 0);
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    if (!isThemeOpen(theme, AAAUserDefaultManager::sharedAAAUserDefaultManager()->unlockedLevel)) {
        std::snprintf(name, sizeof name, "ktblevel%d_lock.png", theme);
        if (engine::Sprite* lock = engine::Sprite::createWithSpriteFrameName(name)) {
            lock->setPosition(engine::Vec2(262, 176));
            addChild(lock, 10);
        }
        card->setVisible(false);
    }
    return true;
}

engine::Scene* LayerThemeSelect::scene(int theme) {
    return sceneWith(create(theme));
}

LayerThemeSelect* LayerThemeSelect::create(int theme) {
    return engine::createObject<LayerThemeSelect>(theme);
}

bool LayerThemeSelect::init(int theme) {
    if (!engine::Layer::init()) return false;
    page = theme < 1 ? 1 : theme > 4 ? 4 : theme;
    playMusicTrack(kTrackMenu);
    preloadEffectsFor(ScreenSheets::Menus);

    container = engine::Layer::create();
    for (int t = 1; t <= 4; ++t) {
        SubjectItem* card = SubjectItem::create();
        if (!card || !card->initSubjectIdx(t)) return false;
        card->setPosition(engine::Vec2((static_cast<float>(t) - 0.5f) * kW, kH / 2 - 10));
        container->addChild(card, 0, t);
    }
    container->setContentSize(engine::Size(4 * kW, kH));
    scrollView = engine::ScrollView::create(engine::Size(kW, kH), container);
    if (!scrollView) return false;
    scrollView->setTouchEnabled(false);
    scrollView->setDelegate(this);
    scrollView->setDirection(engine::ScrollDirection::Horizontal);
    scrollView->setAnchorPoint(engine::Vec2(0, 0));
    scrollView->setPosition(engine::Vec2(0, 0));
    addChild(scrollView, 1);
    scrollView->setContentOffset(engine::Vec2(-kW * static_cast<float>(page - 1), 0), false);

    struct Picture {
        const char* frame;
        engine::Vec2 at;
    };
    for (const Picture& p :
         {Picture{"ktlevel_bg.png", {640, 360}}, Picture{"ktfruitscene.png", {640, 600}}}) {
        engine::Sprite* s = engine::Sprite::createWithSpriteFrameName(p.frame);
        if (!s) return false;
        s->setPosition(p.at);
        addChild(s, 0);
    }
    engine::Menu* left =
        frameMenu("ktzuobtn1.png", "ktzuobtn2.png", false, this, &LayerThemeSelect::rightBtn);
    engine::Menu* right =
        frameMenu("ktyoubtn1.png", "ktyoubtn2.png", false, this, &LayerThemeSelect::leftBtn);
    if (!left || !right) return false;
    left->setPosition(engine::Vec2(185, 350));
    addChild(left, 110);
    right->setPosition(engine::Vec2(1095, 350));
    addChild(right, 110);
    back = addBackButton(this, &LayerThemeSelect::backAction);
    if (!back.ring) return false;

    for (int i = 1; i <= 4; ++i) {
        engine::Sprite* gray = engine::Sprite::createWithSpriteFrameName("ktpoint2.png");
        if (!gray) return false;
        gray->setPosition(dotPosition(i));
        addChild(gray, 2);
    }
    whiteDot = engine::Sprite::createWithSpriteFrameName("ktpoint1.png");
    if (!whiteDot) return false;
    placeWhiteDot();
    addChild(whiteDot, 3);

    AAABridge::showBanner();
    setKeypadEnabled(true);
    setTouchMode(engine::TouchMode::OneByOne);
    setTouchPriority(1);
    setSwallowsTouches(false);
    if (SoundToggles* toggles = SoundToggles::create(SoundToggles::kMenuScreen))
        addChild(toggles, SoundToggles::kZ);
    setTouchEnabled(true);
    return true;
}

void LayerThemeSelect::describe(engine::NodeDescription& out) const {
    Layer::describe(out);
    out.fieldInt("page", page);
}

void LayerThemeSelect::placeWhiteDot() {
    whiteDot->setPosition(dotPosition(page));
}

void LayerThemeSelect::adjustView(float dx) {
    playSound("sounds/fontin.mp3");
    page += dx < 0 ? 1 : -1;
    if (page <= 0)
        page = 1;
    else if (page >= 5)
        page = 4;
    else
        placeWhiteDot();
    AAAUserDefaultManager::sharedAAAUserDefaultManager()->currentTheme = page;
    scrollView->setContentOffset(engine::Vec2(-kW * static_cast<float>(page - 1), 0), true);
}

void LayerThemeSelect::menuBegin() {
    playSound("sounds/btnsnd.mp3");
    if (!isThemeOpen(page, AAAUserDefaultManager::sharedAAAUserDefaultManager()->unlockedLevel)) {
        playSound("sounds/levelclocksnd.mp3");
        return;
    }
    engine::Director::getInstance()->replaceScene(
        engine::TransitionPageTurn::create(0.5f, openLevelSelect(page), false));
}

void LayerThemeSelect::rightBtn(engine::Ref*) {
    adjustView(1);
}

void LayerThemeSelect::leftBtn(engine::Ref*) {
    adjustView(-1);
}

void LayerThemeSelect::backAction(engine::Ref*) {
    if (runFruitSlice(this, back.ring, back.fruit, sliceRecipe(kSliceThemeSelectBack),
                      &LayerThemeSelect::backfun))
        prepareSheetsFor(ScreenSheets::TitleAndHelp);
}

void LayerThemeSelect::backfun(engine::Node*) {
    engine::Director::getInstance()->replaceScene(
        engine::TransitionPageTurn::create(0.5f, openWelcome(), true));
}

void LayerThemeSelect::keyBackClicked() {
    backAction(nullptr);
}

bool LayerThemeSelect::onTouchBegan(engine::Touch* touch, engine::Event*) {
    start_ = last_ = fromTop(touch->getLocation());
    return true;
}

void LayerThemeSelect::onTouchMoved(engine::Touch* touch, engine::Event*) {
    const engine::Vec2 p = fromTop(touch->getLocation());
    const float dx = p.x - last_.x;
    last_ = p;
    scrollView->setContentOffset(engine::Vec2(scrollView->getContentOffset().x + dx, 0), false);
}

void LayerThemeSelect::onTouchEnded(engine::Touch* touch, engine::Event*) {
    const engine::Vec2 p = fromTop(touch->getLocation());
    const float dx = p.x - start_.x;
    const float dy = p.y - start_.y;
    if (std::fabs(dx) < 15 && std::fabs(dy) < 15) {
        if (start_.x >= 360 && start_.x <= 906 && start_.y >= 216 && start_.y <= 546) menuBegin();
    } else if (std::fabs(dx) > 20) {
        adjustView(dx);
    }
}

void LayerThemeSelect::onTouchCancelled(engine::Touch* touch, engine::Event*) {
    const float dx = touch->getLocation().x - start_.x;
    if (std::fabs(dx) > 20) adjustView(dx);
}

void LayerThemeSelect::onEnterTransitionDidFinish() {
    engine::Layer::onEnterTransitionDidFinish();
    releaseSheetsNotDrawnBy(ScreenSheets::Menus);
    unloadEffectsNotPlayedBy(ScreenSheets::Menus);
}

engine::Scene* openThemeSelect() {
    return LayerThemeSelect::scene(
        AAAUserDefaultManager::sharedAAAUserDefaultManager()->currentTheme);
}
