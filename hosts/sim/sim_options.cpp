#include "sim_options.h"

#include <sys/stat.h>

#include "command_line.h"
#include "data/LevelTable.h"
#include "video_export.h"

namespace sim {
namespace {

using cli::wholeNumber;

// The simulator's wording of a value it refuses: `--level wants a level from 1 to 40, not "x"`.
std::string notValue(const std::string& wants, const std::string& value) {
    return wants + ", not \"" + value + "\"";
}

// Times in seconds.
bool seconds(const std::string& text, double low, double high, double& out) {
    return cli::decimal(text, low, high, out);
}

// The synopsis of the four ways to run the simulator; the options follow it in --help.
const char* synopsis() {
    return "usage: juicestorm-sim [--seed N] [--level L [--theme T]] [--data DIR] [--script "
           "FILE|-]\n"
           "                      [--seconds S | --frames N] [--dump-at T,T,...] [--dump-every S]\n"
           "                      [--shot T:FILE.png] [--out FILE] [--replay FILE] [--assets "
           "DIR]\n"
           "                      [--bot [--skill S]] [--record FILE]\n"
           "                      [--video OUT.mp4|OUT.webm [--video-size WxH]]\n"
           "       juicestorm-sim --balance [--seeds N] [--skills S,S,...] [--report DIR] "
           "[--jobs J]\n"
           "       juicestorm-sim --soak [--levels A-B] [--skill S] [--seed N] [--data DIR]\n"
           "       juicestorm-sim --list-calls\n";
}

using cli::Option;
using cli::OptionKind;

// The simulator's options in --help order, each row with its help lines; --help is taken before
// the table is looked at.
cli::OptionTable optionTable(Options& o) {
    const auto set = [](bool& field) {
        return [&field](const std::string&, std::string&) {
            field = true;
            return true;
        };
    };
    return {
        {"--seed", OptionKind::Value, "a value",
         cli::boundedWholeNumber(-2147483648L, 4294967295L, "--seed wants a whole number", notValue,
                                 o.seed),
         nullptr, "  --seed N            start the game's random numbers from N (default 1)\n"},
        {"--level", OptionKind::Value, "a value",
         cli::boundedWholeNumber(1, kLevelCount, "--level wants a level from 1 to 40", notValue,
                                 o.level),
         nullptr, "  --level L           open level L (1 to 40) instead of the title screen\n"},
        {"--theme", OptionKind::Value, "a value",
         cli::boundedWholeNumber(1, 4, "--theme wants a theme from 1 to 4", notValue, o.theme),
         nullptr,
         "  --theme T           with --level: play it in theme T (1 to 4; default the level's "
         "own)\n"},
        {"--data", OptionKind::Value, "a value",
         [&o](const std::string& v, std::string&) {
             o.dataDir = v;
             return true;
         },
         nullptr,
         "  --data DIR          keep the settings in DIR/juicestorm.store from run to run\n"
         "                      (default: a fresh store, dropped at the end)\n"},
        {"--script", OptionKind::Value, "a value",
         [&o](const std::string& v, std::string& error) {
             // A folder opens as a stream with nothing in it: it would run as an empty script.
             struct stat st {};
             if (v != "-" && stat(v.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
                 error = "--script: " + v + " is a folder, not a script file";
                 return false;
             }
             o.scriptFile = v;
             return true;
         },
         nullptr,
         "  --script FILE|-     timed input, one JSON object a line; - reads standard input\n"},
        {"--seconds", OptionKind::Value, "a value",
         [&o](const std::string& v, std::string& error) {
             if (!seconds(v, 0, 24 * 3600, o.seconds)) {
                 error = "--seconds wants a time from 0 to 86400, not \"" + v + "\"";
                 return false;
             }
             return true;
         },
         nullptr, "  --seconds S         run S seconds of game time (default 10)\n"},
        {"--frames", OptionKind::Value, "a value",
         cli::boundedWholeNumber(0, 24L * 3600 * 60,
                                 "--frames wants a whole number from 0 to 5184000", notValue,
                                 o.frames),
         nullptr, "  --frames N          run N frames of 1/60 s instead\n"},
        {"--dump-at", OptionKind::Value, "a value",
         [&o](const std::string& v, std::string& error) {
             std::string list = v;
             std::size_t start = 0;
             while (start <= list.size()) {
                 const std::size_t comma = list.find(',', start);
                 const std::string item = list.substr(
                     start, comma == std::string::npos ? std::string::npos : comma - start);
                 double t = 0;
                 if (!seconds(item, 0, 24 * 3600, t)) {
                     error = "--dump-at wants times in seconds separated by commas; \"" + item +
                             "\" is not one";
                     return false;
                 }
                 o.dumpAt.push_back(t);
                 if (comma == std::string::npos) break;
                 start = comma + 1;
             }
             return true;
         },
         nullptr, "  --dump-at T,T,...   dump the game's state after the frames at these times\n"},
        {"--dump-every", OptionKind::Value, "a value",
         [&o](const std::string& v, std::string& error) {
             if (!seconds(v, 1.0 / 60.0, 24 * 3600, o.dumpEvery)) {
                 error = "--dump-every wants a time of at least 1/60 s, not \"" + v + "\"";
                 return false;
             }
             return true;
         },
         nullptr, "  --dump-every S      dump the game's state every S seconds\n"},
        {"--shot", OptionKind::Value, "a value",
         [&o](const std::string& v, std::string& error) {
             const std::string spec = v;
             const std::size_t colon = spec.find(':');
             Shot shot;
             if (colon == std::string::npos || colon + 1 >= spec.size() ||
                 !seconds(spec.substr(0, colon), 0, 24 * 3600, shot.t)) {
                 error = "--shot wants T:FILE.png, not \"" + spec + "\"";
                 return false;
             }
             shot.file = spec.substr(colon + 1);
             o.shots.push_back(shot);
             return true;
         },
         nullptr, "  --shot T:FILE.png   write the frame on the screen at T as a picture\n"},
        {"--out", OptionKind::Value, "a value",
         [&o](const std::string& v, std::string&) {
             o.outFile = v;
             return true;
         },
         nullptr, "  --out FILE          write the dumps to FILE (default: standard output)\n"},
        {"--replay", OptionKind::Value, "a value",
         [&o](const std::string& v, std::string&) {
             o.replayFile = v;
             return true;
         },
         nullptr,
         "  --replay FILE       play a recording back and check that it ends as recorded\n"},
        {"--assets", OptionKind::Value, "a value",
         [&o](const std::string& v, std::string&) {
             o.assetDir = v;
             return true;
         },
         nullptr,
         "  --assets DIR        read the game's assets from DIR (default: assets beside the\n"
         "                      program)\n"},
        {"--bot", OptionKind::Flag, "", set(o.bot), nullptr,
         "  --bot               the auto-player plays instead of a script\n"},
        {"--skill", OptionKind::Value, "a value",
         [&o](const std::string& v, std::string& error) {
             if (!cli::decimal(v, 0, 1, o.skill)) {
                 error = "--skill wants a number from 0 to 1, not \"" + v + "\"";
                 return false;
             }
             return true;
         },
         nullptr, "  --skill S           the auto-player's skill, 0 to 1 (default 0.9)\n"},
        {"--record", OptionKind::Value, "a value",
         [&o](const std::string& v, std::string&) {
             o.recordFile = v;
             return true;
         },
         nullptr,
         "  --record FILE       write the run as a recording that --replay plays exactly\n"},
        {"--video", OptionKind::Value, "a value",
         [&o](const std::string& v, std::string& error) {
             std::string why;
             o.videoFile = video::fileFor(v, o.videoNote, why);
             if (o.videoFile.empty()) {
                 error = "--video " + v + ": " + why;
                 return false;
             }
             return true;
         },
         nullptr, "  --video FILE        film the run with its sound (FILE.mp4 or FILE.webm)\n"},
        {"--video-size", OptionKind::Value, "a value",
         [&o](const std::string& v, std::string& error) {
             return video::parseSize(v, o.videoWidth, o.videoHeight, error);
         },
         nullptr,
         "  --video-size WxH    the video's size, even sides 16 to 3840 (default 1280x720)\n"},
        {"--balance", OptionKind::Flag, "", set(o.balance), nullptr,
         "  --balance           play every level many times and write a report of the games\n"},
        {"--seeds", OptionKind::Value, "a value",
         cli::boundedWholeNumber(1, 1000, "--seeds wants a count from 1 to 1000", notValue,
                                 o.seeds),
         nullptr,
         "  --seeds N           with --balance: games a level and skill (1 to 1000, default 10)\n"},
        {"--skills", OptionKind::Value, "a value",
         [&o](const std::string& v, std::string& error) {
             o.skills.clear();
             std::string list = v;
             std::size_t start = 0;
             while (true) {
                 const std::size_t comma = list.find(',', start);
                 const std::string item = list.substr(
                     start, comma == std::string::npos ? std::string::npos : comma - start);
                 double s = 0;
                 if (!cli::decimal(item, 0, 1, s)) {
                     error = "--skills wants numbers from 0 to 1 separated by commas; \"" + item +
                             "\" is not one";
                     return false;
                 }
                 o.skills.push_back(s);
                 if (comma == std::string::npos) break;
                 start = comma + 1;
             }
             return true;
         },
         nullptr, "  --skills S,S,...    with --balance: the skills played (default 0.3,0.9)\n"},
        {"--report", OptionKind::Value, "a value",
         [&o](const std::string& v, std::string&) {
             o.reportDir = v;
             return true;
         },
         nullptr,
         "  --report DIR        with --balance: write balance.md and its chart in DIR\n"
         "                      (default docs)\n"},
        {"--jobs", OptionKind::Value, "a value",
         cli::boundedWholeNumber(1, 256, "--jobs wants a count from 1 to 256", notValue, o.jobs),
         nullptr,
         "  --jobs J            with --balance: games at once, 1 to 256 (default: one per\n"
         "                      core this process may use)\n"},
        {"--soak", OptionKind::Flag, "", set(o.soak), nullptr,
         "  --soak              the auto-player through the whole game in one process\n"},
        {"--levels", OptionKind::Value, "a value",
         [&o](const std::string& v, std::string& error) {
             const std::string spec = v;
             const std::size_t dash = spec.find('-');
             long a = 0, b = 0;
             const bool ok = dash == std::string::npos
                                 ? wholeNumber(spec, 1, kLevelCount, a) && (b = a, true)
                                 : wholeNumber(spec.substr(0, dash), 1, kLevelCount, a) &&
                                       wholeNumber(spec.substr(dash + 1), 1, kLevelCount, b) &&
                                       a <= b;
             if (!ok) {
                 error = "--levels wants a level or a range such as 1-40 within 1 to 40, not \"" +
                         spec + "\"";
                 return false;
             }
             o.firstLevel = static_cast<int>(a);
             o.lastLevel = static_cast<int>(b);
             return true;
         },
         nullptr, "  --levels A-B        with --soak: the levels played (default 1-40)\n"},
        {"--list-calls", OptionKind::Flag, "", set(o.listCalls), nullptr,
         "  --list-calls        print the routines a script's \"call\" line can run, and stop\n"},
        {"--help", OptionKind::Flag, "", nullptr, nullptr, "  --help              this text\n"},
    };
}

}  // namespace

const char* usage() {
    static const std::string text = [] {
        Options unused;
        return std::string(synopsis()) + "\n" + cli::optionHelp(optionTable(unused));
    }();
    return text.c_str();
}

bool parseOptions(int argc, char** argv, Options& o, std::string& error) {
    const cli::OptionTable table = optionTable(o);
    cli::CommandLine line(argc, argv);
    std::string name;
    while (line.next(name)) {
        if (name == "--help" || name == "-h") {
            o.help = true;
            continue;
        }
        const Option* option = cli::findOption(table, name);
        if (!option) {
            error = "unknown option " + name;
            return false;
        }
        if (!cli::applyOption(line, *option, error)) return false;
    }
    if (o.theme != 0 && o.level == 0) {
        error = "--theme goes with --level";
        return false;
    }
    if (o.seconds >= 0 && o.frames >= 0) {
        error = "give --seconds or --frames, not both";
        return false;
    }
    const int modes =
        (o.bot ? 1 : 0) + (o.balance ? 1 : 0) + (o.soak ? 1 : 0) + (o.replayFile.empty() ? 0 : 1);
    if (modes > 1) {
        error = "give one of --bot, --balance, --soak and --replay";
        return false;
    }
    if (o.bot && !o.scriptFile.empty()) {
        error = "--bot plays on its own; drop --script";
        return false;
    }
    if (!o.recordFile.empty() && (o.balance || o.soak || !o.replayFile.empty())) {
        error =
            "--record writes the run of a script or of --bot; it does not go with --balance, "
            "--soak or --replay";
        return false;
    }
    if (!o.recordFile.empty() && (!o.dumpAt.empty() || o.dumpEvery > 0)) {
        // A dump takes the host requests it lists; the recording's final dump must hold them all.
        error = "--record ends with its own dump; drop --dump-at and --dump-every";
        return false;
    }
    if (!o.videoFile.empty() && (o.balance || o.soak)) {
        error = "--video films one run; it does not go with --balance or --soak";
        return false;
    }
    if (!o.replayFile.empty() && (!o.scriptFile.empty() || o.level != 0)) {
        error =
            "--replay takes its level, seed and input from the recording; drop --script and "
            "--level";
        return false;
    }
    return true;
}

}  // namespace sim
