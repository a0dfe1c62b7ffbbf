#include "options.h"

#include "command_line.h"

namespace desktop {

namespace {

using cli::wholeNumber;

// Splits at the first x: "1280x720" gives "1280" and "720", while "1x2x3" leaves "2x3" as the
// height, which is not a whole number. w and h are written only when both sides pass, so a bad
// size leaves the earlier one in place.
bool parseSize(const std::string& text, int& w, int& h) {
    const auto x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    long a = 0, b = 0;
    if (!wholeNumber(text.substr(0, x), 64, 16384, a) ||
        !wholeNumber(text.substr(x + 1), 64, 16384, b)) {
        return false;
    }
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

}  // namespace

namespace {

using cli::Option;
using cli::OptionKind;

// The game's wording of a value it refuses: `--level wants a level from 1 to 40 (got "x")`.
std::string gotValue(const std::string& wants, const std::string& value) {
    return wants + " (got \"" + value + "\")";
}

// A value that must not be empty: a file or a folder.
Option pathOption(const char* name, const char* what, std::string& field, const char* help) {
    return {name,
            OptionKind::Value,
            what,
            [name, what, &field](const std::string& v, std::string& error) {
                if (v.empty()) {
                    error = std::string(name) + " wants " + what;
                    return false;
                }
                field = v;
                return true;
            },
            nullptr,
            help};
}

// The game's options in --help order; --help, --version and -- end the walk and are taken before
// the table is looked at.
cli::OptionTable optionTable(DesktopOptions& out) {
    const auto set = [](bool& field, bool to) {
        return [&field, to](const std::string&, std::string&) {
            field = to;
            return true;
        };
    };
    return {
        {"--fullscreen", OptionKind::Flag, "", set(out.fullscreen, true), nullptr,
         "  --fullscreen        fill the screen\n"},
        {"--letterbox", OptionKind::Flag, "", set(out.letterbox, true), nullptr,
         "  --letterbox         keep the picture 16:9 with bars instead of stretching it\n"
         "                      (F2 switches while playing)\n"},
        {"--size", OptionKind::Value, "a size such as 1280x720",
         [&out](const std::string& v, std::string& error) {
             if (parseSize(v, out.width, out.height)) return true;
             error = "--size wants WxH with each side 64 to 16384, such as 1280x720 (got \"" + v +
                     "\")";
             return false;
         },
         nullptr, "  --size WxH          window size in pixels (default 1280x720)\n"},
        {"--seed", OptionKind::Value, "a number",
         cli::boundedWholeNumber(-2147483647L - 1, 2147483647L, "--seed wants a whole number",
                                 gotValue,
                                 [&out](long seed) {
                                     out.seed = seed;
                                     out.seedGiven = true;
                                 }),
         nullptr, "  --seed N            seed the game's random numbers with N\n"},
        pathOption("--data-dir", "a folder", out.dataDir,
                   "  --data-dir DIR      keep the settings in DIR (default "
                   "$XDG_DATA_HOME/juicestorm\n"
                   "                      or ~/.local/share/juicestorm)\n"),
        pathOption("--assets", "a folder", out.assetDir,
                   "  --assets DIR        read the game's assets from DIR (default: beside the\n"
                   "                      program, then games/juicestorm in $XDG_DATA_DIRS)\n"),
        {"--mute", OptionKind::Flag, "", set(out.mute, true), nullptr,
         "  --mute              no sound\n"},
        {"--level", OptionKind::Value, "a level number",
         cli::boundedWholeNumber(1, 40, "--level wants a level from 1 to 40", gotValue, out.level),
         nullptr, "  --level L           open level L (1 to 40) directly\n"},
        {"--no-vsync", OptionKind::Flag, "", set(out.vsync, false), nullptr,
         "  --no-vsync          draw as fast as the frame interval allows\n"},
        pathOption("--replay", "a file", out.replayFile,
                   "  --replay FILE       watch a recording (the game's own or a bot's) in real "
                   "time, then close\n"),
        pathOption("--record", "a file", out.recordFile,
                   "  --record FILE       record the session so juicestorm-sim --replay FILE "
                   "plays it again\n"),
        {"--version", OptionKind::Flag, "", nullptr, nullptr,
         "  --version           print the game's name and version\n"},
        {"--help", OptionKind::Flag, "", nullptr, nullptr, "  --help              this text\n"},
        {"--", OptionKind::Flag, "", nullptr, nullptr,
         "  --                  ends the options (the game takes no other arguments)\n"},
        {"--smoke-test", OptionKind::OptionalValue, "",
         [&out](const std::string& v, std::string&) {
             out.smokeTest = true;
             if (!v.empty()) out.smokeShot = v;
             return true;
         },
         nullptr, ""},
        // The scripted drag ends at frame 31; the last frame is read back before the end.
        {"--smoke-frames", OptionKind::Value, "a number",
         cli::boundedWholeNumber(
             60, 100000, "--smoke-frames wants a number of frames from 60",
             [](const std::string& wants, const std::string&) { return wants; }, out.smokeFrames),
         "--smoke-frames wants a number of frames from 60", ""},
    };
}

}  // namespace

const char* usageText() {
    static const std::string text = [] {
        DesktopOptions unused;
        return "usage: juicestorm [options]\n" + cli::optionHelp(optionTable(unused)) +
               "Keys: the mouse (or a touch screen) is your finger; Escape or Backspace is back,\n"
               "F1 the menu key, F2 switches between stretched and letterboxed 16:9.\n"
               "Without a display, run the headless simulator juicestorm-sim instead.\n";
    }();
    return text.c_str();
}

std::string versionText() {
    return std::string("Juice Storm ") + JS_GAME_VERSION;
}

ParseResult parseOptions(int argc, char** argv, DesktopOptions& out, std::string& message) {
    const cli::OptionTable table = optionTable(out);
    cli::CommandLine line(argc, argv);
    std::string arg;
    while (line.next(arg)) {
        if (arg == "--help" || arg == "-h") return ParseResult::Help;
        if (arg == "--version") return ParseResult::Version;
        if (arg == "--") {
            if (line.next(arg)) {
                message = "no arguments are taken after -- (got \"" + arg + "\")";
                return ParseResult::Error;
            }
            break;
        }
        const Option* option = cli::findOption(table, arg);
        if (!option) {
            message = "unknown option " + arg + " (juicestorm --help lists them)";
            return ParseResult::Error;
        }
        if (!cli::applyOption(line, *option, message)) return ParseResult::Error;
    }
    if (!out.replayFile.empty() && (!out.recordFile.empty() || out.level > 0 || out.seedGiven)) {
        message =
            "--replay takes its level and seed from the recording; drop --record, --level "
            "and --seed";
        return ParseResult::Error;
    }
    return ParseResult::Run;
}

}  // namespace desktop
