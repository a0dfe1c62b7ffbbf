#include "widgets/SoundToggles.h"

#include "engine/audio.h"
#include "engine/sprite.h"
#include "services/AAAUserDefaultManager.h"
#include "services/GameSound.h"

using engine::Vec2;

namespace {
const Vec2 kMusicSwitch(1233, 676);
const Vec2 kSoundSwitch(1233, 604);

AAAUserDefaultManager* store() {
    return AAAUserDefaultManager::sharedAAAUserDefaultManager();
}
}  // namespace

SoundToggles* SoundToggles::create(Screen screen) {
    auto* toggles = new SoundToggles();
    toggles->screen_ = screen;
    if (toggles->init()) {
        toggles->autorelease();
        return toggles;
    }
    delete toggles;
    return nullptr;
}

engine::Menu* SoundToggles::addSwitch(const char* image, void (SoundToggles::*press)(engine::Ref*),
                                      const Vec2& at) {
    engine::Sprite* normal = engine::Sprite::createWithSpriteFrameName(image);
    engine::Sprite* pressed = engine::Sprite::createWithSpriteFrameName(image);
    if (!normal || !pressed) return nullptr;
    pressed->setColor(engine::Color3B(200, 200, 200));
    engine::MenuItemSprite* item = engine::MenuItemSprite::create(normal, pressed, this, press);
    engine::Menu* menu = item ? engine::Menu::createWithItem(item) : nullptr;
    if (!menu) return nullptr;
    menu->setPosition(at);
    addChild(menu);
    return menu;
}

bool SoundToggles::init() {
    if (!Node::init()) return false;
    musicOnButton = addSwitch("ktmusicon.png", &SoundToggles::musicOn, kMusicSwitch);
    musicOffButton = addSwitch("ktmusicoff.png", &SoundToggles::musicOff, kMusicSwitch);
    soundOnButton = addSwitch("ktsoundon.png", &SoundToggles::soundOn, kSoundSwitch);
    soundOffButton = addSwitch("ktsoundoff.png", &SoundToggles::soundOff, kSoundSwitch);
    refresh();
    return true;
}

void SoundToggles::onEnter() {
    Node::onEnter();
    refresh();
}

void SoundToggles::refresh() {
    const bool music = store()->musicEnabled;
    const bool sound = store()->soundEnabled;
    if (musicOnButton) musicOnButton->setVisible(music);
    if (musicOffButton) musicOffButton->setVisible(!music);
    if (soundOnButton) soundOnButton->setVisible(sound);
    if (soundOffButton) soundOffButton->setVisible(!sound);
}

void SoundToggles::musicOn(engine::Ref*) {
    playSound("sounds/btnsnd.mp3");
    store()->saveSoundSetting(store()->soundEnabled, false);
    engine::AudioEngine::getInstance().pauseBackgroundMusic();
    if (screen_ == kMenuScreen) store()->playingMusic = kTrackMenu;
    if (musicOnButton) musicOnButton->setVisible(false);
    if (musicOffButton) musicOffButton->setVisible(true);
}

void SoundToggles::musicOff(engine::Ref*) {
    playSound("sounds/btnsnd.mp3");
    store()->saveSoundSetting(store()->soundEnabled, true);
    // From its beginning, whichever track was paused.
    engine::AudioEngine::getInstance().playBackgroundMusic(musicTrackFile(kTrackMenu), true);
    if (screen_ == kMenuScreen) store()->playingMusic = kTrackMenu;
    if (musicOnButton) musicOnButton->setVisible(true);
    if (musicOffButton) musicOffButton->setVisible(false);
}

void SoundToggles::soundOn(engine::Ref*) {
    playSound("sounds/btnsnd.mp3");
    store()->saveSoundSetting(false, store()->musicEnabled);
    if (soundOnButton) soundOnButton->setVisible(false);
    if (soundOffButton) soundOffButton->setVisible(true);
}

void SoundToggles::soundOff(engine::Ref*) {
    // Sound is still off here, so this click is not heard.
    playSound("sounds/btnsnd.mp3");
    store()->saveSoundSetting(true, store()->musicEnabled);
    // Nothing was decoded ahead while sound was off; these screens all play the menus' effects.
    preloadEffectsFor(ScreenSheets::Menus);
    if (soundOnButton) soundOnButton->setVisible(true);
    if (soundOffButton) soundOffButton->setVisible(false);
}
