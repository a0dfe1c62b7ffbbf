// Where the result screens' fruit buttons and the won screen's record badge sit and which pictures
// they draw. The rings and fruit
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

// The won screen's new-record badge: its two pictures where they come to rest, the largest scale
// each shows there (the front lands at 2 and shrinks to 1) and whether it turns (the rays do).
// They come down from above the screen, so that on the way, too, they pass over no button.
struct ResultBadgePlace {
    const char* frame;
    float x, y;
    float largestScale;
    bool turns;
};
inline constexpr ResultBadgePlace kRecordBadgeFront = {"ktnewrecordbg2.png", 967, 414, 2.0f, false};
inline constexpr ResultBadgePlace kRecordBadgeRays = {"ktnewrecordbg1.png", 964, 433, 1.0f, true};
inline constexpr ResultBadgePlace kRecordBadgePlaces[] = {kRecordBadgeFront, kRecordBadgeRays};
