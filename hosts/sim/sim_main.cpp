// juicestorm-sim: the game on the headless platform, driven by a script of timed input and
// observed through JSON dumps. Frame k runs at t = k/60 s; an event at time t is delivered before
// the first frame whose time is at least t. Exit status 0 when the run completed, 2 for a bad
// option or script line, 1 for any other failure.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "GameApplication.h"
#include "bot.h"
#include "bot_runs.h"
#include "engine/director.h"
#include "engine/formats/read_file.h"
#include "engine/glview.h"
#include "engine/host/file_store.h"
#include "engine/key_value_store.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/particle_system.h"
#include "engine/sprite_frame_cache.h"
#include "engine/texture_cache.h"
#include "engine_headless/headless.h"
#include "gameplay/LayerGamePlay.h"
#include "gameplay/launch/LayerGamePlayRoutines.h"
#include "menu_path.h"
#include "offscreen_renderer.h"
#include "recording.h"
#include "script_run.h"
#include "sim_options.h"
#include "sim_script.h"
#include "sim_video.h"
#include "state_dump.h"

namespace {

using sim::frameAt;
using sim::kFps;

int failWith(int status, const std::string& message) {
    // Messages quote script lines, names and recordings: their control bytes go out escaped.
    std::fprintf(stderr, "juicestorm-sim: %s\n", engine::printableText(message, true).c_str());
    return status;
}

bool isDirectory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder of the running program, where main looks for the assets by default:
// /opt/sim/juicestorm-sim gives /opt/sim. readlink doesn't end the text with a zero, so the string
// is built from the returned length. If the link can't be read, the current folder is used.
std::string executableDirectory() {
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return ".";
    std::string path(buffer, static_cast<std::size_t>(n));
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

bool makeDirectories(const std::string& path) {
    std::string partial;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            // errno says why when it fails (a plain file in the way: "File exists").
            if (!partial.empty() && !isDirectory(partial) && mkdir(partial.c_str(), 0755) != 0) {
                if (errno == EEXIST) errno = ENOTDIR;  // a file where a folder should be
                return false;
            }
        }
        if (i < path.size()) partial += path[i];
    }
    return true;
}

// Plays a recording back frame by frame with its own frame times and input, then prints the final
// state; a final state other than the recorded one is a failure (the game did not replay).
int replay(const sim::Options& options, std::ostream& out, const std::string& assets) {
    recording::Recording rec;
    std::string error;
    if (!recording::readRecording(options.replayFile, rec, error))
        return failWith(1, "--replay: " + error);
    engine::setLogLevel(engine::LogLevel::Warning);
    engine::headless::Platform platform(rec.frameWidth, rec.frameHeight);
    engine::ParticleSystem::restartRandomSequence();
    auto backend = std::make_unique<engine::MemoryKeyValueBackend>();
    backend->save(rec.store);
    engine::UserDefault::getInstance().setBackend(std::move(backend));
    engine::setAssetRoot(assets);
    GameApplication app;
    GameApplication::setFixedSeed(rec.seed);
    GameApplication::setStartLevel(rec.level, rec.theme);
    if (!platform.loop().launch(app)) return failWith(1, "the game did not start");
    offscreen::OffscreenRenderer offscreen;
    sim::GameVideo video;
    if (!options.videoFile.empty() || !options.shots.empty()) {
        if (!offscreen.open(rec.frameWidth, rec.frameHeight, error))
            return failWith(1, (options.videoFile.empty() ? "--shot: " : "--video: ") + error);
        engine::Director::getInstance()->setRenderer(&offscreen.renderer());
    }
    if (!options.videoFile.empty()) {
        double seconds = 0;
        for (const recording::RecordedFrame& frame : rec.frames)
            seconds += frame.dt;
        if (!video.open(options, offscreen, seconds, error))
            return failWith(1, "--video: " + error);
    }
    const auto deliver = [&](const std::vector<recording::RecordedInput>& inputs) {
        recording::deliverInput(inputs, platform.loop(), recording::ReplayView{});
    };
    double t = 0;
    for (const recording::RecordedFrame& frame : rec.frames) {
        deliver(frame.input);
        platform.stepWith(frame.dt);
        // A shot at T is the frame on the screen at T, as a video's picture at T is.
        for (const sim::Shot& shot : options.shots) {
            if (shot.t >= t - 1e-3 && shot.t < t + frame.dt - 1e-3 &&
                !offscreen.writePng(shot.file, error))
                return failWith(1, "--shot: " + error);
        }
        t += frame.dt;
        if (!video.frameDrawn(frame.dt, error)) return failWith(1, "--video: " + error);
        if (sim::GameVideo::interrupted()) {
            video.abandon();
            return failWith(130, "--video: stopped; no video written");
        }
    }
    if (!video.finish(platform.audio(), error)) return failWith(1, "--video: " + error);
    // What the recorded game received after its last frame, before it ended.
    deliver(rec.finalInput);
    const long last = static_cast<long>(rec.frames.size()) - 1;
    const nlohmann::ordered_json final =
        recording::makeDump(t, static_cast<uint64_t>(last < 0 ? 0 : last), platform.audio());
    out << final.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
    out.flush();
    // Compared as objects that find a key in logarithmic time; the order of keys plays no part.
    if (rec.finalDump.empty() || nlohmann::json::parse(final.dump(
                                     -1, ' ', false, nlohmann::json::error_handler_t::replace)) !=
                                     nlohmann::json::parse(rec.finalDump))
        return failWith(1, "the replay ended in another state than the recorded game");
    return 0;
}

// How the program ends when it stops early: the exit status, if it does.
using EarlyExit = std::optional<int>;

// A bad option ends the program with status 2; --help and --list-calls answer and end it.
EarlyExit readCommandLine(int argc, char** argv, sim::Options& options) {
    std::string error;
    if (!sim::parseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "juicestorm-sim: %s\n(juicestorm-sim --help lists the options)\n",
                     error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(sim::usage(), stdout);
        return 0;
    }
    if (options.listCalls) {
        for (const LaunchRoutine& r : launchRoutines())
            std::printf("%s\n", r.name);
        return 0;
    }
    return std::nullopt;
}

// The script, from its file or standard input ("-"); a bad line ends the program with status 2.
EarlyExit readScript(const sim::Options& options, std::vector<sim::ScriptEvent>& events) {
    if (options.scriptFile.empty()) return std::nullopt;
    std::string error;
    std::istringstream file;
    std::istream* in = &std::cin;
    if (options.scriptFile != "-") {
        // Only a regular file within the size limit is read: a device or a pipe under the name
        // is refused before a byte of it is.
        std::vector<uint8_t> bytes;
        if (!engine::readWholeFile(options.scriptFile, engine::FileKind::Script, bytes, error))
            return failWith(2, "--script: " + error);
        file.str(std::string(bytes.begin(), bytes.end()));
        in = &file;
    }
    if (!sim::parseScript(*in, events, error)) {
        return failWith(
            2,
            (options.scriptFile == "-" ? std::string("script") : options.scriptFile) + " " + error);
    }
    return std::nullopt;
}

// Where the dumps go: --out, else standard output.
struct Output {
    std::ofstream file;
    std::ostream* stream = &std::cout;
};
EarlyExit openOutput(const sim::Options& options, Output& out) {
    if (options.outFile.empty()) return std::nullopt;
    out.file.open(options.outFile, std::ios::binary | std::ios::trunc);
    if (!out.file)
        return failWith(1, "--out: cannot write " + options.outFile + ": " + std::strerror(errno));
    out.stream = &out.file;
    return std::nullopt;
}

// --assets, else the assets folder beside the program.
EarlyExit findAssets(const sim::Options& options, std::string& assets) {
    assets = options.assetDir;
    if (assets.empty()) assets = executableDirectory() + "/assets";
    if (!isDirectory(assets)) {
        return failWith(1, "the game's assets are not in " + assets +
                               " (build them, or point --assets at them)");
    }
    return std::nullopt;
}

// A scripted (or bot-played) game and what watches it, in the order they are made (and so end in
// reverse).
struct GameRun {
    const sim::Options& options;
    std::ostream& out;
    std::unique_ptr<engine::headless::Platform> platform;
    recording::SessionRecorder recorder;
    std::unique_ptr<GameApplication> app;
    std::unique_ptr<bot::Player> player;
    std::unique_ptr<bot::MenuPath> menus;
    std::vector<bot::Touch> botTouches;
    long total = 0;  // frames
    // Frames after which a dump is taken.
    std::multiset<long> dumpFrames;
    offscreen::OffscreenRenderer offscreen;
    sim::GameVideo video;
    long lastDumped = -1;
};

// The headless platform and the store: in memory, or the file in --data.
EarlyExit openPlatformAndStore(GameRun& run, const std::string& assets) {
    engine::setLogLevel(engine::LogLevel::Warning);
    run.platform = std::make_unique<engine::headless::Platform>(1280, 720);
    engine::ParticleSystem::restartRandomSequence();
    const sim::Options& options = run.options;
    if (!options.dataDir.empty()) {
        if (!makeDirectories(options.dataDir))
            return failWith(1, "--data: cannot create the folder " + options.dataDir + ": " +
                                   std::strerror(errno));
        engine::UserDefault::getInstance().setBackend(
            std::make_unique<engine::FileKeyValueBackend>(options.dataDir + "/juicestorm.store"));
    }
    engine::setAssetRoot(assets);
    return std::nullopt;
}

// A recording of this run, replayable with --replay: the bot's touches are recorded as the
// engine gets them, like a finger's.
EarlyExit startRecording(GameRun& run) {
    const sim::Options& options = run.options;
    if (options.recordFile.empty()) return std::nullopt;
    recording::Recording header;
    header.seed = options.seed;
    header.level = options.level;  // 0: the game starts on its title screen
    header.theme = options.theme;
    header.store = engine::UserDefault::getInstance().values();
    std::string error;
    if (!run.recorder.start(options.recordFile, header, run.platform->loop(), error))
        return failWith(1, "--record: " + error);
    return std::nullopt;
}

// The game, on its title screen or the level asked for, and the bot when it plays.
EarlyExit launchGame(GameRun& run, const std::string& assets) {
    const sim::Options& options = run.options;
    run.app = std::make_unique<GameApplication>();
    GameApplication::setFixedSeed(options.seed);
    GameApplication::setStartLevel(options.level, options.theme);
    if (!run.platform->loop().launch(*run.app)) return failWith(1, "the game did not start");
    if (engine::SpriteFrameCache::getInstance().size() == 0) {
        return failWith(1, "no sprite sheet could be loaded from " + assets);
    }
    if (options.bot) {
        run.player = std::make_unique<bot::Player>(options.seed, options.skill);
        run.menus = std::make_unique<bot::MenuPath>(options.level > 0 ? options.level : 1);
    }
    return std::nullopt;
}

// The run's length (10 s unless told) and the frames after which dumps are taken. A picture
// asked for after the last frame would never be taken.
EarlyExit planFrames(GameRun& run) {
    const sim::Options& options = run.options;
    run.total = 10 * static_cast<long>(kFps);
    if (options.frames >= 0) run.total = options.frames;
    if (options.seconds >= 0) run.total = static_cast<long>(std::lround(options.seconds * kFps));
    for (const sim::Shot& shot : options.shots) {
        if (frameAt(shot.t) >= run.total) {
            char times[64];
            std::snprintf(times, sizeof times, "%g s, after the end of the run at %g s", shot.t,
                          static_cast<double>(run.total) / kFps);
            return failWith(2, "--shot " + shot.file + ": its time is " + times +
                                   "; give an earlier time or a longer run");
        }
    }
    for (double t : options.dumpAt)
        run.dumpFrames.insert(frameAt(t));
    if (options.dumpEvery > 0) {
        for (int i = 1;; ++i) {
            const long f = frameAt(options.dumpEvery * i);
            if (f >= run.total) break;
            run.dumpFrames.insert(f);
        }
    }
    return std::nullopt;
}

// Pictures are drawn only on the frames they are asked for; every other frame goes through the
// headless renderer, and the game behaves the same with either. A video draws every frame
// offscreen.
EarlyExit openPictures(GameRun& run) {
    const sim::Options& options = run.options;
    std::string error;
    if (!options.shots.empty()) {
        if (!run.offscreen.open(1280, 720, error)) return failWith(1, "--shot: " + error);
        engine::Director::getInstance()->setRenderer(nullptr);
    }
    if (!options.videoFile.empty()) {
        if ((!run.offscreen.isOpen() && !run.offscreen.open(1280, 720, error)) ||
            !run.video.open(options, run.offscreen, static_cast<double>(run.total) / kFps, error))
            return failWith(1, "--video: " + error);
    }
    return std::nullopt;
}

void writeDump(GameRun& run, long k) {
    run.video.keepSounds(run.platform->audio());
    run.out << recording::makeDump(static_cast<double>(k) / kFps, static_cast<uint64_t>(k),
                                   run.platform->audio())
                   .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
            << '\n';
    run.lastDumped = k;
}

// Every frame: the script's input due, the bot's touches, the frame itself (drawn offscreen for
// a picture or the video), the pictures taken at it and the dumps asked for after it. Ends early
// when the game asks to end.
EarlyExit playFrames(GameRun& run, const std::vector<sim::ScriptEvent>& events) {
    const sim::Options& options = run.options;
    engine::headless::Platform& platform = *run.platform;
    sim::ScriptFeed feed(events);
    std::string error;
    for (long k = 0; k < run.total; ++k) {
        bool dumpHere = false;
        if (!feed.deliverDue(k, platform, dumpHere, error)) return failWith(1, error);
        if (run.player) {
            const recording::GameView view = recording::viewGame();
            run.botTouches.clear();
            run.player->frame(view, run.botTouches);
            if (!run.player->touching()) run.menus->frame(view, run.botTouches);
            sim::deliver(platform, run.botTouches);
        }
        std::vector<const sim::Shot*> shotsHere;
        for (const sim::Shot& shot : options.shots) {
            if (frameAt(shot.t) == k) shotsHere.push_back(&shot);
        }
        const bool drawHere = !shotsHere.empty() && !run.video.active();
        if (drawHere) engine::Director::getInstance()->setRenderer(&run.offscreen.renderer());
        platform.step(1);
        if (!run.video.frameDrawn(1.0 / kFps, error)) return failWith(1, "--video: " + error);
        if (sim::GameVideo::interrupted()) {
            run.video.abandon();
            return failWith(130, "--video: stopped; no video written");
        }
        if (!shotsHere.empty()) {
            if (drawHere) engine::Director::getInstance()->setRenderer(nullptr);
            for (const sim::Shot* shot : shotsHere) {
                if (!run.offscreen.writePng(shot->file, error))
                    return failWith(1, "--shot: " + error);
            }
        }
        if (engine::Director::getInstance()->shouldEnd()) break;
        const auto due = run.dumpFrames.count(k);
        if (dumpHere || due > 0) writeDump(run, k);
    }
    return std::nullopt;
}

// The video is written, the recording ends (it takes the host requests since the start before
// the last dump does), the last frame's dump unless it was taken, then the store.
int finishRun(GameRun& run) {
    std::string error;
    if (!run.video.finish(run.platform->audio(), error)) return failWith(1, "--video: " + error);
    run.recorder.finish();
    if (run.lastDumped != run.total - 1 || run.total == 0)
        writeDump(run, run.total > 0 ? run.total - 1 : 0);
    run.out.flush();
    if (!run.out) return failWith(1, "could not write the dumps");
    engine::UserDefault::getInstance().flush();
    return 0;
}

// A game from its start, played by the script or the bot, dumped as asked.
int playGame(const sim::Options& options, const std::vector<sim::ScriptEvent>& events,
             std::ostream& out, const std::string& assets) {
    GameRun run{options, out, {}, {}, {}, {}, {}, {}, 0, {}, {}, {}, -1};
    if (const EarlyExit exit = openPlatformAndStore(run, assets)) return *exit;
    if (const EarlyExit exit = startRecording(run)) return *exit;
    if (const EarlyExit exit = launchGame(run, assets)) return *exit;
    if (const EarlyExit exit = planFrames(run)) return *exit;
    if (const EarlyExit exit = openPictures(run)) return *exit;
    if (const EarlyExit exit = playFrames(run, events)) return *exit;
    return finishRun(run);
}

}  // namespace

int main(int argc, char** argv) {
    sim::Options options;
    if (const EarlyExit exit = readCommandLine(argc, argv, options)) return *exit;
    std::vector<sim::ScriptEvent> events;
    if (const EarlyExit exit = readScript(options, events)) return *exit;
    Output out;
    if (const EarlyExit exit = openOutput(options, out)) return *exit;
    std::string assets;
    if (const EarlyExit exit = findAssets(options, assets)) return *exit;
    if (!options.replayFile.empty()) return replay(options, *out.stream, assets);
    if (options.balance) return sim::runBalance(options, assets);
    if (options.soak) return sim::runSoak(options, assets);
    return playGame(options, events, *out.stream, assets);
}
