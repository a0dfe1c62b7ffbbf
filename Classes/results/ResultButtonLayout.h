// Where the result screens' fruit buttons sit and which pictures they draw. The rings and fruit
// are the result screens' own, smaller than the title and pause screens' ones: at these places
// and scales each ring stays below the score board and each fruit inside its ring, so the words
// on the rings read at every angle of their turn. Plain data, shared with the asset tests that
// hold the pictures to it.
#pragma once

// The score board, drawn at scale 1 over the rings.
struct ResultBoardPlace {
    const char* frame;
    float x, y;
};
inline constexpr ResultBoardPlace kResultBoard = {"ktgameoverbg.png", 640, 450};

// One button: its ring and fruit frames, its centre and the ring's scale (the fruit is drawn at
// scale 1).
struct ResultButtonPlace {
    const char* screen;
    const char* ring;
    const char* fruit;
    float x, y;
    float ringScale;
};

inline constexpr ResultButtonPlace kWonMenuPlace = {
    "won", "ktresultmenu.png", "ktresultxigua.png", 317, 203, 0.8f};
inline constexpr ResultButtonPlace kWonNextPlace = {
    "won", "ktresultnext.png", "ktresultpinguo.png", 963, 203, 0.8f};
inline constexpr ResultButtonPlace kWonRetryPlace = {
    "won", "ktresultretry.png", "ktresultjuzi.png", 640, 143, 0.8f};
inline constexpr ResultButtonPlace kFailedMenuPlace = {
    "failed", "ktresultmenu.png", "ktresultxigua.png", 317, 203, 0.8f};
inline constexpr ResultButtonPlace kFailedMorePlace = {
    "failed", "ktresultmore.png", "ktresultpinguo.png", 640, 143, 0.8f};
inline constexpr ResultButtonPlace kFailedRetryPlace = {
    "failed", "ktresultretry.png", "ktresultjuzi.png", 963, 203, 0.8f};

inline constexpr ResultButtonPlace kResultButtonPlaces[] = {
    kWonMenuPlace,    kWonNextPlace,    kWonRetryPlace,
    kFailedMenuPlace, kFailedMorePlace, kFailedRetryPlace,
};
