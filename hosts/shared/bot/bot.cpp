#include "bot.h"

#include <algorithm>
#include <cmath>

#include "gameplay/LayerGamePlay.h"
#include "gameplay/SpriteFruit.h"
#include "state_dump.h"

namespace bot {
namespace {

constexpr float kWidth = 1280, kHeight = 720;
// Pictures kept: enough for the slowest reaction and two more to judge motion.
constexpr std::size_t kHistory = 40;
// Units a frame a launched object may travel, for one whose motion is not known yet.
constexpr float kLaunchSpeed = 16;
// Frames the frozen pause menu is looked at before the player presses on.
constexpr long kResumeAfter = 40;

float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

int worth(int type) {
    if (type == kFruitBomb) return 0;
    if (type == kFruitRainbow) return 5;  // a frenzy of fruit follows
    if (type == kFruitTimeBonus) return 4;
    return 1;
}

float pointBoxDistance(float x, float y, const recording::Box& b) {
    const float dx = std::max({b.left - x, 0.0f, x - b.right});
    const float dy = std::max({b.bottom - y, 0.0f, y - b.top});
    return std::sqrt(dx * dx + dy * dy);
}

float pointSegmentDistance(float px, float py, float x0, float y0, float x1, float y1) {
    const float dx = x1 - x0, dy = y1 - y0;
    const float len2 = dx * dx + dy * dy;
    float t = len2 > 0 ? ((px - x0) * dx + (py - y0) * dy) / len2 : 0;
    t = std::max(0.0f, std::min(1.0f, t));
    const float ex = x0 + t * dx - px, ey = y0 + t * dy - py;
    return std::sqrt(ex * ex + ey * ey);
}

// Clips the segment against the box, slab by slab; true when some part of it lies inside.
bool segmentCrossesBox(float x0, float y0, float x1, float y1, const recording::Box& b) {
    float t0 = 0, t1 = 1;
    const float d[2] = {x1 - x0, y1 - y0};
    const float p[2] = {x0, y0};
    const float lo[2] = {b.left, b.bottom}, hi[2] = {b.right, b.top};
    for (int a = 0; a < 2; ++a) {
        if (d[a] == 0) {
            if (p[a] < lo[a] || p[a] > hi[a]) return false;
            continue;
        }
        float ta = (lo[a] - p[a]) / d[a], tb = (hi[a] - p[a]) / d[a];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    return true;
}

recording::Box boxAt(const Track& t, float x, float y) {
    return recording::Box{x + t.left, y + t.bottom, x + t.right, y + t.top};
}

}  // namespace

void predict(const Track& t, float frames, float lookAhead, float& x, float& y) {
    const float n = frames * lookAhead;
    x = t.x + t.vx * n + 0.5f * t.ax * n * n;
    y = t.y + t.vy * n + 0.5f * t.ay * n * n;
}

float segmentBoxDistance(float x0, float y0, float x1, float y1, const recording::Box& box) {
    if (segmentCrossesBox(x0, y0, x1, y1, box)) return 0;
    float d = std::min(pointBoxDistance(x0, y0, box), pointBoxDistance(x1, y1, box));
    const float cx[2] = {box.left, box.right}, cy[2] = {box.bottom, box.top};
    for (float x : cx) {
        for (float y : cy)
            d = std::min(d, pointSegmentDistance(x, y, x0, y0, x1, y1));
    }
    return d;
}

int firstBlockedStep(const std::vector<float>& xs, const std::vector<float>& ys, float lag,
                     const std::vector<Track>& bombs, float clearance, float lookAhead,
                     const std::vector<recording::Box>& buttons, float margin) {
    const std::size_t n = std::min(xs.size(), ys.size());
    for (std::size_t i = 0; i < n; ++i) {
        const float x0 = xs[i > 0 ? i - 1 : 0], y0 = ys[i > 0 ? i - 1 : 0];
        const float x1 = xs[i], y1 = ys[i];
        for (const recording::Box& b : buttons) {
            if (segmentBoxDistance(x0, y0, x1, y1, b) < margin) return static_cast<int>(i);
        }
        const float at = lag + static_cast<float>(i);
        for (const Track& t : bombs) {
            for (float when : {at - 1, at}) {
                float bx = 0, by = 0;
                predict(t, std::max(0.0f, when), lookAhead, bx, by);
                const float unknown = t.moving ? 0 : kLaunchSpeed * std::max(0.0f, when);
                if (segmentBoxDistance(x0, y0, x1, y1, boxAt(t, bx, by)) < clearance + unknown)
                    return static_cast<int>(i);
            }
        }
    }
    return -1;
}

// Skill 0 is a player who has just picked the game up: slow to react, loose in aim, one or two
// fruit a stroke with short moves between them, and a bomb overlooked now and then, passed
// narrowly when seen. Skill 1 reacts within a few frames, aims within a few units, strings many
// fruit into long strokes, cashes every combo and never overlooks a bomb.
Skill Skill::of(double s) {
    s = std::max(0.0, std::min(1.0, s));
    const float f = static_cast<float>(s);
    Skill k;
    k.reactionFrames = static_cast<int>(std::lround(lerp(24, 8, f)));
    k.aimError = lerp(34, 5, f);
    k.lookAhead = lerp(0.6f, 1.0f, f);
    k.maxTargets = static_cast<int>(std::lround(lerp(1.6f, 8, f)));
    k.speed = lerp(36, 95, f);
    k.restFrames = static_cast<int>(std::lround(lerp(32, 4, f)));
    k.cashChance = lerp(0.15f, 1.0f, f);
    k.reach = lerp(220, 480, f);
    k.leadIn = lerp(25, 45, f);
    k.followThrough = lerp(20, 40, f);
    k.bombClearance = lerp(12, 45, f);
    k.noticeChance = lerp(0.85f, 1.0f, f);
    k.abortChance = lerp(0.3f, 1.0f, f);
    return k;
}

Player::Player(long seed, double skill)
    : skill_(Skill::of(skill)), rng_(static_cast<uint64_t>(seed) * 0x9E3779B97F4A7C15ull + 17) {}

float Player::gauss() {
    return std::normal_distribution<float>(0.0f, 1.0f)(rng_);
}

void Player::forgetStroke() {
    stroke_ = Stroke{};
}

// Objects of the picture `age` frames old, with their motion judged from the two before it.
std::vector<Track> Player::tracks(std::size_t age) const {
    std::vector<Track> out;
    if (history_.empty()) return out;
    age = std::min(age, history_.size() - 1);
    const auto nearest = [&](std::size_t a, int type, float ox, float oy, float& x, float& y) {
        if (a >= history_.size()) return false;
        float best = 80 * 80;
        bool found = false;
        for (const recording::SeenObject& p : history_[a]) {
            if (p.type != type) continue;
            const float d = (p.x - ox) * (p.x - ox) + (p.y - oy) * (p.y - oy);
            if (d < best) {
                best = d;
                x = p.x;
                y = p.y;
                found = true;
            }
        }
        return found;
    };
    for (std::size_t k = 0; k < history_[age].size(); ++k) {
        const recording::SeenObject& o = history_[age][k];
        Track t{o.type,
                o.x,
                o.y,
                0,
                0,
                0,
                0,
                o.left,
                o.bottom,
                o.right,
                o.top,
                false,
                overlooked_[age][k] != 0};
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (nearest(age + 1, o.type, o.x, o.y, x1, y1)) {
            t.moving = true;
            t.vx = o.x - x1;
            t.vy = o.y - y1;
            if (nearest(age + 2, o.type, x1, y1, x2, y2)) {
                t.ax = o.x - 2 * x1 + x2;
                t.ay = o.y - 2 * y1 + y2;
            }
        }
        out.push_back(t);
    }
    return out;
}

void Player::predict(const Track& t, float frames, float& x, float& y) const {
    bot::predict(t, frames, skill_.lookAhead, x, y);
}

bool Player::pathClear(const std::vector<float>& xs, const std::vector<float>& ys, float lag,
                       const std::vector<Track>& bombs) const {
    return firstBlockedStep(xs, ys, lag, bombs, skill_.bombClearance, skill_.lookAhead, buttons_,
                            kButtonMargin) < 0;
}

namespace {

// The finger's path, a point a frame at `speed`, from (x0, y0) to (x1, y1), without the start.
void walk(std::vector<float>& xs, std::vector<float>& ys, float x1, float y1, float speed) {
    const float x0 = xs.back(), y0 = ys.back();
    const float d = std::hypot(x1 - x0, y1 - y0);
    const int steps = std::max(1, static_cast<int>(std::ceil(d / speed)));
    for (int k = 1; k <= steps; ++k) {
        const float f = static_cast<float>(k) / static_cast<float>(steps);
        xs.push_back(lerp(x0, x1, f));
        ys.push_back(lerp(y0, y1, f));
    }
}

float clampX(float x) {
    return std::max(1.0f, std::min(kWidth - 1, x));
}
float clampY(float y) {
    return std::max(1.0f, std::min(kHeight - 1, y));
}

}  // namespace

// Strings a stroke through the objects it expects where they will be when the finger gets there,
// around the bombs it noticed and away from the pause button. False when nothing is worth a
// stroke or no clear way leads to it.
bool Player::plan() {
    const std::vector<Track> seen = tracks(static_cast<std::size_t>(skill_.reactionFrames));
    // The picture is this many frames old when the touch lands.
    const float lag = static_cast<float>(std::min<std::size_t>(
                          static_cast<std::size_t>(skill_.reactionFrames), history_.size() - 1)) +
                      1;
    std::vector<Track> bombs, targets;
    for (const Track& t : seen) {
        if (t.type != kFruitBomb) {
            targets.push_back(t);
        } else if (!t.overlooked) {
            bombs.push_back(t);
        }
    }
    if (targets.empty()) return false;

    // Each aimed point is reached `steps` frames after the touch lands; the stroke is checked
    // step by step as it grows.
    std::vector<bool> taken(targets.size(), false);
    std::vector<float> px, py;  // the aimed points
    std::vector<float> xs, ys;  // the path through them, without the lead-in
    for (int n = 0; n < skill_.maxTargets; ++n) {
        int best = -1;
        float bestScore = 0, bx = 0, by = 0;
        for (std::size_t i = 0; i < targets.size(); ++i) {
            if (taken[i]) continue;
            float x = 0, y = 0;
            const float at = static_cast<float>(xs.empty() ? 0 : xs.size() - 1);
            float t = at;
            // Two rounds: where it is when the finger arrives, which depends on where it is.
            for (int round = 0; round < 2; ++round) {
                predict(targets[i], lag + t, x, y);
                const float d = px.empty() ? 0 : std::hypot(x - px.back(), y - py.back());
                t = at + std::ceil(d / skill_.speed);
            }
            if (x < 40 || x > kWidth - 40 || y < 50 || y > kHeight - 30) continue;
            const float d = px.empty() ? 0 : std::hypot(x - px.back(), y - py.back());
            if (!px.empty() && d > skill_.reach) continue;
            std::vector<float> tx = xs, ty = ys;
            if (tx.empty()) {
                tx.push_back(x);
                ty.push_back(y);
            } else {
                walk(tx, ty, x, y, skill_.speed);
            }
            if (!pathClear(tx, ty, lag, bombs)) continue;
            // The first object is the most valuable one; then the nearest.
            const float score =
                static_cast<float>(worth(targets[i].type)) * 1000 - d - (px.empty() ? y * 0.2f : 0);
            if (best < 0 || score > bestScore) {
                best = static_cast<int>(i);
                bestScore = score;
                bx = x;
                by = y;
            }
        }
        if (best < 0) break;
        taken[static_cast<std::size_t>(best)] = true;
        const float ax = clampX(bx + gauss() * skill_.aimError);
        const float ay = clampY(by + gauss() * skill_.aimError);
        std::vector<float> tx = xs, ty = ys;
        if (tx.empty()) {
            tx.push_back(ax);
            ty.push_back(ay);
        } else {
            walk(tx, ty, ax, ay, skill_.speed);
        }
        // The aim's error may carry the finger where the object's own point was clear.
        if (!pathClear(tx, ty, lag, bombs)) break;
        xs = tx;
        ys = ty;
        px.push_back(ax);
        py.push_back(ay);
    }
    if (px.empty()) return false;

    // The run-up: the finger lands a little before the first object, coming from the side away
    // from the second (or from below for a single one), or from the other side, or on the object
    // itself when both run-ups are blocked. The lead-in takes a frame, so the rest moves a frame.
    const float ux0 = px.size() > 1 ? px[1] - px[0] : 0.3f,
                uy0 = px.size() > 1 ? py[1] - py[0] : 1.0f;
    const float ulen = std::max(1e-3f, std::hypot(ux0, uy0));
    const float ux = ux0 / ulen, uy = uy0 / ulen;
    std::vector<float> bestX, bestY;
    bool found = false;
    for (float side : {-1.0f, 1.0f}) {
        std::vector<float> cx{clampX(px[0] + side * ux * skill_.leadIn)},
            cy{clampY(py[0] + side * uy * skill_.leadIn)};
        cx.insert(cx.end(), xs.begin(), xs.end());
        cy.insert(cy.end(), ys.begin(), ys.end());
        if (pathClear(cx, cy, lag - 1, bombs)) {
            bestX = cx;
            bestY = cy;
            found = true;
            break;
        }
    }
    if (!found) {
        bestX = xs;
        bestY = ys;
        if (!pathClear(bestX, bestY, lag, bombs)) return false;
    }
    const float shift = bestX.size() > xs.size() ? 1 : 0;

    Stroke s;
    s.active = true;
    s.xs = bestX;
    s.ys = bestY;
    const bool cash =
        px.size() >= 3 && std::uniform_real_distribution<float>(0, 1)(rng_) < skill_.cashChance;
    if (cash) {
        s.hold = 2;
    } else {
        // A short follow-through past the last object, where it is clear.
        const std::size_t n = s.xs.size();
        const float dx = n > 1 ? s.xs[n - 1] - s.xs[n - 2] : ux,
                    dy = n > 1 ? s.ys[n - 1] - s.ys[n - 2] : uy;
        const float len = std::max(1e-3f, std::hypot(dx, dy));
        std::vector<float> fx = s.xs, fy = s.ys;
        fx.push_back(clampX(s.xs[n - 1] + dx / len * skill_.followThrough));
        fy.push_back(clampY(s.ys[n - 1] + dy / len * skill_.followThrough));
        if (pathClear(fx, fy, lag - shift, bombs)) {
            s.xs = fx;
            s.ys = fy;
        }
    }
    stroke_ = s;
    ++tally_.strokes;
    return true;
}

// The pause menu froze the game: after a look at it, a tap on the pause button goes on.
bool Player::resume(const recording::GameView& view, std::vector<Touch>& out) {
    if (tapping_) {
        out.push_back(Touch{Touch::Phase::Up, tapX_, tapY_});
        tapping_ = false;
        return true;
    }
    const bool frozen = view.inLevel && view.paused && view.pauseMenu &&
                        view.gameState == kGamePlaying && !view.buttons.empty();
    pausedFor_ = frozen ? pausedFor_ + 1 : 0;
    if (!frozen || pausedFor_ < kResumeAfter) return false;
    const recording::Box& b = view.buttons.front();
    tapX_ = (b.left + b.right) / 2;
    tapY_ = (b.bottom + b.top) / 2;
    out.push_back(Touch{Touch::Phase::Down, tapX_, tapY_});
    tapping_ = true;
    pausedFor_ = 0;
    return true;
}

void Player::observe(const recording::GameView& view) {
    if (hasLast_ && last_.inLevel && view.inLevel && last_.level == view.level) {
        if (last_.pendingCombo > 2 && view.pendingCombo == 0 &&
            view.score - last_.score >= last_.pendingCombo)
            ++tally_.combos;
        if (last_.gameState == kGamePlaying && view.gameState == kGameOver && view.timeLeft > 0) {
            ++tally_.bombsCut;
        }
        if (view.timeLeft > last_.timeLeft) ++tally_.timeBonuses;
        const auto count = [](const recording::GameView& v, int type) {
            int n = 0;
            for (const recording::SeenObject& o : v.fruits) {
                if (o.type == type && o.y > 0) ++n;
            }
            return n;
        };
        if (view.score > last_.score && count(view, kFruitRainbow) < count(last_, kFruitRainbow))
            ++tally_.rainbows;
    }
    last_ = view;
    hasLast_ = true;
}

void Player::frame(const recording::GameView& view, std::vector<Touch>& out) {
    ++frame_;
    observe(view);
    if (view.inLevel) buttons_ = view.buttons;
    if (!stroke_.active && resume(view, out)) return;
    const bool playing =
        view.inLevel && !view.paused && !view.pauseMenu && view.gameState == kGamePlaying;
    if (!playing) {
        history_.clear();
        overlooked_.clear();
        if (stroke_.active) {
            out.push_back(Touch{Touch::Phase::Up, stroke_.lastX, stroke_.lastY});
            stroke_ = Stroke{};
        }
        return;
    }
    std::vector<char> overlooked(view.fruits.size(), 0);
    for (std::size_t i = 0; i < view.fruits.size(); ++i) {
        const recording::SeenObject& o = view.fruits[i];
        if (o.type != kFruitBomb) continue;
        // The same bomb a frame ago is the nearest one within a frame's flight.
        int same = -1;
        float best = 60 * 60;
        if (!history_.empty()) {
            for (std::size_t j = 0; j < history_[0].size(); ++j) {
                const recording::SeenObject& p = history_[0][j];
                const float d = (p.x - o.x) * (p.x - o.x) + (p.y - o.y) * (p.y - o.y);
                if (p.type == kFruitBomb && d < best) {
                    best = d;
                    same = static_cast<int>(j);
                }
            }
        }
        overlooked[i] =
            same >= 0 ? overlooked_[0][static_cast<std::size_t>(same)]
                      : std::uniform_real_distribution<float>(0, 1)(rng_) >= skill_.noticeChance;
    }
    history_.push_front(view.fruits);
    overlooked_.push_front(std::move(overlooked));
    if (history_.size() > kHistory) {
        history_.pop_back();
        overlooked_.pop_back();
    }

    if (!stroke_.active) {
        if (frame_ < restUntil_ || !plan()) return;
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
            if (!pathClear({s.lastX, x}, {s.lastY, y}, static_cast<float>(skill_.reactionFrames),
                           bombs)) {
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
    restUntil_ = frame_ + skill_.restFrames + jitter;
}

}  // namespace bot
