// assetgen: draws, synthesises and packs every asset the game names, into one output folder.
//
//   assetgen --manifest FILE --out DIR --key FILE --fonts DIR --lame PATH
//            [--review DIR] [--stamp FILE] [--jobs N] [--only SUBSTRING] [--preview DIR]
//
// --only limits the run to entries whose name contains the text and --preview writes each frame
// as a PNG instead of packing sheets; both are for working on the art.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include <unistd.h>

#include "art.h"
#include "audio.h"
#include "canvas.h"
#include "encode.h"
#include "engine/texture_container.h"
#include "files.h"
#include "manifest.h"
#include "particles.h"
#include "review.h"
#include "sheet.h"
#include "text.h"

using namespace ag;

namespace {

// An empty string means the option was not given, and `jobs` at 0 or below means one thread per
// hardware thread.
struct Options {
    std::string manifest, out, key, fonts, lame, review, stamp, only, preview;
    int jobs = 0;
};

bool parseArgs(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the following argument as the value and steps `i` past it, so the loop doesn't
        // read it as an option. Returns false when the command line ends first.
        auto next = [&](std::string& dst) {
            if (i + 1 >= argc) return false;
            dst = argv[++i];
            return true;
        };
        std::string v;
        bool ok = true;
        if (a == "--manifest")
            ok = next(o.manifest);
        else if (a == "--out")
            ok = next(o.out);
        else if (a == "--key")
            ok = next(o.key);
        else if (a == "--fonts")
            ok = next(o.fonts);
        else if (a == "--lame")
            ok = next(o.lame);
        else if (a == "--review")
            ok = next(o.review);
        else if (a == "--stamp")
            ok = next(o.stamp);
        else if (a == "--only")
            ok = next(o.only);
        else if (a == "--preview")
            ok = next(o.preview);
        else if (a == "--jobs") {
            ok = next(v);
            o.jobs = std::atoi(v.c_str());
        } else {
            std::fprintf(stderr, "assetgen: unknown argument \"%s\"\n", a.c_str());
            return false;
        }
        if (!ok) {
            std::fprintf(stderr, "assetgen: %s needs a value\n", a.c_str());
            return false;
        }
    }
    // Either output folder will do, as a preview run writes to its own. The key and lame are
    // checked later in main because a preview needs neither.
    if (o.manifest.empty() || o.fonts.empty() || (o.out.empty() && o.preview.empty())) {
        std::fprintf(stderr,
                     "usage: assetgen --manifest FILE --out DIR --key FILE --fonts DIR --lame PATH "
                     "[--review DIR] [--stamp FILE] [--jobs N]\n");
        return false;
    }
    return true;
}

// Runs the jobs on a fixed number of threads, in list order.
void runJobs(std::vector<std::function<void()>>& jobs, int threads) {
    // Each fetch-and-increment hands an index to exactly one thread. With 3 jobs on 2 threads, 0,
    // 1 and 2 are run, then each thread draws a number past the end and stops. Jobs start in list
    // order but may finish in any order, and an exception leaving one would end the program.
    std::atomic<size_t> next{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            for (size_t i; (i = next++) < jobs.size();)
                jobs[i]();
        });
    // Joining before the return means the caller can read what the jobs wrote without locks.
    for (auto& th : pool)
        th.join();
}

// Collects messages from jobs on several threads, so one bad asset doesn't hide the others. Only
// `add` takes the lock: `any` and `print` are for the main thread while no jobs are running.
class Errors {
public:
    void add(const std::string& e) {
        std::lock_guard<std::mutex> lock(m_);
        list_.push_back(e);
    }
    bool any() const { return !list_.empty(); }
    void print() const {
        // Sorted in a copy, so the output doesn't depend on which thread failed first.
        std::vector<std::string> l = list_;
        std::sort(l.begin(), l.end());
        for (auto& e : l)
            std::fprintf(stderr, "assetgen: %s\n", e.c_str());
    }

private:
    std::mutex m_;
    std::vector<std::string> list_;
};

// "green004" before "green0010": numbers inside names compare by value, for the contact sheets.
bool naturalLess(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (std::isdigit(static_cast<unsigned char>(a[i])) &&
            std::isdigit(static_cast<unsigned char>(b[j]))) {
            // Both names are at a digit, so the whole runs are compared as numbers. For "green004"
            // and "green0010" that is 4 against 10, where comparing characters would put the
            // second name first. Equal values such as "04" and "4" are stepped over, each by its
            // own length.
            size_t i2 = i, j2 = j;
            while (i2 < a.size() && std::isdigit(static_cast<unsigned char>(a[i2])))
                ++i2;
            while (j2 < b.size() && std::isdigit(static_cast<unsigned char>(b[j2])))
                ++j2;
            long va = std::stol(a.substr(i, i2 - i)), vb = std::stol(b.substr(j, j2 - j));
            if (va != vb) return va < vb;
            i = i2;
            j = j2;
            continue;
        }
        if (a[i] != b[j]) return a[i] < b[j];
        ++i;
        ++j;
    }
    // One name has run out, and the one with nothing left sorts first: "a" before "ab". Equal
    // names give 0 < 0, which is false, as std::sort requires.
    return a.size() - i < b.size() - j;
}

bool endsWith(const std::string& s, const std::string& t) {
    // The length test must come first, because the unsigned subtraction would wrap for a name
    // shorter than the ending.
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    auto t0 = std::chrono::steady_clock::now();
    Options opt;
    if (!parseArgs(argc, argv, opt)) return 2;
    std::string error;
    Manifest man;
    if (!loadManifest(opt.manifest, man, error) || !loadFonts(opt.fonts, error)) {
        std::fprintf(stderr, "assetgen: %s\n", error.c_str());
        return 1;
    }
    engine::TextureKey key{};
    bool preview = !opt.preview.empty();
    if (!preview && !readTextureKey(opt.key, key, error)) {
        std::fprintf(stderr, "assetgen: %s\n", error.c_str());
        return 1;
    }
    if (!preview && opt.lame.empty()) {
        std::fprintf(stderr, "assetgen: --lame is needed to encode the sounds\n");
        return 2;
    }
    int threads = opt.jobs > 0 ? opt.jobs : int(std::max(1u, std::thread::hardware_concurrency()));
    const ArtTable art = allArt();
    const auto sounds = allSounds();

    std::vector<const Entry*> work;
    for (const Entry& e : man.entries)
        if (opt.only.empty() || e.name.find(opt.only) != std::string::npos) work.push_back(&e);

    Errors errors;
    // Recipes are checked before any work so a typo fails fast.
    for (const Entry* e : work) {
        bool known = (e->kind == Kind::Sound)      ? sounds.count(e->recipe) > 0
                     : (e->kind == Kind::Particle) ? true
                                                   : art.count(e->recipe) > 0;
        std::string where = opt.manifest + ":" + std::to_string(e->line) + ": ";
        if (!known) errors.add(where + "no recipe \"" + e->recipe + "\" for " + e->name);
        if (e->kind == Kind::Sound && !loudnessKind(e->str("loudness")))
            errors.add(where + e->name + " needs loudness= with a known kind of sound, not \"" +
                       e->str("loudness") + "\"");
    }
    for (int n = 1; n <= 10; ++n) {
        if (!ag::promotedGameTitle(n)) {
            errors.add("config/promoted_games.cfg: entry " + std::to_string(n) +
                       " names a store page no promotion art is drawn for");
        }
    }
    if (errors.any()) {
        errors.print();
        return 1;
    }

    std::map<std::string, std::vector<FrameImage>> sheetFrames;
    std::map<const Entry*, engine::Image> frameImages;
    for (const Entry* e : work)
        if (e->kind == Kind::Frame) frameImages[e];
    std::string outDir = preview ? opt.preview : opt.out;
    std::string wavDir = outDir + "/.wav";

    // What lame's quantiser takes off mono and stereo sounds, made up when they are levelled.
    double encoderLossDb[2] = {0, 0};
    bool anySound = std::any_of(work.begin(), work.end(),
                                [](const Entry* e) { return e->kind == Kind::Sound; });
    if (anySound && !preview) {
        if (!makeDirs(wavDir, error)) {
            std::fprintf(stderr, "assetgen: %s\n", error.c_str());
            return 1;
        }
        for (int stereo = 0; stereo < 2; ++stereo)
            if (!encoderLoss(opt.lame, wavDir, stereo + 1, encoderLossDb[stereo], error)) {
                std::fprintf(stderr, "assetgen: checking the encoder: %s\n", error.c_str());
                return 1;
            }
    }

    std::vector<std::function<void()>> jobs;
    // Long jobs first (music, then backgrounds) so the threads finish together.
    std::vector<const Entry*> ordered = work;
    auto cost = [](const Entry* e) {
        if (e->kind == Kind::Sound) return e->recipe == "music" ? 0 : 2;
        if (e->recipe.find("background") != std::string::npos) return 1;
        return 3;
    };
    std::stable_sort(ordered.begin(), ordered.end(),
                     [&](const Entry* a, const Entry* b) { return cost(a) < cost(b); });
    for (const Entry* e : ordered) {
        jobs.push_back([&, e] {
            std::string err;
            std::string path = outDir + "/" + e->name;
            switch (e->kind) {
                case Kind::Frame: {
                    Canvas cv = art.at(e->recipe)(*e);
                    frameImages.at(e) = cv.toImage();
                    if (preview && !engine::writePng(path + (endsWith(path, ".png") ? "" : ".png"),
                                                     frameImages.at(e), err))
                        errors.add(err);
                    break;
                }
                case Kind::Image: {
                    engine::Image img = art.at(e->recipe)(*e).toImage();
                    std::string dir = path.substr(0, path.rfind('/'));
                    if (!makeDirs(dir, err)) {
                        errors.add(err);
                        break;
                    }
                    if (endsWith(e->name, ".jpg")) {
                        std::vector<uint8_t> jpg;
                        if (!encodeJpeg(img, int(e->num("quality", 88)), jpg, err) ||
                            !writeFile(path, jpg.data(), jpg.size(), err))
                            errors.add(e->name + ": " + err);
                    } else {
                        std::vector<uint8_t> png;
                        if (!engine::encodePng(img, png, err) ||
                            !writeFile(path, png.data(), png.size(), err))
                            errors.add(e->name + ": " + err);
                    }
                    break;
                }
                case Kind::Particle: {
                    std::string plist;
                    if (!particlePlist(*e, plist, err) || !writeFile(path, plist, err))
                        errors.add(e->name + ": " + err);
                    break;
                }
                case Kind::Sound: {
                    if (preview) break;
                    Sound s = sounds.at(e->recipe)(*e);
                    // Checked as made (a NaN would spoil the leveling) and again as written.
                    std::string fault = soundFault(s);
                    if (fault.empty() && levelSound(s, *loudnessKind(e->str("loudness")),
                                                    encoderLossDb[s.channels == 2], fault))
                        fault = soundFault(s);
                    if (!fault.empty()) {
                        errors.add(e->name + ": " + fault);
                        break;
                    }
                    std::vector<uint8_t> wav = wavBytes(s);
                    std::string base = e->name;
                    std::replace(base.begin(), base.end(), '/', '_');
                    std::string wavPath = wavDir + "/" + base + ".wav";
                    if (!writeFile(wavPath, wav.data(), wav.size(), err)) {
                        errors.add(err);
                        break;
                    }
                    if (!makeDirs(path.substr(0, path.rfind('/')), err)) {
                        errors.add(err);
                        break;
                    }
                    if (!encodeMp3(opt.lame, wavPath, path, s.channels, err))
                        errors.add(e->name + ": " + err);
                    std::remove(wavPath.c_str());
                    break;
                }
            }
        });
    }
    runJobs(jobs, threads);
    ::rmdir(wavDir.c_str());
    if (errors.any()) {
        errors.print();
        return 1;
    }
    if (preview) {
        std::vector<FrameImage> all;
        for (auto& kv : frameImages)
            all.push_back(FrameImage{kv.first->name, kv.second});
        std::sort(all.begin(), all.end(),
                  [](const FrameImage& a, const FrameImage& b) { return a.name < b.name; });
        if (!all.empty() &&
            !engine::writePng(opt.preview + "/_contact.png",
                              contactSheet("preview", all, 8, 200).toImage(), error))
            std::fprintf(stderr, "assetgen: %s\n", error.c_str());
        auto secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::printf("assetgen: previewed %zu entries in %.1f s\n", work.size(), secs);
        return 0;
    }

    for (auto& kv : frameImages)
        sheetFrames[kv.first->sheet].push_back(FrameImage{kv.first->name, std::move(kv.second)});
    std::vector<std::function<void()>> sheetJobs;
    for (const std::string& sheet : man.sheets) {
        auto it = sheetFrames.find(sheet);
        if (it == sheetFrames.end()) continue;
        std::vector<FrameImage>* frames = &it->second;
        std::sort(frames->begin(), frames->end(), [](const FrameImage& a, const FrameImage& b) {
            return naturalLess(a.name, b.name);
        });
        sheetJobs.push_back([&, sheet, frames] {
            std::string err;
            PackedSheet packed;
            if (!packSheet(sheet, *frames, 2048, packed, err)) {
                errors.add(err);
                return;
            }
            std::string tex = sheet + ".jstx";
            // Stored premultiplied, as the renderer draws it, so loading has nothing to convert.
            engine::Image stored = packed.texture;
            engine::premultiplyAlpha(stored);
            std::vector<uint8_t> box = engine::encodeTextureContainer(stored, key);
            if (box.empty()) errors.add(sheet + ": the texture container could not be made");
            if (!writeFile(opt.out + "/" + tex, box.data(), box.size(), err) ||
                !writeFile(opt.out + "/" + sheet + ".plist", sheetPlist(packed, tex), err))
                errors.add(err);
            if (!opt.review.empty()) {
                Canvas cs =
                    contactSheet(sheet + ".plist  (" + std::to_string(frames->size()) +
                                     " frames, texture " + std::to_string(packed.texture.width) +
                                     " x " + std::to_string(packed.texture.height) + ")",
                                 *frames, 10, 180);
                if (!engine::writePng(opt.review + "/" + sheet + ".png", cs.toImage(), err) ||
                    !engine::writePng(opt.review + "/" + sheet + "_small.png",
                                      cs.downscaled(4).toImage(), err))
                    errors.add(err);
            }
        });
    }
    if (!opt.review.empty() && !makeDirs(opt.review, error)) errors.add(error);
    runJobs(sheetJobs, threads);
    if (errors.any()) {
        errors.print();
        return 1;
    }
    if (!opt.stamp.empty() &&
        !writeFile(opt.stamp, std::to_string(work.size()) + " assets\n", error)) {
        std::fprintf(stderr, "assetgen: %s\n", error.c_str());
        return 1;
    }
    auto secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("assetgen: %zu assets in %s in %.1f s\n", work.size(), opt.out.c_str(), secs);
    return 0;
}
