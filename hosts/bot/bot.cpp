/*
 * Plays a level by answering each view with at most one touch. While the level runs, frame stores
 * the picture, and when no stroke is active and the rest is over, plan builds one from a picture
 * as old as the reaction time. Later frames replay its points, hold if a combo is to be cashed,
 * lift, and rest. observe compares consecutive views to keep the tally. Random choices draw from
 * rng_, so the order of the draws is part of what a seed reproduces.
 */
#include "bot.h"

#include <algorithm>
#include <cmath>

#include "LayerGamePlay.h"
#include "SpriteFruit.h"

namespace bot {
namespace {

constexpr float kWidth = 1280, kHeight = 720;
// Half the side of the box a fruit or a bomb is cut through, roughly, in design units.
constexpr float kObjectRadius = 42;
// Pictures kept: enough for the slowest reaction and two more to judge motion.
constexpr std::size_t kHistory = 40;

float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

float segmentDistance(float px, float py, float x0, float y0, float x1, float y1) {
    const float dx = x1 - x0, dy = y1 - y0;
    const float len2 = dx * dx + dy * dy;
    // The projection is clamped to the segment: for (0,0) to (10,0) the point (5,3) gives 3, and
    // (13,4) gives 5, measured from the end. A segment of no length is treated as a point, which
    // plan relies on for its first target.
    float t = len2 > 0 ? ((px - x0) * dx + (py - y0) * dy) / len2 : 0;
    t = std::max(0.0f, std::min(1.0f, t));
    const float ex = x0 + t * dx - px, ey = y0 + t * dy - py;
    return std::sqrt(ex * ex + ey * ey);
}

int worth(int type) {
    if (type == kFruitBomb) return 0;
    if (type == kFruitRainbow) return 5;  // a frenzy of fruit follows
    if (type == kFruitTimeBonus) return 4;
    return 1;
}

}  // namespace

Skill Skill::of(double s) {
    // Skill outside 0..1 is clamped. A skill of 0.5 gives 17 reaction frames, 5 targets and a
    // speed of 67.5.
    s = std::max(0.0, std::min(1.0, s));
    const float f = static_cast<float>(s);
    Skill k;
    k.reactionFrames = static_cast<int>(std::lround(lerp(26, 8, f)));
    k.aimError = lerp(44, 5, f);
    k.lookAhead = lerp(0.55f, 1.0f, f);
    k.maxTargets = static_cast<int>(std::lround(lerp(2, 8, f)));
    k.speed = lerp(40, 95, f);
    k.restFrames = static_cast<int>(std::lround(lerp(30, 4, f)));
    k.cashChance = lerp(0.15f, 1.0f, f);
    k.bombClearance = lerp(kObjectRadius + 10, kObjectRadius + 70, f);
    k.abortChance = lerp(0.1f, 1.0f, f);
    return k;
}

Player::Player(long seed, double skill)
    : skill_(Skill::of(skill)), rng_(static_cast<uint64_t>(seed) * 0x9E3779B97F4A7C15ull + 17) {}

float Player::gauss() {
    // A new distribution each time keeps no spare value between calls, so the random state lies in
    // rng_ alone.
    return std::normal_distribution<float>(0.0f, 1.0f)(rng_);
}

void Player::forgetStroke() {
    stroke_ = Stroke{};
}

// Objects of the picture `age` frames old, with their motion judged from the two before it.
std::vector<Player::Track> Player::tracks(std::size_t age) const {
    std::vector<Track> out;
    if (history_.empty()) return out;
    // With fewer pictures than asked for, the oldest is used; it has none before it, so its
    // objects get zero motion.
    age = std::min(age, history_.size() - 1);
    const auto nearest = [&](std::size_t a, const sim::SeenObject& o, float& x, float& y) {
        if (a >= history_.size()) return false;
        // Objects are matched without an identity: same type, nearest, and less than 80 units
        // away. Distances stay squared to spare the root.
        float best = 80 * 80;
        bool found = false;
        for (const sim::SeenObject& p : history_[a]) {
            if (p.type != o.type) continue;
            const float d = (p.x - o.x) * (p.x - o.x) + (p.y - o.y) * (p.y - o.y);
            if (d < best) {
                best = d;
                x = p.x;
                y = p.y;
                found = true;
            }
        }
        return found;
    };
    for (const sim::SeenObject& o : history_[age]) {
        Track t{o.type, o.x, o.y, 0, 0, 0, 0};
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (nearest(age + 1, o, x1, y1)) {
            t.vx = o.x - x1;
            t.vy = o.y - y1;
            if (nearest(age + 2, sim::SeenObject{o.type, x1, y1}, x2, y2)) {
                // The second difference: x of 100, 110, 118 gives vx = 8 and ax = -2.
                t.ax = o.x - 2 * x1 + x2;
                t.ay = o.y - 2 * y1 + y2;
            }
        }
        out.push_back(t);
    }
    return out;
}

void Player::predict(const Track& t, float frames, float& x, float& y) const {
    // With x = 118, vx = 8, ax = -2, 10 frames and a lookAhead of 0.55, n is 5.5 and x becomes
    // 131.75.
    const float n = frames * skill_.lookAhead;
    x = t.x + t.vx * n + 0.5f * t.ax * n * n;
    y = t.y + t.vy * n + 0.5f * t.ay * n * n;
}

bool Player::bombNear(const std::vector<Track>& bombs, float x0, float y0, float x1, float y1,
                      float frames) const {
    for (const Track& b : bombs) {
        float bx = 0, by = 0;
        predict(b, frames, bx, by);
        if (segmentDistance(bx, by, x0, y0, x1, y1) < skill_.bombClearance) return true;
    }
    return false;
}

// Strings a stroke through the objects it expects where they will be when the finger gets there,
// avoiding the bombs it knows of. False when nothing is worth a stroke.
bool Player::plan(long now) {
    // frame has just pushed the current picture, so history_ is not empty and the size() - 1 below
    // cannot wrap.
    const std::vector<Track> seen = tracks(static_cast<std::size_t>(skill_.reactionFrames));
    // The picture is this many frames old when the touch lands.
    const float lag = static_cast<float>(std::min<std::size_t>(
                          static_cast<std::size_t>(skill_.reactionFrames), history_.size() - 1)) +
                      1;
    std::vector<Track> bombs, targets;
    for (const Track& t : seen)
        (t.type == kFruitBomb ? bombs : targets).push_back(t);
    if (targets.empty()) return false;

    std::vector<bool> taken(targets.size(), false);
    std::vector<float> px, py;  // the aimed points
    float at = 0;               // frames after the touch lands
    float cx = 0, cy = 0;
    for (int n = 0; n < skill_.maxTargets; ++n) {
        int best = -1;
        float bestScore = 0, bx = 0, by = 0, bt = 0;
        for (std::size_t i = 0; i < targets.size(); ++i) {
            if (taken[i]) continue;
            float x = 0, y = 0, t = at;
            // Two rounds: where it is when the finger arrives, which depends on where it is.
            for (int round = 0; round < 2; ++round) {
                // At speed 67.5 a target first judged 135 units away needs 2 frames, so the second
                // round predicts it 2 frames further on.
                predict(targets[i], lag + t, x, y);
                const float d = px.empty() ? 0 : std::hypot(x - cx, y - cy);
                t = at + d / skill_.speed;
            }
            if (x < 40 || x > kWidth - 40 || y < 50 || y > kHeight - 30) continue;
            const float d = px.empty() ? 0 : std::hypot(x - cx, y - cy);
            if (!px.empty() && d > 480) continue;
            // The first target needs only its own point clear of bombs; later ones need the whole
            // swipe from the last aimed point clear.
            if (px.empty() ? bombNear(bombs, x, y, x, y, lag + t)
                           : bombNear(bombs, cx, cy, x, y, lag + t))
                continue;
            // The first object is the most valuable one; then the nearest.
            const float score =
                static_cast<float>(worth(targets[i].type)) * 1000 - d - (px.empty() ? y * 0.2f : 0);
            // Worth counts 1000 a step and a swipe is at most 480, so on later picks too a rainbow
            // 480 away (4520) beats plain fruit 10 away (990).
            if (best < 0 || score > bestScore) {
                best = static_cast<int>(i);
                bestScore = score;
                bx = x;
                by = y;
                bt = t;
            }
        }
        if (best < 0) break;
        taken[static_cast<std::size_t>(best)] = true;
        // The next swipe is measured from this point, error included, because that is where the
        // finger goes.
        cx = bx + gauss() * skill_.aimError;
        cy = by + gauss() * skill_.aimError;
        px.push_back(cx);
        py.push_back(cy);
        at = bt;
    }
    if (px.empty()) return false;

    // The finger's path, a point a frame at its speed through the aimed points.
    Stroke s;
    s.active = true;
    s.xs.push_back(px[0]);
    s.ys.push_back(py[0]);
    for (std::size_t i = 1; i < px.size(); ++i) {
        const float d = std::hypot(px[i] - px[i - 1], py[i] - py[i - 1]);
        // Rounding up keeps a step within the speed: 150 units at 67.5 take 3 steps of 50. The
        // minimum of one still adds a point when two aims coincide.
        const int steps = std::max(1, static_cast<int>(std::ceil(d / skill_.speed)));
        for (int k = 1; k <= steps; ++k) {
            const float f = static_cast<float>(k) / static_cast<float>(steps);
            s.xs.push_back(lerp(px[i - 1], px[i], f));
            s.ys.push_back(lerp(py[i - 1], py[i], f));
        }
    }
    // The chance is drawn only for three or more points, so shorter strokes leave the generator
    // where it was.
    const bool cash =
        px.size() >= 3 && std::uniform_real_distribution<float>(0, 1)(rng_) < skill_.cashChance;
    if (cash) {
        s.hold = 2;
    } else {
        // A short follow-through past the last object.
        const std::size_t n = s.xs.size();
        // A stroke of one point has no direction and runs 30 units to the right; the floor of 1 on
        // len avoids dividing by zero.
        float dx = n > 1 ? s.xs[n - 1] - s.xs[n - 2] : 1,
              dy = n > 1 ? s.ys[n - 1] - s.ys[n - 2] : 0;
        const float len = std::max(1.0f, std::hypot(dx, dy));
        s.xs.push_back(s.xs[n - 1] + dx / len * 30);
        s.ys.push_back(s.ys[n - 1] + dy / len * 30);
    }
    // Aim error and follow-through can leave the screen, so points are pulled back inside it.
    for (std::size_t i = 0; i < s.xs.size(); ++i) {
        s.xs[i] = std::max(1.0f, std::min(kWidth - 1, s.xs[i]));
        s.ys[i] = std::max(1.0f, std::min(kHeight - 1, s.ys[i]));
    }
    stroke_ = s;
    ++tally_.strokes;
    (void)now;
    return true;
}

void Player::observe(const sim::GameView& view) {
    if (hasLast_ && last_.inLevel && view.inLevel && last_.level == view.level) {
        // A combo of 4 counts as paid when pendingCombo falls from 4 to 0 and the score rises by
        // at least 4 between the two views.
        if (last_.pendingCombo > 2 && view.pendingCombo == 0 &&
            view.score - last_.score >= last_.pendingCombo)
            ++tally_.combos;
        if (last_.gameState == kGamePlaying && view.gameState == kGameOver && view.timeLeft > 0)
            ++tally_.bombsCut;
        if (view.timeLeft > last_.timeLeft) ++tally_.timeBonuses;
        const auto count = [](const sim::GameView& v, int type) {
            int n = 0;
            for (const sim::SeenObject& o : v.fruits) {
                if (o.type == type && o.y > 0) ++n;
            }
            return n;
        };
        // The score must rise too, so a rainbow fruit that falls away in a frame without points is
        // not counted.
        if (view.score > last_.score && count(view, kFruitRainbow) < count(last_, kFruitRainbow))
            ++tally_.rainbows;
    }
    last_ = view;
    hasLast_ = true;
}

void Player::frame(const sim::GameView& view, std::vector<Touch>& out) {
    ++frame_;
    observe(view);
    const bool playing =
        view.inLevel && !view.paused && !view.pauseMenu && view.gameState == kGamePlaying;
    if (!playing) {
        // Motion must not be judged across a pause, so the pictures start over.
        history_.clear();
        if (stroke_.active) {
            out.push_back(Touch{Touch::Phase::Up, stroke_.lastX, stroke_.lastY});
            stroke_ = Stroke{};
        }
        return;
    }
    history_.push_front(view.fruits);
    if (history_.size() > kHistory) history_.pop_back();

    if (!stroke_.active) {
        // A failed plan sets no rest and is tried again next frame. A good one sends its touch
        // down in this same call, so an active stroke always has a last point to lift from.
        if (frame_ < restUntil_ || !plan(frame_)) return;
    }
    Stroke& s = stroke_;
    if (s.next < s.xs.size()) {
        const float x = s.xs[s.next], y = s.ys[s.next];
        // A bomb seen drifting into the next step makes a careful player lift.
        if (s.next > 0 && std::uniform_real_distribution<float>(0, 1)(rng_) < skill_.abortChance) {
            std::vector<Track> bombs;
            for (const Track& t : tracks(static_cast<std::size_t>(skill_.reactionFrames))) {
                if (t.type == kFruitBomb) bombs.push_back(t);
            }
            // Only the step about to be made is tested, and the chance is drawn anew at each step.
            if (bombNear(bombs, s.lastX, s.lastY, x, y,
                         static_cast<float>(skill_.reactionFrames) + 1)) {
                out.push_back(Touch{Touch::Phase::Up, s.lastX, s.lastY});
                stroke_ = Stroke{};
                restUntil_ = frame_ + skill_.restFrames;
                return;
            }
        }
        out.push_back(Touch{s.next == 0 ? Touch::Phase::Down : Touch::Phase::Move, x, y});
        s.lastX = x;
        s.lastY = y;
        ++s.next;
        return;
    }
    if (s.hold > 0) {
        // Held still: the game pays the combo on a move that goes nowhere.
        out.push_back(Touch{Touch::Phase::Move, s.lastX, s.lastY});
        --s.hold;
        return;
    }
    out.push_back(Touch{Touch::Phase::Up, s.lastX, s.lastY});
    stroke_ = Stroke{};
    const int jitter = std::uniform_int_distribution<int>(0, 4)(rng_);
    // The rest varies by up to 4 frames: at skill 0.5 it is 17 to 21.
    restUntil_ = frame_ + skill_.restFrames + jitter;
}

}  // namespace bot
