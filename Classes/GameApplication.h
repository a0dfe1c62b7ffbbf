// The application object: configures the director when the app has launched, opens the first
// scene, and stops and restarts the frame loop and the music around the background.
#pragma once

#include "engine/application.h"

class GameApplication : public engine::Application {
public:
    GameApplication();
    ~GameApplication() override;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // The level the first scene opens instead of the welcome screen (0, the default: the welcome
    // screen), and the theme it is opened with (0: the theme that holds the level).
    static void setStartLevel(int level, int theme = 0);
    static int startLevel();
    // Seeds the game's random generator with this instead of the launch time (replays, tests).
    static void setFixedSeed(long seed);
    static void clearFixedSeed();
    // Going to the background mid-level opens the pause menu, so the player comes back to a
    // paused game (the desktop, where focus is lost by a click elsewhere). Off by default.
    static void setPausesOnBackground(bool on);
};
