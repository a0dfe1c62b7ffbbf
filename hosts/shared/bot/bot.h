// The auto-player: reads the game as the state dumps show it (the screen, the level's numbers, the
// launched objects with their types, positions and boxes, the buttons over the play area) and
// answers with touches, as a finger would. Its skill (0..1) sets how late it sees things, how well
// it aims, how far ahead it judges the flight of fruit and bombs, how many fruit it strings into
// one stroke and how long that stroke is, how often it notices a bomb and how wide it goes around
// one, and how often it pauses to cash a combo. Every point of a stroke (the touch down, the
// lead-in, the cutting path and the follow-through) keeps clear of the bombs it noticed and of the
// pause button; a pause menu that shows anyway is resumed with that button.
// It draws from its own generator, seeded by the caller, so a game with a bot is reproducible.
#pragma once

#include <cstdint>
#include <deque>
#include <random>
#include <vector>

#include "state_dump.h"

namespace bot {

struct Touch {
    enum class Phase { Down, Move, Up, Cancel };
    Phase phase = Phase::Down;
    float x = 0, y = 0;  // design units
};

// What the skill number means, in frames and design units.
struct Skill {
    int reactionFrames;   // how old the picture is that a stroke is planned from
    float aimError;       // standard deviation of an aimed point
    float lookAhead;      // the share of a flight's motion the player anticipates
    int maxTargets;       // objects strung into one stroke
    float speed;          // finger speed, units a frame
    int restFrames;       // between strokes
    float cashChance;     // the chance to pause at the end of a stroke of three or more
    float reach;          // the longest move from one aimed object to the next
    float leadIn;         // the run-up before the first object
    float followThrough;  // the run-on past the last one
    float bombClearance;  // how close to a bomb's box the finger dares to pass
    float noticeChance;   // the chance to notice a given bomb when planning a stroke
    float abortChance;    // the chance to lift when a bomb drifts into the stroke
    static Skill of(double skill);
};

// An object as the player judges its flight: where it was, its motion a frame, its box around
// its position.
struct Track {
    int type;
    float x, y, vx, vy, ax, ay;
    float left, bottom, right, top;
    bool moving = false;      // its motion could be judged: it was in the picture before as well
    bool overlooked = false;  // a bomb the player has not noticed
};

// Where a track is `frames` after it was seen, anticipating `lookAhead` of its motion.
void predict(const Track& t, float frames, float lookAhead, float& x, float& y);

// The distance between a finger's step (a segment; a point when both ends agree) and a box; 0
// when they touch.
float segmentBoxDistance(float x0, float y0, float x1, float y1, const recording::Box& box);

// The first point of a finger path that comes too close to something it must not touch: step 0
// is the touch down, step i > 0 the move from point i - 1 to point i, made `lag + i` frames after
// the picture the bombs are tracked from. A step is blocked when it passes within `clearance` of
// a bomb's box where the bomb is then (or a frame before), or within `margin` of a button. A bomb
// just launched, whose motion is not known yet, could be anywhere a launch carries it in that
// time, so its box grows with the frames. -1 when the whole path is clear.
int firstBlockedStep(const std::vector<float>& xs, const std::vector<float>& ys, float lag,
                     const std::vector<Track>& bombs, float clearance, float lookAhead,
                     const std::vector<recording::Box>& buttons, float margin);

// How far the finger keeps from a button over the play area.
constexpr float kButtonMargin = 30;

// What the bot saw of its own game, for reports.
struct Tally {
    int strokes = 0;
    int combos = 0;  // combos paid
    int bombsCut = 0;
    int timeBonuses = 0;  // time bonuses cut
    int rainbows = 0;     // rainbow fruit cut
};

class Player {
public:
    Player(long seed, double skill);
    // The view after a frame; the touches to deliver before the next one.
    void frame(const recording::GameView& view, std::vector<Touch>& out);
    const Tally& tally() const { return tally_; }
    // True while the finger is on the glass.
    bool touching() const { return stroke_.active; }
    // Drops the stroke in progress without a touch (the caller cancelled it).
    void forgetStroke();

private:
    struct Stroke {
        bool active = false;
        std::vector<float> xs, ys;  // one point a frame; the first is the touch down
        std::size_t next = 0;
        int hold = 0;  // frames held still at the end to cash the combo
        float lastX = 0, lastY = 0;
    };
    std::vector<Track> tracks(std::size_t age) const;
    void predict(const Track& t, float frames, float& x, float& y) const;
    bool plan();
    bool pathClear(const std::vector<float>& xs, const std::vector<float>& ys, float lag,
                   const std::vector<Track>& bombs) const;
    bool resume(const recording::GameView& view, std::vector<Touch>& out);
    float gauss();
    void observe(const recording::GameView& view);

    Skill skill_;
    std::mt19937_64 rng_;
    std::deque<std::vector<recording::SeenObject>> history_;  // newest first
    // For each object of each picture: a bomb the player overlooks. Each bomb is noticed or not
    // once, when it first shows, and stays so through its flight.
    std::deque<std::vector<char>> overlooked_;
    Stroke stroke_;
    long frame_ = 0;
    long restUntil_ = 0;
    long pausedFor_ = 0;  // frames the game has stood frozen under its pause menu
    bool tapping_ = false;
    float tapX_ = 0, tapY_ = 0;
    std::vector<recording::Box> buttons_;
    Tally tally_;
    recording::GameView last_;
    bool hasLast_ = false;
};

}  // namespace bot
