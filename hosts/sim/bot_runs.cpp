#include "bot_runs.h"

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>

#include "GameApplication.h"
#include "data/LevelTable.h"
#include "engine/director.h"
#include "engine/host/file_store.h"
#include "engine/key_value_store.h"
#include "engine/log.h"
#include "engine/particle_system.h"
#include "engine/texture_cache.h"
#include "engine/transition.h"
#include "engine_headless/headless.h"
#include "gameplay/LayerGamePlay.h"
#include "level_ceiling.h"
#include "menu_path.h"
#include "services/AAAUserDefaultManager.h"
#include "state_dump.h"

namespace sim {
namespace {

bool isResult(const recording::GameView& view) {
    return view.scene == "LayerLevelWin" || view.scene == "LayerLevelFailed" ||
           (view.inLevel && view.gameState == kGameOver && view.timeLeft > 0);
}

// Counts the cores this process may run on, which can be fewer than the machine has when its
// affinity is restricted. If the system can't tell, one game runs at a time.
int usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return std::max(1, CPU_COUNT(&set));
}

// The front layer of the running scene as the dump describes it.
nlohmann::ordered_json screenFields() {
    engine::Scene* scene = engine::Director::getInstance()->getCurrentScene();
    if (!scene || scene->getChildren().empty()) return nlohmann::ordered_json::object();
    return recording::describeTree(*scene->getChildren().front());
}

}  // namespace

void deliver(engine::headless::Platform& platform, const std::vector<bot::Touch>& touches) {
    for (const bot::Touch& t : touches) {
        switch (t.phase) {
            case bot::Touch::Phase::Down:
                platform.touchDown(t.x, t.y);
                break;
            case bot::Touch::Phase::Move:
                platform.touchMove(t.x, t.y);
                break;
            case bot::Touch::Phase::Up:
                platform.touchUp(t.x, t.y);
                break;
            case bot::Touch::Phase::Cancel:
                platform.touchCancel(t.x, t.y);
                break;
        }
    }
}

Outcome playLevel(int level, long seed, double skill) {
    Outcome o;
    o.level = level;
    o.seed = seed;
    o.skill = skill;
    engine::headless::Platform platform(1280, 720);
    engine::ParticleSystem::restartRandomSequence();
    GameApplication app;
    GameApplication::setFixedSeed(seed);
    GameApplication::setStartLevel(level, 0);
    if (!platform.loop().launch(app)) return o;
    bot::Player player(seed, skill);
    std::vector<bot::Touch> touches;
    recording::GameView last;
    // The card, the clock, the last second and the fade, with room to spare.
    const long cap = (kLevelSeconds[level - 1] + 20) * 60L;
    for (long k = 0; k < cap; ++k) {
        const recording::GameView view = recording::viewGame();
        if (isResult(view)) {
            o.finished = true;
            o.won = view.scene == "LayerLevelWin";
            // The failed screen over the play area with time left: a bomb was cut.
            if (view.inLevel) o.bombsCut = 1;
            break;
        }
        if (view.inLevel) last = view;
        touches.clear();
        player.frame(view, touches);
        deliver(platform, touches);
        platform.step(1);
    }
    o.score = last.score;
    o.stars = last.stars;
    o.target = last.targetScore;
    const bot::Tally& t = player.tally();
    o.bombsCut = std::max(o.bombsCut, t.bombsCut);
    o.combos = t.combos;
    o.strokes = t.strokes;
    o.timeBonuses = t.timeBonuses;
    o.rainbows = t.rainbows;
    return o;
}

// Each game runs in a child process of its own: the engine is one per process, and a fresh one
// per game keeps every game independent of the ones before it.
int runBalance(const Options& options, const std::string& assets) {
    engine::setLogLevel(engine::LogLevel::Warning);
    engine::setAssetRoot(assets);
    struct Game {
        int kind;
        int level;
        long seed;
        double skill;
    };
    std::vector<Game> games;
    for (int level = 1; level <= kLevelCount; ++level) {
        for (int s = 0; s < options.seeds; ++s) {
            games.push_back(Game{Outcome::Ceiling, level, options.seed + s, 0});
            games.push_back(Game{Outcome::Sweep, level, options.seed + s, 0});
        }
    }
    for (double skill : options.skills) {
        for (int level = 1; level <= kLevelCount; ++level) {
            for (int s = 0; s < options.seeds; ++s)
                games.push_back(Game{Outcome::Bot, level, options.seed + s, skill});
        }
    }
    const int jobs = options.jobs > 0 ? options.jobs : usableCores();
    const auto started = std::chrono::steady_clock::now();
    std::vector<Outcome> outcomes;
    std::map<pid_t, int> running;  // child -> the read end of its pipe
    std::size_t next = 0;
    while (next < games.size() || !running.empty()) {
        while (next < games.size() && static_cast<int>(running.size()) < jobs) {
            int fds[2];
            if (pipe(fds) != 0) {
                std::fprintf(stderr, "juicestorm-sim: --balance: cannot make a pipe\n");
                return 1;
            }
            const Game g = games[next++];
            std::fflush(nullptr);
            const pid_t pid = fork();
            if (pid < 0) {
                std::fprintf(stderr, "juicestorm-sim: --balance: cannot start a game\n");
                return 1;
            }
            if (pid == 0) {
                close(fds[0]);
                Outcome o;
                if (g.kind == Outcome::Bot) {
                    o = playLevel(g.level, g.seed, g.skill);
                } else if (g.kind == Outcome::Ceiling) {
                    o.level = g.level;
                    o.seed = g.seed;
                    const Launches l = launchesOf(g.level, g.seed);
                    o.ceiling = ceilingOf(l.groups);
                    o.score = l.score;
                    o.finished = !l.bombed && o.ceiling > 0;
                } else {
                    o.level = g.level;
                    o.seed = g.seed;
                    const SweepResult r = sweepLevel(g.level, g.seed);
                    o.won = r.won;
                    o.score = r.score;
                    o.finished = true;
                }
                o.kind = g.kind;
                const ssize_t n = write(fds[1], &o, sizeof o);
                _exit(n == static_cast<ssize_t>(sizeof o) ? 0 : 1);
            }
            close(fds[1]);
            running[pid] = fds[0];
        }
        int status = 0;
        const pid_t pid = waitpid(-1, &status, 0);
        if (pid < 0) break;
        const auto it = running.find(pid);
        if (it == running.end()) continue;
        Outcome o;
        const ssize_t n = read(it->second, &o, sizeof o);
        close(it->second);
        running.erase(it);
        if (n != static_cast<ssize_t>(sizeof o) || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "juicestorm-sim: --balance: a game ended abnormally (status %d)\n",
                         status);
            return 1;
        }
        outcomes.push_back(o);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::string error;
    if (!writeBalanceReport(outcomes, options.skills, options.seed, options.seeds,
                            options.reportDir, seconds, jobs, error)) {
        std::fprintf(stderr, "juicestorm-sim: --balance: %s\n", error.c_str());
        return 1;
    }
    std::printf("%zu games in %.1f s on %d cores; the report is in %s/balance.md\n",
                outcomes.size(), seconds, jobs, options.reportDir.c_str());
    return 0;
}

namespace {

// A level the bot failed too often leaves the next one locked, so no menu leads there: the soak
// opens it directly to go on through the game.
void openLockedLevel(int level) {
    engine::Director::getInstance()->replaceScene(
        engine::TransitionFade::create(0.5f, LayerGamePlay::scene(themeOfLevel(level), level)));
}

// The pattern must take two ints, the theme and then the level: if themeOfLevel gives 2 for level
// 11, "t_%d_l_%d" becomes t_2_l_11.
std::string levelKey(const char* pattern, int level) {
    char key[64];
    std::snprintf(key, sizeof key, pattern, themeOfLevel(level), level);
    return key;
}

}  // namespace

int runSoak(const Options& options, const std::string& assets) {
    engine::setLogLevel(engine::LogLevel::Warning);
    engine::headless::Platform platform(1280, 720);
    engine::ParticleSystem::restartRandomSequence();
    // A folder of its own: the store locks the folder it is written in, and soaks run side by side.
    std::string soakFolder;
    if (options.dataDir.empty()) {
        char pattern[] = "/tmp/juicestorm-soak-XXXXXX";
        if (!mkdtemp(pattern)) {
            std::fprintf(stderr, "juicestorm-sim: --soak: cannot make a folder in /tmp: %s\n",
                         std::strerror(errno));
            return 1;
        }
        soakFolder = pattern;
    }
    const std::string storeFile =
        (options.dataDir.empty() ? soakFolder : options.dataDir) + "/juicestorm.store";
    engine::UserDefault::getInstance().setBackend(
        std::make_unique<engine::FileKeyValueBackend>(storeFile));
    engine::setAssetRoot(assets);
    GameApplication app;
    GameApplication::setFixedSeed(options.seed);
    GameApplication::setStartLevel(options.firstLevel, 0);
    if (!platform.loop().launch(app)) {
        std::fprintf(stderr, "juicestorm-sim: --soak: the game did not start\n");
        return 1;
    }
    bot::Player player(options.seed, options.skill);
    bot::MenuPath menus(options.firstLevel);
    std::mt19937_64 chaos(static_cast<uint64_t>(options.seed) ^ 0x50A4ull);
    const auto chance = [&](double p) {
        return std::uniform_real_distribution<double>(0, 1)(chaos) < p;
    };

    constexpr int kTries = 3;  // attempts at a level before the bot moves on
    std::map<int, int> bestStars, bestScore, tries;
    int played = 0, won = 0, pauses = 0, trips = 0, cancels = 0;
    std::string lastScene;
    long resumeAt = -1, foregroundAt = -1;
    std::vector<bot::Touch> touches;
    long cap = 0;
    for (int l = options.firstLevel; l <= options.lastLevel; ++l)
        cap += (kLevelSeconds[l - 1] + 40) * 60L * kTries;
    bool done = false;
    long k = 0;
    for (; k < cap && !done; ++k) {
        const recording::GameView view = recording::viewGame();
        if (view.scene != lastScene) {
            if (view.scene == "LayerLevelWin" || view.scene == "LayerLevelFailed") {
                const nlohmann::ordered_json shown = screenFields();
                const int level = shown.value("level", 0);
                ++played;
                ++tries[level];
                if (view.scene == "LayerLevelWin") {
                    ++won;
                    bestStars[level] = std::max(bestStars[level], shown.value("stars", 0));
                    bestScore[level] = std::max(bestScore[level], shown.value("score", 0));
                }
                std::printf("level %d: %s, score %d, %d stars\n", level,
                            view.scene == "LayerLevelWin" ? "won" : "failed",
                            shown.value("score", 0), shown.value("stars", 0));
                const bool moveOn = view.scene == "LayerLevelWin" || tries[level] >= kTries;
                if (moveOn && level >= options.lastLevel) done = true;
                if (!done && view.scene == "LayerLevelFailed" && tries[level] >= kTries) {
                    menus.headFor(level + 1);
                    openLockedLevel(level + 1);
                }
            }
            lastScene = view.scene;
        }
        touches.clear();
        // The interruptions a phone brings: a pause and its resume with the back key, a trip to
        // the background, a finger that leaves the glass in an unusual way.
        // Only a paused level is resumed: a back key after the level has ended (a bomb cut while
        // the pause menu was still opening) would leave for the title screen.
        if (resumeAt == k && view.inLevel && view.paused) platform.key(engine::KeyCode::Back);
        if (foregroundAt == k) platform.loop().enterForeground();
        const bool calm = resumeAt < k && foregroundAt < k;
        // Back from the background the pause menu is open; the player resumes with the back key.
        if (calm && view.inLevel && view.paused) resumeAt = k + 40;
        if (calm && view.inLevel && view.gameState == kGamePlaying && !view.paused &&
            !view.pauseMenu) {
            if (chance(1.0 / 900)) {
                platform.key(engine::KeyCode::Back);
                resumeAt = k + 30 + static_cast<long>(chaos() % 120);
                ++pauses;
            } else if (chance(1.0 / 1200)) {
                platform.loop().enterBackground();
                foregroundAt = k + 20 + static_cast<long>(chaos() % 100);
                ++trips;
            } else if (player.touching() && chance(1.0 / 60)) {
                platform.touchCancel(640, 360);
                player.forgetStroke();
                ++cancels;
            }
        }
        player.frame(view, touches);
        if (!player.touching()) menus.frame(view, touches);
        deliver(platform, touches);
        platform.step(1);
        if (engine::Director::getInstance()->shouldEnd()) break;
    }
    if (!done) {
        std::fprintf(stderr, "juicestorm-sim: --soak: stuck on %s after %ld frames\n",
                     lastScene.c_str(), k);
        return 1;
    }
    engine::UserDefault::getInstance().flush();
    // The file is let go (a memory copy takes its place), then read back as the next launch would
    // read it, and held against the result screens.
    auto copy = std::make_unique<engine::MemoryKeyValueBackend>();
    copy->save(engine::UserDefault::getInstance().values());
    engine::UserDefault::getInstance().setBackend(std::move(copy));
    std::map<std::string, engine::StoredValue> stored;
    engine::FileKeyValueBackend(storeFile).load(stored);
    if (options.dataDir.empty()) {
        std::remove(storeFile.c_str());
        std::remove((storeFile + ".lock").c_str());
        rmdir(soakFolder.c_str());
    }
    int faults = 0;
    const auto storedInt = [&](const std::string& key) {
        const auto it = stored.find(key);
        return it == stored.end() ? 0 : static_cast<int>(it->second.value);
    };
    for (int level = options.firstLevel; level <= options.lastLevel; ++level) {
        const int stars = storedInt(levelKey("t_%d_l_%d", level));
        const int best = storedInt(levelKey("ts_%d_ls_%d", level));
        if (stars != bestStars[level] || best != bestScore[level]) {
            std::fprintf(stderr,
                         "juicestorm-sim: --soak: level %d: the store holds %d stars and a best "
                         "of %d, the result screens showed %d and %d\n",
                         level, stars, best, bestStars[level], bestScore[level]);
            ++faults;
        }
    }
    std::printf(
        "soak: %d games, %d won, %d pauses, %d trips to the background, %d cancelled "
        "touches, %ld frames; the store matches the result screens%s\n",
        played, won, pauses, trips, cancels, k, faults ? " NOT" : "");
    return faults ? 1 : 0;
}

}  // namespace sim
