// The settings file: its exact text format, values surviving a new process (a new backend on the
// same file), damaged files kept aside with the readable values salvaged, failed writes reported,
// and a writer killed at random moments never leaving a mixed or broken file behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <thread>

#include "engine/host/file_store.h"
#include "engine/log.h"
#include "support/encoders.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

using Values = std::map<std::string, StoredValue>;

// A boolean is kept in the same value field as an integer, as 1 or 0, so B(true) and I(1) differ
// in their kind alone. That is why same() compares both.
StoredValue B(bool v) {
    return StoredValue{StoredValue::Kind::Bool, v ? 1 : 0};
}
StoredValue I(int32_t v) {
    return StoredValue{StoredValue::Kind::Int, v};
}

// With equal sizes and unique keys, finding each entry of a in b is enough; b cannot hold a
// further key. Two empty stores are the same.
bool same(const Values& a, const Values& b) {
    if (a.size() != b.size()) return false;
    for (const auto& e : a) {
        auto it = b.find(e.first);
        if (it == b.end() || it->second.kind != e.second.kind || it->second.value != e.second.value)
            return false;
    }
    return true;
}

// A file that cannot be opened gives the same empty text as an empty file. Binary mode keeps the
// bytes as they are, which the byte for byte comparisons need.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Everything a pipe gives until its writers have all closed it.
std::string readToEnd(int fd) {
    std::string out;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal is tried again; any other error ends the text just as the
        // end of the pipe does.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return out;
        out.append(buffer, static_cast<size_t>(n));
    }
}

// Reads one byte at a time so that nothing behind the newline is taken from the pipe: a later
// readToEnd on the same pipe still finds it. If the writers close first, the part read so far is
// returned.
std::string readLine(int fd) {
    std::string out;
    char c;
    while (read(fd, &c, 1) == 1 && c != '\n')
        out += c;
    return out;
}

// A pipe may take fewer bytes than offered, so the loop goes on from where the last write stopped.
// A failed write ends the calling process at once with status 4, without running destructors or
// the test framework's own exit steps.
void writeText(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) _exit(4);
        done += static_cast<size_t>(n);
    }
}

class FileStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(scratch_.path().empty());
        dir_ = scratch_.path();
        path_ = dir_ + "/settings.txt";
        // Messages below Warning are dropped, so an empty logged_ means that nothing was wrong,
        // not that nothing was said. The sink captures this fixture, so TearDown has to put the
        // previous one back before the fixture is destroyed.
        previousSink_ = setLogSink([this](LogLevel level, const std::string& text) {
            if (level >= LogLevel::Warning) logged_.push_back(text);
        });
    }
    void TearDown() override { setLogSink(previousSink_); }

    // Each call makes a backend and closes it again on return, which stands in for a new process.
    // A store that is still open elsewhere makes a load wait, so tests close their own backend on
    // the same path first, usually with an inner block.
    Values load(const std::string& path) {
        FileKeyValueBackend backend(path);
        Values values;
        backend.load(values);
        return values;
    }
    std::vector<std::string> filesInDir() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_))
            names.push_back(entry.path().filename().string());
        // The order in which a folder is listed is unspecified; sorting lets tests compare the
        // whole list.
        std::sort(names.begin(), names.end());
        return names;
    }

    jstest::ScratchDir scratch_{"js-store"};
    std::string dir_, path_;
    std::vector<std::string> logged_;
    LogSink previousSink_;
};

const Values kSample = {{"eweqq", B(true)},
                        {"fewwfw", B(false)},
                        {"fdsafwefa1", I(17)},
                        {"t_2_l_13", I(3)},
                        {"ts_2_ls_13", I(-250)}};

// Entries are written in the key order of the map, so "a%b c" comes before "eweqq" although it is
// listed second. The percent sign becomes %25, while the space inside the key stays as it is.
TEST(StoreFormat, TextIsTheDocumentedLayout) {
    // The checksums were worked out separately (zlib.crc32 over the lines before "end").
    EXPECT_EQ(formatStoreText({{"eweqq", B(true)}, {"a%b c", I(-7)}}),
              "juicestorm-store 1\n"
              "i -7 a%25b c\n"
              "b 1 eweqq\n"
              "end 2 2daa0361\n");
    EXPECT_EQ(formatStoreText({}), "juicestorm-store 1\nend 0 87791da3\n");
}

TEST(StoreFormat, KnownFileParses) {
    // The same two entries as above, but in the other order. A reader must not insist on sorted
    // keys, and the checksum covers the lines as they stand, which is why it differs from the one
    // above.
    const std::string text =
        "juicestorm-store 1\n"
        "b 1 eweqq\n"
        "i -7 a%25b c\n"
        "end 2 e1b188ee\n";
    StoreParseResult r = parseStoreText(text.data(), text.size());
    EXPECT_EQ(r.error, "");
    EXPECT_TRUE(same(r.values, {{"eweqq", B(true)}, {"a%b c", I(-7)}}));
}

TEST_F(FileStoreTest, ValuesComeBackInANewBackend) {
    // The keys are chosen to collide with the format: "%41" must not come back as "A", line breaks
    // and NUL bytes must not split a line, and a key that reads like an end line or an entry must
    // stay a key. The string lengths are given because a NUL would otherwise end the key early.
    const std::vector<Values> cases = {
        {},
        kSample,
        {{"min", I(INT32_MIN)}, {"max", I(INT32_MAX)}, {"zero", I(0)}, {"off", B(false)}},
        {{"", I(1)}, {" leading and trailing ", I(2)}, {"100%", I(3)}, {"%41", I(4)}},
        {{std::string("tab\tnew\nline\r\x7f", 15), B(true)}, {std::string("nul\0key", 7), I(5)}},
        {{"fr\xc3\xbc"
          "chte \xe6\x97\xa5",
          I(6)},
         {"end 3 00000000", I(7)},
         {"b 1 x", I(8)}},
        {{std::string(5000, 'k'), I(9)}},
    };
    // All cases share one path, so a save that kept anything of the case before it would show up
    // as an extra key. The writer is closed by its block before the file is loaded again.
    for (size_t i = 0; i < cases.size(); ++i) {
        {
            FileKeyValueBackend writer(path_);
            ASSERT_TRUE(writer.save(cases[i])) << "case " << i;
        }
        EXPECT_TRUE(same(load(path_), cases[i])) << "case " << i;
    }
    EXPECT_TRUE(logged_.empty());
}

TEST_F(FileStoreTest, MissingFileIsAnEmptyStoreAndMissingFoldersAreCreated) {
    const std::string nested = dir_ + "/a/b/c/settings.txt";
    // The first load finds neither the file nor its folders and must stay silent; the empty log at
    // the end covers this load as well as the later one.
    EXPECT_TRUE(load(nested).empty());
    {
        FileKeyValueBackend backend(nested);
        ASSERT_TRUE(backend.save(kSample));
    }
    EXPECT_TRUE(same(load(nested), kSample));
    EXPECT_TRUE(logged_.empty());
}

// One way to damage the file. Each case must give exactly one warning, which contains the reason
// and names both the store and the copy that was kept.
struct DamageCase {
    const char* name;
    std::string text;
    Values salvaged;     // what must still be read
    const char* reason;  // part of the warning
};

TEST_F(FileStoreTest, DamagedFilesAreKeptAsideAndTheReadableValuesSalvaged) {
    const std::string good = formatStoreText(kSample);
    std::string flipped = good;
    // The offset 3 in "i 17 " is the digit 7, so 17 becomes 19 while the end line keeps its old
    // checksum. The line itself is still readable, so the salvage is expected to hold 19.
    flipped[good.find("i 17 ") + 3] = '9';  // a value changed behind the checksum's back
    const std::string header = "juicestorm-store 1\n";
    const std::vector<DamageCase> cases = {
        {"empty", "", {}, "empty"},
        {"garbage", std::string("\x89PNG\r\n\x1a\n\0\0\0", 11), {}, "bad first line"},
        {"newer version", "juicestorm-store 2\nb 1 eweqq\nend 1 00000000\n", {}, "version"},
        {"no end line",
         header + "b 0 eweqq\ni 4 fdsafwefa1\n",
         {{"eweqq", B(false)}, {"fdsafwefa1", I(4)}},
         "no end line"},
        {"cut inside a number", header + "b 0 eweqq\ni 41", {{"eweqq", B(false)}}, "truncated"},
        {"bad line",
         header + "b 0 eweqq\nzzz\ni 4 fdsafwefa1\nend 3 00000000\n",
         {{"eweqq", B(false)}, {"fdsafwefa1", I(4)}},
         "line 3"},
        {"boolean of 2", header + "b 2 eweqq\ni 4 x\nend 2 00000000\n", {{"x", I(4)}}, "boolean"},
        {"number out of range",
         header + "i 2147483648 big\ni 1 x\nend 2 00000000\n",
         {{"x", I(1)}},
         "bad number"},
        {"leading zero", header + "i 07 x\nend 1 00000000\n", {}, "bad number"},
        {"unknown kind", header + "s 1 name\nend 1 00000000\n", {}, "unknown value kind"},
        {"bad escape", header + "i 1 a%4\nend 1 00000000\n", {}, "escape"},
        {"repeated key", header + "i 1 x\ni 2 x\nend 2 00000000\n", {{"x", I(1)}}, "repeated"},
        {"checksum", flipped,
         [] {
             Values v = kSample;
             v["fdsafwefa1"] = I(19);
             return v;
         }(),
         "checksum"},
        {"count", header + "i 1 x\nend 5 00000000\n", {{"x", I(1)}}, "counts 5"},
        {"data after the end", good + "i 5 late\n", kSample, "after the end"},
        {"windows line ends", header + "i 1 x\r\nend 1 00000000\r\n", {}, "line 2"},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path_, c.text);
        logged_.clear();
        std::string damagedCopy;
        {
            FileKeyValueBackend backend(path_);
            Values values;
            backend.load(values);
            EXPECT_TRUE(same(values, c.salvaged));
            ASSERT_EQ(logged_.size(), 1u);
            EXPECT_NE(logged_[0].find(path_), std::string::npos) << logged_[0];
            EXPECT_NE(logged_[0].find(c.reason), std::string::npos) << logged_[0];
            // The damaged file is kept byte for byte under a new name.
            damagedCopy = backend.damagedCopy();
            // Stops the case here if no copy was made, since searching the warning for an empty
            // name would succeed and prove nothing.
            ASSERT_FALSE(damagedCopy.empty());
            EXPECT_NE(logged_[0].find(damagedCopy), std::string::npos);
            EXPECT_EQ(readFile(damagedCopy), c.text);
        }
        // The salvage is already a sound file under the store's name: a start that flushes
        // nothing loses none of it.
        const std::string written = readFile(path_);
        EXPECT_EQ(written, formatStoreText(c.salvaged));
        logged_.clear();
        // This second load must find a sound file: no new warning, and the copy from the first
        // load is left untouched. The backend above was closed by its block beforehand.
        EXPECT_TRUE(same(load(path_), c.salvaged));
        EXPECT_TRUE(logged_.empty());
        EXPECT_EQ(readFile(damagedCopy), c.text);
        fs::remove(damagedCopy);
    }
}

TEST_F(FileStoreTest, EveryTruncationKeepsOnlyTrueValues) {
    const std::string good = formatStoreText(kSample);
    // The full length is left out, so each cut is a damaged file and must leave a copy. That
    // includes the last one, which lacks nothing but the final newline.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        writeFile(path_, good.substr(0, cut));
        FileKeyValueBackend backend(path_);
        Values values;
        backend.load(values);
        for (const auto& v : values) {
            auto it = kSample.find(v.first);
            // A line cut inside its key, such as "i 17 fdsa", would otherwise yield a key that was
            // never stored.
            ASSERT_NE(it, kSample.end()) << "cut at " << cut << " invented " << v.first;
            EXPECT_EQ(it->second.value, v.second.value) << "cut at " << cut;
        }
        EXPECT_FALSE(backend.damagedCopy().empty()) << "cut at " << cut;
        fs::remove(backend.damagedCopy());
    }
}

TEST_F(FileStoreTest, AnEarlierDamagedCopyIsNeverOverwritten) {
    // Numbers 1 and 3 are taken, so the first copy must fill the gap at 2. After that 1 to 3 are
    // all in use and the next copy must be 4. Each name keeps its own text, so the checks at the
    // end would show any overwriting.
    writeFile(path_ + ".damaged-1", "first");
    writeFile(path_ + ".damaged-3", "third");
    writeFile(path_, "second");
    Values values;
    {
        FileKeyValueBackend first(path_);
        first.load(values);
        EXPECT_EQ(first.damagedCopy(), path_ + ".damaged-2");
    }
    writeFile(path_, "fourth");
    FileKeyValueBackend second(path_);
    second.load(values);
    EXPECT_EQ(second.damagedCopy(), path_ + ".damaged-4");
    EXPECT_EQ(readFile(path_ + ".damaged-1"), "first");
    EXPECT_EQ(readFile(path_ + ".damaged-2"), "second");
    EXPECT_EQ(readFile(path_ + ".damaged-3"), "third");
    EXPECT_EQ(readFile(path_ + ".damaged-4"), "fourth");
}

TEST_F(FileStoreTest, LeftoverTemporaryFilesAreRemovedAtLoad) {
    {
        FileKeyValueBackend writer(path_);
        ASSERT_TRUE(writer.save(kSample));
    }
    // A leftover is recognised by the store's full file name followed by ".tmp-". The second file
    // belongs to another name in the same folder and must stay, as does the lock file.
    writeFile(path_ + ".tmp-abc123", "half a file");
    writeFile(dir_ + "/other.tmp-abc123", "not ours");
    EXPECT_TRUE(same(load(path_), kSample));
    EXPECT_EQ(filesInDir(),
              (std::vector<std::string>{"other.tmp-abc123", "settings.txt", "settings.txt.lock"}));
}

TEST_F(FileStoreTest, FailedWritesReturnFalseAndNameTheFileAndTheReason) {
    // A folder on the way is a plain file: the folder cannot be made.
    writeFile(dir_ + "/blocker", "x");
    FileKeyValueBackend blocked(dir_ + "/blocker/settings.txt");
    Values values;
    blocked.load(values);
    // Loading through the blocked path may log something of its own; clearing here makes the count
    // below that of the save alone.
    logged_.clear();
    EXPECT_FALSE(blocked.save(kSample));
    ASSERT_EQ(logged_.size(), 1u);
    EXPECT_NE(logged_[0].find(dir_ + "/blocker/settings.txt"), std::string::npos);
    EXPECT_NE(logged_[0].find(strerror(ENOTDIR)), std::string::npos) << logged_[0];

    // The store name is taken by a folder: it cannot be read, so it is never written over.
    fs::create_directory(path_);
    writeFile(path_ + "/keep", "precious");
    FileKeyValueBackend odd(path_);
    logged_.clear();
    odd.load(values);
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(logged_.size(), 1u);
    EXPECT_FALSE(odd.save(kSample));
    EXPECT_EQ(readFile(path_ + "/keep"), "precious");
    EXPECT_EQ(filesInDir(),
              (std::vector<std::string>{"blocker", "settings.txt", "settings.txt.lock"}));
}

// What else may stand under the store's name. None is opened for reading (a named pipe would block
// the start until something wrote to it), none is written over, and the game starts on defaults.
TEST_F(FileStoreTest, ANameThatIsNotAFileIsNeverReadNorWrittenOver) {
    // Each case makes its own kind of entry under the store's name and gives the word the warning
    // must contain. An ASSERT inside make leaves just that function, not the test, which then goes
    // on to the checks below.
    struct OddName {
        const char* name;
        std::function<void()> make;
        const char* says;
    };
    const std::vector<OddName> cases = {
        {"named pipe", [this] { ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0); }, "named pipe"},
        {"device", [this] { fs::create_symlink("/dev/zero", path_); }, "device"},
        {"folder", [this] { fs::create_directory(path_); }, "folder"},
    };
    for (const OddName& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        // symlink_status does not follow links. For the device case it reports the link itself, so
        // the comparison at the end would notice if a save had replaced the link with a plain
        // file.
        const auto type = fs::symlink_status(path_).type();
        logged_.clear();
        {
            FileKeyValueBackend backend(path_);
            Values values;
            backend.load(values);
            EXPECT_TRUE(values.empty());
            ASSERT_EQ(logged_.size(), 1u);
            EXPECT_NE(logged_[0].find(path_), std::string::npos) << logged_[0];
            EXPECT_NE(logged_[0].find(c.says), std::string::npos) << logged_[0];
            EXPECT_FALSE(backend.save(kSample));
        }
        EXPECT_EQ(fs::symlink_status(path_).type(), type);
        fs::remove(path_);
    }
}

// A second copy of the game started on the same store waits, saying so in one line, until the
// first has closed, and then starts from what the first saved last: neither writes over the other.
TEST_F(FileStoreTest, ASecondCopyWaitsForTheFirstToCloseAndLoadsWhatItSaved) {
    Values last = kSample;
    last["fdsafwefa1"] = I(40);
    int ready[2], go[2], said[2], got[2];
    ASSERT_EQ(pipe(ready) | pipe(go) | pipe(said) | pipe(got), 0);
    const pid_t first = fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        // Pipe ends a child keeps open would keep the parent's reads from ever ending.
        for (int fd : {said[0], said[1], got[0], got[1]})
            close(fd);
        FileKeyValueBackend store(path_);
        Values values;
        store.load(values);
        if (!store.save(kSample)) _exit(1);
        writeText(ready[1], "r\n");
        char byte;
        if (read(go[0], &byte, 1) != 1) _exit(2);
        _exit(store.save(last) ? 0 : 3);
    }
    close(ready[1]);
    ASSERT_EQ(readLine(ready[0]), "r");
    const pid_t second = fork();
    ASSERT_GE(second, 0);
    if (second == 0) {
        for (int fd : {ready[0], go[0], go[1]})
            close(fd);
        setLogSink([&](LogLevel, const std::string& text) { writeText(said[1], text + "\n"); });
        FileKeyValueBackend store(path_);
        Values values;
        store.load(values);
        writeText(got[1], formatStoreText(values));
        _exit(0);
    }
    close(said[1]);
    close(got[1]);
    // The line comes while the second copy waits; only then may the first save again.
    const std::string message = readLine(said[0]);
    EXPECT_NE(message.find(path_), std::string::npos) << message;
    EXPECT_NE(
        message.find("another running copy of the game (process " + std::to_string(first) + ")"),
        std::string::npos)
        << message;
    EXPECT_NE(message.find("waiting"), std::string::npos) << message;
    writeText(go[1], "g");
    int status = 0;
    ASSERT_EQ(waitpid(first, &status, 0), first);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string text = readToEnd(got[0]);
    ASSERT_EQ(waitpid(second, &status, 0), second);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(readToEnd(said[0]), "");  // one line, no more
    const StoreParseResult loaded = parseStoreText(text.data(), text.size());
    EXPECT_TRUE(same(loaded.values, last));
    for (int fd : {ready[0], go[0], go[1], said[0], got[0]})
        close(fd);
}

// Copies of the game starting while another one flushes in a loop never make one of its
// flushes fail (they once removed its temporary file in the middle of the write).
TEST_F(FileStoreTest, CopiesStartingBesideARunningOneNeverBreakItsFlushes) {
    Values other = kSample;
    other["t_1_l_2"] = I(3);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        setLogSink([](LogLevel, const std::string&) {});
        FileKeyValueBackend store(path_);
        Values values;
        store.load(values);
        writeText(ready[1], "r\n");
        int failed = 0;
        // Even rounds write the larger set and odd ones the sample. One more save of the sample
        // follows if none has failed, so a copy that loads the other set has read the file before
        // the writer was done.
        for (int n = 0; n < 400; ++n)
            failed += store.save(n % 2 ? kSample : other) ? 0 : 1;
        _exit(failed == 0 && store.save(kSample) ? 0 : 1);
    }
    close(ready[1]);
    ASSERT_EQ(readLine(ready[0]), "r");
    std::vector<pid_t> starters;
    // Starting them 200 microseconds apart spreads their loads over the writer's loop. Each must
    // wait for the writer, and its exit status tells whether it then saw the sample.
    for (int i = 0; i < 12; ++i) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            setLogSink([](LogLevel, const std::string&) {});
            FileKeyValueBackend store(path_);
            Values values;
            store.load(values);
            _exit(same(values, kSample) ? 0 : 1);
        }
        starters.push_back(child);
        usleep(200);
    }
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a flush of the writer failed";
    for (pid_t child : starters) {
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "a copy started before the writer ended did not load its last flush";
    }
    EXPECT_TRUE(same(load(path_), kSample));
    close(ready[0]);
}

// A damaged store's first start, killed before each step the disk must see (writing the salvage,
// its sync, naming the damaged copy, the renames and the folder syncs): the next start always
// finds at least the salvaged values under the store's name and the damaged bytes kept aside.
TEST_F(FileStoreTest, ASalvageKilledAtAnyStepLeavesTheSalvagedValues) {
    const std::string damaged =
        "juicestorm-store 1\ni 400 fdsafwefa1\ni 3 t_1_l_1\nzzz\nend 3 00000000\n";
    const Values salvaged = {{"fdsafwefa1", I(400)}, {"t_1_l_1", I(3)}};
    int steps = 0;
    for (int killAt = 1; killAt < 40; ++killAt) {
        SCOPED_TRACE("killed before step " + std::to_string(killAt));
        for (const std::string& name : filesInDir())
            fs::remove(dir_ + "/" + name);
        writeFile(path_, damaged);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            setLogSink([](LogLevel, const std::string&) {});
            int seen = 0;
            FileKeyValueBackend::setStepHook([&seen, killAt](const char*) {
                if (++seen == killAt) _exit(9);
                return 0;
            });
            FileKeyValueBackend store(path_);
            Values values;
            store.load(values);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        logged_.clear();
        {
            FileKeyValueBackend next(path_);
            Values values;
            next.load(values);
            EXPECT_TRUE(same(values, salvaged));
        }
        // Whatever the cut, the damaged bytes are kept once, and a third start is clean.
        int copies = 0;
        for (const std::string& name : filesInDir()) {
            if (name.find(".damaged-") == std::string::npos) continue;
            ++copies;
            EXPECT_EQ(readFile(dir_ + "/" + name), damaged);
        }
        EXPECT_EQ(copies, 1);
        logged_.clear();
        EXPECT_TRUE(same(load(path_), salvaged));
        EXPECT_TRUE(logged_.empty()) << logged_[0];
        if (WEXITSTATUS(status) == 0) {
            steps = killAt - 1;
            break;
        }
        ASSERT_EQ(WEXITSTATUS(status), 9);
    }
    // Write, sync, link, folder sync, rename, folder sync.
    EXPECT_EQ(steps, 6);
}

// The disk is full at the first start after damage: the damaged file stays under the store's
// name, the warning says the salvage was not saved and why, and the first save that can write
// keeps the damaged file aside and replaces it.
TEST_F(FileStoreTest, ADamagedStoreOnAFullDiskIsKeptUntilItsSalvageIsWritten) {
    const std::string damaged = "juicestorm-store 1\ni 400 fdsafwefa1\nzzz\nend 2 00000000\n";
    const Values salvaged = {{"fdsafwefa1", I(400)}};
    writeFile(path_, damaged);
    FileKeyValueBackend::setStepHook(
        [](const char* step) { return strcmp(step, "write") == 0 ? ENOSPC : 0; });
    FileKeyValueBackend store(path_);
    Values values;
    store.load(values);
    EXPECT_TRUE(same(values, salvaged));
    ASSERT_EQ(logged_.size(), 1u);
    EXPECT_NE(logged_[0].find(path_), std::string::npos) << logged_[0];
    EXPECT_NE(logged_[0].find(strerror(ENOSPC)), std::string::npos) << logged_[0];
    EXPECT_EQ(logged_[0].find("saved again"), std::string::npos) << logged_[0];
    EXPECT_EQ(readFile(path_), damaged);

    Values more = salvaged;
    more["t_1_l_1"] = I(3);
    logged_.clear();
    EXPECT_FALSE(store.save(more));
    ASSERT_EQ(logged_.size(), 1u);
    EXPECT_NE(logged_[0].find(strerror(ENOSPC)), std::string::npos) << logged_[0];
    EXPECT_EQ(readFile(path_), damaged);
    EXPECT_EQ(filesInDir(), (std::vector<std::string>{"settings.txt", "settings.txt.lock"}));

    FileKeyValueBackend::setStepHook(nullptr);
    EXPECT_TRUE(store.save(more));
    EXPECT_EQ(store.damagedCopy(), path_ + ".damaged-1");
    EXPECT_EQ(readFile(path_ + ".damaged-1"), damaged);
    EXPECT_EQ(readFile(path_), formatStoreText(more));
    EXPECT_TRUE(store.save(salvaged));  // from now on plain saves
    EXPECT_EQ(readFile(path_), formatStoreText(salvaged));
    EXPECT_EQ(readFile(path_ + ".damaged-1"), damaged);
}

// A clean-up tool deletes the lock file while the game runs: a second copy still waits for the
// first, so it neither removes the first's temporary files nor writes its older view last.
TEST_F(FileStoreTest, TheLockHoldsWhenItsFileIsDeleted) {
    Values early = {{"fdsafwefa1", I(71)}};
    Values late = {{"fdsafwefa1", I(400)}};
    int ready[2], go[2], said[2];
    ASSERT_EQ(pipe(ready) | pipe(go) | pipe(said), 0);
    const pid_t first = fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        close(said[0]);
        close(said[1]);
        setLogSink([](LogLevel, const std::string&) {});
        FileKeyValueBackend store(path_);
        Values values;
        store.load(values);
        if (!store.save(early)) _exit(1);
        writeText(ready[1], "r\n");
        char byte;
        if (read(go[0], &byte, 1) != 1) _exit(2);
        _exit(store.save(late) ? 0 : 3);
    }
    close(ready[1]);
    ASSERT_EQ(readLine(ready[0]), "r");
    ASSERT_EQ(unlink((path_ + ".lock").c_str()), 0);
    const pid_t second = fork();
    ASSERT_GE(second, 0);
    if (second == 0) {
        for (int fd : {ready[0], go[0], go[1]})
            close(fd);
        setLogSink([&](LogLevel, const std::string& text) { writeText(said[1], text + "\n"); });
        FileKeyValueBackend store(path_);
        Values values;
        store.load(values);
        writeText(said[1], "loaded\n");
        _exit(store.save(values) ? 0 : 1);
    }
    close(said[1]);
    const std::string message = readLine(said[0]);
    EXPECT_NE(message.find("waiting"), std::string::npos) << message;
    writeText(go[1], "g");
    int status = 0;
    ASSERT_EQ(waitpid(first, &status, 0), first);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_EQ(waitpid(second, &status, 0), second);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(same(load(path_), late));
    for (int fd : {ready[0], go[0], go[1], said[0]})
        close(fd);
}

// A copy waiting for another copy's lock gives the wait up as soon as its program asks (Ctrl-C on
// the desktop), and then writes nothing.
TEST_F(FileStoreTest, AWaitForTheLockEndsWhenTheProgramGivesUp) {
    FileKeyValueBackend holder(path_);
    Values values;
    holder.load(values);
    ASSERT_TRUE(holder.save(kSample));
    int said[2];
    ASSERT_EQ(pipe(said), 0);
    const pid_t waiter = fork();
    ASSERT_GE(waiter, 0);
    if (waiter == 0) {
        static volatile sig_atomic_t stop = 0;
        signal(SIGTERM, [](int) { stop = 1; });
        FileKeyValueBackend::setLockWaitCancel([] { return stop != 0; });
        setLogSink([&](LogLevel, const std::string& text) { writeText(said[1], text + "\n"); });
        FileKeyValueBackend store(path_);
        Values loaded;
        store.load(loaded);
        writeText(said[1], store.waitCancelled() ? "gave up\n" : "loaded\n");
        const bool saved = store.save({{"fdsafwefa1", I(1)}});
        _exit(saved ? 1 : 0);
    }
    close(said[1]);
    EXPECT_NE(readLine(said[0]).find("waiting"), std::string::npos);
    kill(waiter, SIGTERM);
    EXPECT_EQ(readLine(said[0]), "gave up");
    int status = 0;
    ASSERT_EQ(waitpid(waiter, &status, 0), waiter);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    close(said[0]);
    EXPECT_EQ(readFile(path_), formatStoreText(kSample));
}

// A store kept elsewhere (a synced folder) and linked in: saves and salvage go to the file the
// link names, beside it, and the link stays. A store with another hard link says once that a save
// parts the names.
TEST_F(FileStoreTest, ALinkedStoreIsWrittenThroughItsLink) {
    fs::create_directory(dir_ + "/synced");
    const std::string target = dir_ + "/synced/settings.txt";
    writeFile(target, formatStoreText(kSample));
    fs::create_symlink("synced/settings.txt", path_);
    Values more = kSample;
    more["t_1_l_1"] = I(3);
    {
        FileKeyValueBackend store(path_);
        Values values;
        store.load(values);
        EXPECT_TRUE(same(values, kSample));
        EXPECT_EQ(store.target(), dir_ + "/synced/settings.txt");
        EXPECT_TRUE(store.save(more));
    }
    EXPECT_TRUE(fs::is_symlink(path_));
    EXPECT_EQ(readFile(target), formatStoreText(more));

    const std::string damaged = "juicestorm-store 1\ni 9 x\nzzz\nend 2 00000000\n";
    writeFile(target, damaged);
    {
        FileKeyValueBackend store(path_);
        Values values;
        store.load(values);
        EXPECT_EQ(store.damagedCopy(), target + ".damaged-1");
    }
    EXPECT_TRUE(fs::is_symlink(path_));
    EXPECT_EQ(readFile(target), formatStoreText({{"x", I(9)}}));
    EXPECT_EQ(readFile(target + ".damaged-1"), damaged);
    for (const auto& entry : fs::recursive_directory_iterator(dir_))
        EXPECT_EQ(entry.path().string().find(".tmp-"), std::string::npos) << entry.path();

    const std::string plain = dir_ + "/plain.txt";
    writeFile(plain, formatStoreText(kSample));
    fs::create_hard_link(plain, dir_ + "/backup.txt");
    logged_.clear();
    FileKeyValueBackend store(plain);
    Values values;
    store.load(values);
    ASSERT_EQ(logged_.size(), 1u);
    EXPECT_NE(logged_[0].find(plain), std::string::npos) << logged_[0];
    EXPECT_NE(logged_[0].find("1 other hard link"), std::string::npos) << logged_[0];
    EXPECT_TRUE(store.save(more));
    EXPECT_TRUE(store.save(kSample));
    EXPECT_EQ(logged_.size(), 1u);
}

// A store that went through a tool writing Windows line ends is the same store; text from a
// file reaches messages with its control bytes escaped.
TEST_F(FileStoreTest, WindowsLineEndsReadAsTheSameFormatAndMessagesEscapeControlBytes) {
    std::string crlf;
    for (char c : formatStoreText(kSample)) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    writeFile(path_, crlf);
    logged_.clear();
    {
        FileKeyValueBackend store(path_);
        Values values;
        store.load(values);
        EXPECT_TRUE(same(values, kSample));
        EXPECT_TRUE(store.damagedCopy().empty());
    }
    EXPECT_TRUE(logged_.empty()) << logged_[0];

    writeFile(path_, "juicestorm-store 2\x1b[2J\r\nend 0 00000000\r\n");
    logged_.clear();
    load(path_);
    ASSERT_EQ(logged_.size(), 1u);
    EXPECT_NE(logged_[0].find("unknown format version '2\\x1b[2J\\r'"), std::string::npos)
        << logged_[0];
    EXPECT_EQ(logged_[0].find_first_of("\r\x1b"), std::string::npos);
}

// A child process flushes two complete states in turn as fast as it can; the parent kills it
// with SIGKILL at random moments. Whatever is left must load cleanly as one state or the other.
TEST_F(FileStoreTest, AKilledWriterLeavesTheOldOrTheNewFileNeverAMix) {
    // The two states share no key and differ greatly in size, 5 entries against 300, so a partly
    // replaced file cannot pass for either. The largest number is 299 * 7919 = 2367781, well
    // within 32 bits.
    Values a = kSample;
    Values b;
    for (int i = 0; i < 300; ++i)
        b["level " + std::to_string(i)] = I(i * 7919);
    {
        FileKeyValueBackend first(path_);
        ASSERT_TRUE(first.save(a));
    }
    // The fixed seed repeats the same delays of 0 to 7999 microseconds in each run; where a kill
    // falls within a write still depends on the machine.
    std::mt19937 rng(12345);
    int sawA = 0, sawB = 0, leftovers = 0;
    for (int round = 0; round < 200; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            FileKeyValueBackend writer(path_);
            // Reported before the first save, so a kill after a very short delay can also find the
            // file as the previous round left it.
            if (write(ready[1], "r", 1) != 1) _exit(3);
            for (unsigned n = 0;; ++n)
                writer.save(n % 2 ? a : b);
        }
        close(ready[1]);
        char byte;
        ASSERT_EQ(read(ready[0], &byte, 1), 1);
        close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 8000));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // Confirms that the child was ended by the signal; a child that left by itself through
        // _exit would make the round meaningless.
        ASSERT_TRUE(WIFSIGNALED(status));

        // Counted before the reader loads, because loading removes the leftover temporary files.
        for (const std::string& name : filesInDir())
            if (name.find(".tmp-") != std::string::npos) ++leftovers;
        logged_.clear();
        FileKeyValueBackend reader(path_);
        Values values;
        reader.load(values);
        // The text after the check is evaluated when it fails, and then logged_ has at least one
        // entry, so the index is valid.
        ASSERT_TRUE(logged_.empty()) << "round " << round << ": " << logged_[0];
        ASSERT_TRUE(reader.damagedCopy().empty());
        if (same(values, a)) {
            ++sawA;
        } else {
            ASSERT_TRUE(same(values, b)) << "round " << round << ": neither state";
            ++sawB;
        }
    }
    EXPECT_EQ(filesInDir(), (std::vector<std::string>{"settings.txt", "settings.txt.lock"}));
    // These counts are recorded for information and not checked, since how many kills hit a write
    // is a matter of timing.
    RecordProperty("states_a", sawA);
    RecordProperty("states_b", sawB);
    RecordProperty("kills_during_a_write", leftovers);
}

}  // namespace
