// Where the pause menu's three fruit buttons come to rest and which pictures they draw. Plain
// data, shared with the asset tests, which hold the pictures to it: at these places and scales
// each fruit turns wholly inside its ring's hole, so the words on the band are never covered.
#pragma once

// The rings are drawn at this scale; each fruit at its own.
inline constexpr float kPauseRingScale = 0.8f;

struct PauseButtonPlace {
    const char* ring;
    const char* fruit;
    float fruitScale;
    float x, y;
};

inline constexpr PauseButtonPlace kPauseMenuPlace = {"ktmenu.png", "ktxigua.png", 0.9f, 320, 255};
inline constexpr PauseButtonPlace kPauseRestartPlace = {"ktrestart.png", "ktpinguo.png", 1.0f, 640,
                                                        190};
inline constexpr PauseButtonPlace kPauseResumePlace = {"ktresume.png", "ktjuzi.png", 1.0f, 960,
                                                       255};

inline constexpr PauseButtonPlace kPauseButtonPlaces[] = {kPauseMenuPlace, kPauseRestartPlace,
                                                          kPauseResumePlace};
