// The music and sound switches in the top right corner of every menu screen: two pairs of
// one-item menus, of which one of each pair shows. Pressing the shown one saves the new setting,
// swaps the pair and, for music, pauses the track or starts the menu track from its beginning.
#pragma once

#include "engine/menu.h"
#include "engine/node.h"

class SoundToggles : public engine::Node {
public:
    // The help screen's music switches leave playingMusic as it is; every other menu screen
    // records the menu track as playing.
    enum Screen { kMenuScreen, kHelpScreen };
    // Where a screen adds the switches.
    static constexpr int kZ = 3;

    static SoundToggles* create(Screen screen);
    bool init() override;
    const char* typeName() const override { return "SoundToggles"; }
    // Shows the button of each pair that matches the stored settings.
    void onEnter() override;

    // The shown music button: music goes off.
    void musicOn(engine::Ref* sender);
    // The shown music-off button: music comes back with the menu track.
    void musicOff(engine::Ref* sender);
    // The shown sound button: sound goes off (the click is still heard).
    void soundOn(engine::Ref* sender);
    // The shown sound-off button: sound comes back (the click is not heard).
    void soundOff(engine::Ref* sender);

    engine::Menu* musicOnButton = nullptr;
    engine::Menu* musicOffButton = nullptr;
    engine::Menu* soundOnButton = nullptr;
    engine::Menu* soundOffButton = nullptr;

private:
    engine::Menu* addSwitch(const char* image, void (SoundToggles::*press)(engine::Ref*),
                            const engine::Vec2& at);
    void refresh();
    Screen screen_ = kMenuScreen;
};
