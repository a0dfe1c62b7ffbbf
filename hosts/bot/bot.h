// The auto-player: reads the game as the state dumps show it (the screen, the level's numbers, the
// launched objects with their types and positions) and answers with touches, as a finger would.
// Its skill (0..1) sets how late it sees things, how well it aims, how far ahead it judges the
// flight of fruit and bombs, how long its strokes are and how often it pauses to cash a combo.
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
    float bombClearance;  // how close to a bomb's centre the finger dares to pass
    float abortChance;    // the chance to lift when a bomb drifts into the stroke
    static Skill of(double skill);
};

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
    void frame(const sim::GameView& view, std::vector<Touch>& out);
    const Tally& tally() const { return tally_; }
    // True while the finger is on the glass.
    bool touching() const { return stroke_.active; }
    // Drops the stroke in progress without a touch (the caller cancelled it).
    void forgetStroke();

private:
    struct Track {
        int type;
        float x, y, vx, vy, ax, ay;
    };
    struct Stroke {
        bool active = false;
        std::vector<float> xs, ys;  // one point a frame; the first is the touch down
        std::size_t next = 0;
        int hold = 0;  // frames held still at the end to cash the combo
        float lastX = 0, lastY = 0;
    };
    std::vector<Track> tracks(std::size_t age) const;
    void predict(const Track& t, float frames, float& x, float& y) const;
    bool plan(long now);
    bool bombNear(const std::vector<Track>& bombs, float x0, float y0, float x1, float y1,
                  float frames) const;
    float gauss();
    void observe(const sim::GameView& view);

    Skill skill_;
    std::mt19937_64 rng_;
    std::deque<std::vector<sim::SeenObject>> history_;  // newest first
    Stroke stroke_;
    long frame_ = 0;
    long restUntil_ = 0;
    Tally tally_;
    sim::GameView last_;
    bool hasLast_ = false;
};

}  // namespace bot
