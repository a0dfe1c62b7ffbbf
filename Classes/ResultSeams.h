// Where a level hands over to the screens that follow it: the won and failed screens made from
// the level's five result numbers, the failed screen laid over the play area after a bomb, and
// the welcome screen. Until those screens exist, each seam shows a ResultSeam that names the
// screen it stands for and shows the five numbers; the screens replace this file's bodies only.
#pragma once

#include "engine/layer.h"

// The five numbers every result screen is made from, in this order.
struct LevelResult {
    int score;
    int stars;
    int theme;
    int level;
    int targetScore;
};

// The level-won scene (LayerLevelWin::scene).
engine::Scene* openWonScreen(const LevelResult& result);
// The level-failed scene (LayerLevelFailed::scene).
engine::Scene* openFailedScreen(const LevelResult& result);
// The level-failed layer laid over the play area after a bomb (LayerLevelFailed::create).
engine::Layer* layFailedOverPlay(const LevelResult& result);
// The welcome scene (LayerWelcome::scene). Until it exists: the gameplay scene of the level the
// app opens first, as the app's own start does.
engine::Scene* openWelcomeScreen();

// A stand-in screen: a dimmed sheet with the five result numbers in a column, the name of the
// screen it stands for in dumps.
class ResultSeam : public engine::Layer {
public:
    // `screen` is the class name of the screen it stands for; a scene's seam takes the back key
    // to the welcome screen, a seam laid over play leaves the back key to the gameplay.
    static ResultSeam* create(const char* screen, const LevelResult& result, bool ownScene);
    const char* typeName() const override { return "ResultSeam"; }
    void describe(engine::NodeDescription& out) const override;
    void keyBackClicked() override;

    const char* screen = "";
    LevelResult result{};

private:
    bool initWith(const char* name, const LevelResult& r, bool ownScene);
};
