#include "options.h"

#include "command_line.h"

namespace desktop {

namespace {

using cli::wholeNumber;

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

const char* usageText() {
    return "usage: juicestorm [options]\n"
           "  --fullscreen        fill the screen\n"
           "  --letterbox         keep the picture 16:9 with bars instead of stretching it\n"
           "                      (F2 switches while playing)\n"
           "  --size WxH          window size in pixels (default 1280x720)\n"
           "  --seed N            seed the game's random numbers with N\n"
           "  --data-dir DIR      keep the settings in DIR (default $XDG_DATA_HOME/juicestorm\n"
           "                      or ~/.local/share/juicestorm)\n"
           "  --assets DIR        read the game's assets from DIR (default: beside the\n"
           "                      program, then games/juicestorm in $XDG_DATA_DIRS)\n"
           "  --mute              no sound\n"
           "  --level L           open level L (1 to 40) directly\n"
           "  --no-vsync          draw as fast as the frame interval allows\n"
           "  --replay FILE       watch a recording (the game's own or a bot's) in real time, "
           "then close\n"
           "  --record FILE       record the session so juicestorm-sim --replay FILE plays it "
           "again\n"
           "  --version           print the game's name and version\n"
           "  --help              this text\n"
           "  --                  ends the options (the game takes no other arguments)\n"
           "Keys: the mouse (or a touch screen) is your finger; Escape or Backspace is back,\n"
           "F1 the menu key, F2 switches between stretched and letterboxed 16:9.\n"
           "Without a display, run the headless simulator juicestorm-sim instead.\n";
}

std::string versionText() {
    return std::string("Juice Storm ") + JS_GAME_VERSION;
}

ParseResult parseOptions(int argc, char** argv, DesktopOptions& out, std::string& message) {
    cli::CommandLine line(argc, argv);
    std::string arg, value;
    const auto take = [&](const char* what) { return line.value(what, value, message); };
    const auto flag = [&]() { return line.flag(message); };
    while (line.next(arg)) {
        if (arg == "--help" || arg == "-h") {
            return ParseResult::Help;
        } else if (arg == "--version") {
            return ParseResult::Version;
        } else if (arg == "--") {
            if (line.next(arg)) {
                message = "no arguments are taken after -- (got \"" + arg + "\")";
                return ParseResult::Error;
            }
            break;
        } else if (arg == "--fullscreen") {
            if (!flag()) return ParseResult::Error;
            out.fullscreen = true;
        } else if (arg == "--letterbox") {
            if (!flag()) return ParseResult::Error;
            out.letterbox = true;
        } else if (arg == "--mute") {
            if (!flag()) return ParseResult::Error;
            out.mute = true;
        } else if (arg == "--no-vsync") {
            if (!flag()) return ParseResult::Error;
            out.vsync = false;
        } else if (arg == "--size") {
            if (!take("a size such as 1280x720")) return ParseResult::Error;
            if (!parseSize(value, out.width, out.height)) {
                message = "--size wants WxH with each side 64 to 16384, such as 1280x720 (got \"" +
                          value + "\")";
                return ParseResult::Error;
            }
        } else if (arg == "--seed") {
            if (!take("a number")) return ParseResult::Error;
            long seed = 0;
            if (!wholeNumber(value, -2147483647L - 1, 2147483647L, seed)) {
                message = "--seed wants a whole number (got \"" + value + "\")";
                return ParseResult::Error;
            }
            out.seed = seed;
            out.seedGiven = true;
        } else if (arg == "--data-dir" || arg == "--assets" || arg == "--record" ||
                   arg == "--replay") {
            const bool isFile = arg == "--record" || arg == "--replay";
            if (!take(isFile ? "a file" : "a folder")) return ParseResult::Error;
            if (value.empty()) {
                message = arg + (isFile ? " wants a file" : " wants a folder");
                return ParseResult::Error;
            }
            (arg == "--data-dir" ? out.dataDir
             : arg == "--assets" ? out.assetDir
             : arg == "--replay" ? out.replayFile
                                 : out.recordFile) = value;
        } else if (arg == "--level") {
            if (!take("a level number")) return ParseResult::Error;
            long level = 0;
            if (!wholeNumber(value, 1, 40, level)) {
                message = "--level wants a level from 1 to 40 (got \"" + value + "\")";
                return ParseResult::Error;
            }
            out.level = static_cast<int>(level);
        } else if (arg == "--smoke-test") {
            out.smokeTest = true;
            if (line.hasInlineValue()) out.smokeShot = line.inlineValue();
        } else if (arg == "--smoke-frames") {
            long frames = 0;
            // The scripted drag ends at frame 31; the last frame is read back before the end.
            if (!take("a number") || !wholeNumber(value, 60, 100000, frames)) {
                message = "--smoke-frames wants a number of frames from 60";
                return ParseResult::Error;
            }
            out.smokeFrames = static_cast<int>(frames);
        } else {
            message = "unknown option " + arg + " (juicestorm --help lists them)";
            return ParseResult::Error;
        }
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
