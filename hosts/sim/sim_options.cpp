#include "sim_options.h"

#include <sys/stat.h>

#include "LevelTable.h"
#include "command_line.h"

namespace sim {
namespace {

using cli::wholeNumber;

// Times in seconds.
bool seconds(const std::string& text, double low, double high, double& out) {
    return cli::decimal(text, low, high, out);
}

}  // namespace

const char* usage() {
    return "usage: juicestorm-sim [--seed N] [--level L [--theme T]] [--data DIR] [--script "
           "FILE|-]\n"
           "                      [--seconds S | --frames N] [--dump-at T,T,...] [--dump-every S]\n"
           "                      [--shot T:FILE.png] [--out FILE] [--replay FILE] [--assets "
           "DIR]\n"
           "       juicestorm-sim --list-calls\n";
}

bool parseOptions(int argc, char** argv, Options& o, std::string& error) {
    cli::CommandLine line(argc, argv);
    std::string name, text;
    while (line.next(name)) {
        if (name == "--help" || name == "-h") {
            o.help = true;
            continue;
        }
        if (name == "--list-calls") {
            o.listCalls = true;
            continue;
        }
        const bool takesValue = name == "--seed" || name == "--level" || name == "--theme" ||
                                name == "--data" || name == "--script" || name == "--seconds" ||
                                name == "--frames" || name == "--dump-at" ||
                                name == "--dump-every" || name == "--shot" || name == "--out" ||
                                name == "--replay" || name == "--assets";
        if (!takesValue) {
            error = "unknown option " + name;
            return false;
        }
        if (!line.value("a value", text, error)) return false;
        const char* value = text.c_str();
        long n = 0;
        if (name == "--seed") {
            if (!wholeNumber(value, -2147483648L, 4294967295L, n)) {
                error = "--seed wants a whole number, not \"" + std::string(value) + "\"";
                return false;
            }
            o.seed = n;
        } else if (name == "--level") {
            if (!wholeNumber(value, 1, kLevelCount, n)) {
                error = "--level wants a level from 1 to 40, not \"" + std::string(value) + "\"";
                return false;
            }
            o.level = static_cast<int>(n);
        } else if (name == "--theme") {
            if (!wholeNumber(value, 1, 4, n)) {
                error = "--theme wants a theme from 1 to 4, not \"" + std::string(value) + "\"";
                return false;
            }
            o.theme = static_cast<int>(n);
        } else if (name == "--data") {
            o.dataDir = value;
        } else if (name == "--script") {
            // A folder opens as a stream with nothing in it: it would run as an empty script.
            struct stat st {};
            if (std::string(value) != "-" && stat(value, &st) == 0 && S_ISDIR(st.st_mode)) {
                error = "--script: " + std::string(value) + " is a folder, not a script file";
                return false;
            }
            o.scriptFile = value;
        } else if (name == "--replay") {
            o.replayFile = value;
        } else if (name == "--assets") {
            o.assetDir = value;
        } else if (name == "--out") {
            o.outFile = value;
        } else if (name == "--seconds") {
            if (!seconds(value, 0, 24 * 3600, o.seconds)) {
                error =
                    "--seconds wants a time from 0 to 86400, not \"" + std::string(value) + "\"";
                return false;
            }
        } else if (name == "--frames") {
            if (!wholeNumber(value, 0, 24L * 3600 * 60, n)) {
                error = "--frames wants a whole number from 0 to 5184000, not \"" +
                        std::string(value) + "\"";
                return false;
            }
            o.frames = n;
        } else if (name == "--dump-every") {
            if (!seconds(value, 1.0 / 60.0, 24 * 3600, o.dumpEvery)) {
                error = "--dump-every wants a time of at least 1/60 s, not \"" +
                        std::string(value) + "\"";
                return false;
            }
        } else if (name == "--dump-at") {
            std::string list = value;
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
        } else if (name == "--shot") {
            const std::string spec = value;
            const std::size_t colon = spec.find(':');
            Shot shot;
            if (colon == std::string::npos || colon + 1 >= spec.size() ||
                !seconds(spec.substr(0, colon), 0, 24 * 3600, shot.t)) {
                error = "--shot wants T:FILE.png, not \"" + spec + "\"";
                return false;
            }
            shot.file = spec.substr(colon + 1);
            o.shots.push_back(shot);
        }
    }
    if (o.theme != 0 && o.level == 0) {
        error = "--theme goes with --level";
        return false;
    }
    if (o.seconds >= 0 && o.frames >= 0) {
        error = "give --seconds or --frames, not both";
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
