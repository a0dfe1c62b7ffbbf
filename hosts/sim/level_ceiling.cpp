#include "level_ceiling.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "GameApplication.h"
#include "bot.h"
#include "bot_runs.h"
#include "data/LevelTable.h"
#include "engine/director.h"
#include "engine/particle_system.h"
#include "engine/retained.h"
#include "engine_headless/headless.h"
#include "gameplay/LayerGamePlay.h"
#include "gameplay/RunningLevel.h"
#include "gameplay/SpriteFruit.h"
#include "state_dump.h"

namespace sim {
namespace {

constexpr float kWidth = 1280, kHeight = 720;
// Launches this close (in frames) make one run that a stroke can string together: the objects of
// one formation, which come in one frame, or a frenzy's ticks, which come every 12 frames.
constexpr long kRunGap = 30;

// Some of the object's box lies on the screen and it is drawn.
bool showing(const SpriteFruit& f) {
    if (!f.isVisible()) return false;
    const engine::Vec2 p = f.getPosition();
    const engine::Size s = f.getContentSize();
    const float left = p.x - s.width / 2, bottom = p.y - s.height / 2;
    const float right = left + s.width * f.getScale(), top = bottom + s.height * f.getScale();
    return right > 0 && left < kWidth && top > 0 && bottom < kHeight;
}

// A fresh game of the level on this process's headless platform.
struct LevelRun {
    engine::headless::Platform platform{1280, 720};
    GameApplication app;
    bool started = false;
    LevelRun(int level, long seed) {
        engine::ParticleSystem::restartRandomSequence();
        GameApplication::setFixedSeed(seed);
        GameApplication::setStartLevel(level, 0);
        started = platform.loop().launch(app);
    }
};

bool ended(const recording::GameView& view) {
    return view.scene == "LayerLevelWin" || view.scene == "LayerLevelFailed" ||
           (view.inLevel && view.gameState == kGameOver && view.timeLeft > 0);
}

// A hold on an object the running level's view shows: it only keeps the object alive.
engine::Retained<SpriteFruit> held(const SpriteFruit* fruit) {
    return const_cast<SpriteFruit*>(fruit);
}
}  // namespace

int ceilingOf(const std::vector<LaunchGroup>& groups) {
    int total = 0;
    for (const LaunchGroup& g : groups)
        total += g.objects + (g.objects >= 3 ? g.objects : 0);
    return total;
}

Launches launchesOf(int level, long seed) {
    Launches result;
    if (level < 1 || level > kLevelCount) return result;
    LevelRun run(level, seed);
    if (!run.started) return result;
    // Each object is held while it is tracked, so that no object launched later can take its
    // address and be taken for it.
    struct Seen {
        long frame;
        int type;
        bool shown;
        engine::Retained<SpriteFruit> held;
    };
    std::map<const SpriteFruit*, Seen> live;
    std::map<long, int> fruitByFrame;  // objects by the first frame of their run of launches
    long runStart = -1, lastLaunch = -1000;
    const auto finish = [&](const Seen& s) {
        if (s.shown && s.type != kFruitBomb) ++fruitByFrame[s.frame];
    };
    // The finger: on the glass or not, where it is, the launch it is cutting, its cuts so far.
    bool touching = false, cashing = false;
    float fx = 0, fy = 0;
    long group = -1;
    int cuts = 0;
    const auto clearOfBombs = [](const recording::GameView& view, float x0, float y0, float x1,
                                 float y1) {
        for (const recording::SeenObject& o : view.fruits) {
            if (o.type != kFruitBomb) continue;
            const bot::Track t{o.type, o.x,      o.y,     0,     0,    0,    0,
                               o.left, o.bottom, o.right, o.top, true, false};
            float bx = 0, by = 0;
            bot::predict(t, 0, 1, bx, by);
            const recording::Box box{bx + o.left, by + o.bottom, bx + o.right, by + o.top};
            if (bot::segmentBoxDistance(x0, y0, x1, y1, box) < 20) return false;
        }
        for (const recording::Box& b : view.buttons) {
            if (bot::segmentBoxDistance(x0, y0, x1, y1, b) < bot::kButtonMargin) return false;
        }
        return true;
    };
    const long cap = (kLevelSeconds[level - 1] + 120) * 60L;
    for (long k = 0; k < cap; ++k) {
        const recording::GameView view = recording::viewGame();
        if (ended(view)) {
            result.bombed = view.inLevel;
            break;
        }
        if (view.inLevel) result.score = view.score;
        LayerGamePlay* game = recording::runningGameplay();
        if (!game) {
            run.platform.step(1);
            continue;
        }
        const RunningLevel running = game->view();
        std::map<const SpriteFruit*, Seen> now;
        for (const SpriteFruit* f : running.fruits) {
            const auto it = live.find(f);
            const bool known = it != live.end();
            if (!known && f->getFruitType() != kFruitBomb) {
                // A launch soon after the one before joins its run.
                if (k - lastLaunch > kRunGap) runStart = k;
                lastLaunch = k;
            }
            Seen s = known ? it->second : Seen{runStart, f->getFruitType(), false, held(f)};
            s.type = f->getFruitType();
            s.shown = s.shown || showing(*f);
            now[f] = s;
        }
        for (const auto& [object, seen] : live) {
            if (!now.count(object)) finish(seen);
        }
        live = std::move(now);

        const bool play = view.gameState == kGamePlaying && !view.paused && !view.pauseMenu;
        // The next object to cut: one of the launch being cut, or for a new stroke the launch
        // with the most objects in reach.
        const SpriteFruit* next = nullptr;
        if (play && !cashing) {
            std::map<long, int> inReach;
            for (const SpriteFruit* f : running.fruits) {
                const engine::Vec2 p = f->getPosition();
                if (f->getFruitType() == kFruitBomb || !f->isVisible() || p.x < 40 ||
                    p.x > kWidth - 40 || p.y < 40 || p.y > kHeight - 40)
                    continue;
                const long g = live[f].frame;
                if (touching && g != group) continue;
                if (!clearOfBombs(view, touching ? fx : p.x, touching ? fy : p.y, p.x, p.y))
                    continue;
                ++inReach[g];
                if (touching && !next) next = f;
            }
            if (!touching) {
                int most = 0;
                for (const auto& [g, n] : inReach) {
                    if (n > most) {
                        most = n;
                        group = g;
                    }
                }
                for (const SpriteFruit* f : running.fruits) {
                    if (most > 0 && !next && live[f].frame == group &&
                        f->getFruitType() != kFruitBomb) {
                        const engine::Vec2 p = f->getPosition();
                        if (f->isVisible() && p.x >= 40 && p.x <= kWidth - 40 && p.y >= 40 &&
                            p.y <= kHeight - 40 && clearOfBombs(view, p.x, p.y, p.x, p.y))
                            next = f;
                    }
                }
            }
        }
        if (next) {
            const engine::Vec2 p = next->getPosition();
            if (touching) {
                run.platform.touchMove(p.x, p.y);
            } else {
                run.platform.touchDown(p.x, p.y);
                cuts = 0;
            }
            touching = true;
            fx = p.x;
            fy = p.y;
            ++cuts;
        } else if (touching && !cashing && play && cuts >= 3) {
            // Held still, the finger cashes the combo; it lifts on the next frame.
            run.platform.touchMove(fx, fy);
            cashing = true;
        } else if (touching) {
            run.platform.touchUp(fx, fy);
            touching = cashing = false;
            group = -1;
        }
        run.platform.step(1);
    }
    for (const auto& [object, seen] : live)
        finish(seen);
    for (const auto& [frame, n] : fruitByFrame)
        result.groups.push_back(LaunchGroup{frame, n});
    std::sort(result.groups.begin(), result.groups.end(),
              [](const LaunchGroup& a, const LaunchGroup& b) { return a.frame < b.frame; });
    return result;
}

SweepResult sweepLevel(int level, long seed) {
    SweepResult result;
    if (level < 1 || level > kLevelCount) return result;
    LevelRun run(level, seed);
    if (!run.started) return result;
    // A zigzag over the play area, clear of the pause button in the lower left corner: the finger
    // crosses the screen along a row, stops for a frame at its end (which cashes any combo),
    // drops or climbs to the next row and crosses back, up and down the screen, never lifting.
    const float rows[] = {170, 300, 430, 560, 660, 560, 430, 300};
    constexpr int kRows = sizeof rows / sizeof rows[0];
    constexpr float kLeft = 120, kRight = 1160, kSpeed = 75;
    std::vector<std::pair<float, float>> path;  // one round, a point a frame
    float x = kLeft, y = rows[0];
    const auto to = [&](float x1, float y1) {
        const int steps =
            std::max(1, static_cast<int>(std::ceil(std::hypot(x1 - x, y1 - y) / kSpeed)));
        for (int i = 1; i <= steps; ++i) {
            const float f = static_cast<float>(i) / static_cast<float>(steps);
            path.emplace_back(x + (x1 - x) * f, y + (y1 - y) * f);
        }
        x = x1;
        y = y1;
        path.emplace_back(x, y);  // the stop
    };
    for (int r = 0; r < kRows; ++r) {
        to(r % 2 ? kLeft : kRight, rows[r]);
        to(x, rows[(r + 1) % kRows]);
    }
    bool down = false;
    std::size_t at = 0;
    const long cap = (kLevelSeconds[level - 1] + 120) * 60L;
    for (long k = 0; k < cap; ++k) {
        const recording::GameView view = recording::viewGame();
        if (ended(view)) {
            result.won = view.scene == "LayerLevelWin";
            break;
        }
        if (view.inLevel) result.score = view.score;
        const bool playing = view.inLevel && view.gameState == kGamePlaying && !view.paused;
        if (playing && !down) {
            run.platform.touchDown(kLeft, rows[0]);
            down = true;
            at = 0;
        } else if (playing) {
            run.platform.touchMove(path[at].first, path[at].second);
            at = (at + 1) % path.size();
        } else if (down) {
            run.platform.touchUp(path[at].first, path[at].second);
            down = false;
        }
        run.platform.step(1);
    }
    return result;
}

}  // namespace sim
