// The recording reader against malformed recordings: every field of the wrong type, out of its
// range or missing is refused with the line and the reason, never an exception or a number cut
// down to fit; and files that are not recordings are refused by name.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "recording.h"

namespace {

const std::string kHeader =
    "{\"recording\":\"juicestorm\",\"version\":1,\"seed\":7,\"level\":3,\"theme\":1,"
    "\"frameSize\":[1280,720],\"store\":{\"eweqq\":true,\"fdsafwefa1\":4}}";
// The one point is an id, an x and a y, in that order: touch 3 at x 10.5, y 20.
const std::string kFrame0 =
    "{\"f\":0,\"dt\":0.016,\"in\":[{\"touch\":\"down\",\"points\":[[3,10.5,20]]}]}";
const std::string kEnd1 = "{\"end\":true,\"frames\":1,\"dump\":{\"t\":0}}";

std::string lines(const std::vector<std::string>& all) {
    std::string text;
    for (const std::string& line : all)
        text += line + "\n";
    return text;
}

// Gives kHeader with the value of one field swapped for raw JSON text, so the value can have the
// wrong type. With "level" and "41", the text up to and including the key's colon is kept, the 3
// is skipped, and the rest follows from the comma on. The field must be one that kHeader has,
// since the search result is used unchecked.
std::string withHeader(const std::string& field, const std::string& value) {
    std::string h = kHeader;
    const std::string key = "\"" + field + "\":";
    const size_t at = h.find(key);
    const size_t from = at + key.size();
    size_t to = from;
    int depth = 0;
    // The old value ends at the first comma or closing brace outside any bracket. The depth
    // carries the scan over the comma inside [1280,720] and over the store's own closing brace,
    // stopping at the brace that closes the header. Quotes are not tracked, which holds as long as
    // no string value in kHeader contains a bracket, brace or comma.
    while (to < h.size() && (depth > 0 || (h[to] != ',' && h[to] != '}'))) {
        if (h[to] == '[' || h[to] == '{') ++depth;
        if (h[to] == ']' || h[to] == '}') --depth;
        ++to;
    }
    return h.substr(0, from) + value + h.substr(to);
}

// Wraps one input in an otherwise valid frame 0, so that the input alone can be the cause of a
// refusal.
std::string frameWith(const std::string& input) {
    return "{\"f\":0,\"dt\":0.016,\"in\":[" + input + "]}";
}

TEST(Recording, AWellFormedRecordingReadsBackExactly) {
    const std::string text = lines({kHeader, kFrame0, kEnd1});
    recording::Recording rec;
    std::string error;
    ASSERT_TRUE(recording::parseRecording(text.data(), text.size(), "game.rec", rec, error))
        << error;
    EXPECT_EQ(rec.seed, 7);
    EXPECT_EQ(rec.level, 3);
    EXPECT_EQ(rec.theme, 1);
    EXPECT_EQ(rec.store.at("fdsafwefa1").value, 4);
    ASSERT_EQ(rec.frames.size(), 1u);
    ASSERT_EQ(rec.frames[0].input.size(), 1u);
    EXPECT_EQ(rec.frames[0].input[0].ids, std::vector<int>{3});
    EXPECT_FLOAT_EQ(rec.frames[0].input[0].xs[0], 10.5f);
    EXPECT_TRUE(rec.finished);
}

TEST(Recording, ASessionFromTheTitleScreenAndItsLetterboxReadBack) {
    const std::string text =
        lines({withHeader("level", "0"), frameWith("{\"fit\":\"letterbox\"}"), kEnd1});
    recording::Recording rec;
    std::string error;
    ASSERT_TRUE(recording::parseRecording(text.data(), text.size(), "game.rec", rec, error))
        << error;
    EXPECT_EQ(rec.level, 0);
    ASSERT_EQ(rec.frames.size(), 1u);
    ASSERT_EQ(rec.frames[0].input.size(), 1u);
    EXPECT_EQ(rec.frames[0].input[0].kind, recording::RecordedInput::Kind::Fit);
    EXPECT_EQ(rec.frames[0].input[0].name, "letterbox");
}

// One malformed text and its expected refusal: the line counts from 1, and says is a piece of the
// message that may stand anywhere after the line number.
struct BadRecording {
    const char* what;
    std::string text;
    int line;
    const char* says;
};

// Input the game received in the last poll before it ended (a close or a signal right after the
// poll) has no frame of its own: the end line holds it, so a replay delivers all of it.
TEST(Recording, InputAfterTheLastFrameIsKeptInTheEndLine) {
    char folder[] = "/tmp/js-rec-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/last-poll.rec";
    {
        recording::Recording header;
        recording::Recorder recorder;
        std::string error;
        ASSERT_TRUE(recorder.open(path, header, error)) << error;
        recording::RecordedInput down;
        down.kind = recording::RecordedInput::Kind::Touch;
        down.name = "down";
        down.ids = {1};
        down.xs = {10};
        down.ys = {20};
        recorder.input(down);
        recorder.frame(1.0 / 60);
        recording::RecordedInput up = down;
        up.name = "up";
        recording::RecordedInput back;
        back.kind = recording::RecordedInput::Kind::Key;
        back.name = "back";
        recorder.input(up);
        recorder.input(back);
        recorder.finish("{\"t\":0}");
    }
    recording::Recording read;
    std::string error;
    ASSERT_TRUE(recording::readRecording(path, read, error)) << error;
    ASSERT_EQ(read.frames.size(), 1u);
    ASSERT_EQ(read.frames[0].input.size(), 1u);
    ASSERT_EQ(read.finalInput.size(), 2u);
    EXPECT_EQ(read.finalInput[0].name, "up");
    EXPECT_EQ(read.finalInput[0].xs, std::vector<float>{10});
    EXPECT_EQ(read.finalInput[1].kind, recording::RecordedInput::Kind::Key);
    EXPECT_EQ(read.finalInput[1].name, "back");
    std::remove(path.c_str());
    rmdir(folder);

    // A bad input in the end line is refused like one in a frame.
    recording::Recording bad;
    const std::string text =
        lines({kHeader, kFrame0, "{\"end\":true,\"frames\":1,\"in\":[{\"key\":\"home\"}]}"});
    EXPECT_FALSE(recording::parseRecording(text.data(), text.size(), "x.rec", bad, error));
    EXPECT_NE(error.find("x.rec line 3"), std::string::npos) << error;
}

TEST(Recording, MalformedRecordingsAreRefusedWithTheLineAndTheReason) {
    const std::vector<BadRecording> cases = {
        {"empty", "", 1, "empty"},
        {"not JSON", lines({"{nope"}), 1, "not a JSON object"},
        {"a list", lines({"[1,2]"}), 1, "not a JSON object"},
        {"tag is a number", lines({withHeader("recording", "5"), kEnd1}), 1,
         "not a Juice Storm recording"},
        {"no tag", lines({"{\"version\":1}"}), 1, "not a Juice Storm recording"},
        {"version is text", lines({withHeader("version", "\"1\""), kEnd1}), 1, "\"version\""},
        {"version wraps to 1", lines({withHeader("version", "4294967297"), kEnd1}), 1,
         "\"version\""},
        {"another version", lines({withHeader("version", "2"), kEnd1}), 1, "version 2"},
        {"theme wraps to 1", lines({withHeader("theme", "4294967297"), kFrame0, kEnd1}), 1,
         "\"theme\" must be a whole number from 0 to 4"},
        {"theme is a fraction", lines({withHeader("theme", "1.5"), kEnd1}), 1, "\"theme\""},
        {"level past 40", lines({withHeader("level", "41"), kEnd1}), 1, "\"level\""},
        {"level past uint64", lines({withHeader("level", "18446744073709551615"), kEnd1}), 1,
         "\"level\""},
        {"seed is text", lines({withHeader("seed", "\"x\""), kEnd1}), 1, "\"seed\""},
        {"no frame size", lines({withHeader("frameSize", "null"), kEnd1}), 1, "frameSize"},
        {"frame size of text", lines({withHeader("frameSize", "[\"a\",2]"), kEnd1}), 1,
         "frameSize"},
        {"store is a list", lines({withHeader("store", "[1]"), kEnd1}), 1, "store must be"},
        {"stored value too big", lines({withHeader("store", "{\"x\":4294967296}"), kEnd1}), 1,
         "stored value of \"x\""},
        {"stored text", lines({withHeader("store", "{\"x\":\"1\"}"), kEnd1}), 1,
         "neither bool nor integer"},
        {"frame number is text", lines({kHeader, "{\"f\":\"0\",\"dt\":0.01,\"in\":[]}", kEnd1}), 2,
         "\"f\""},
        {"frames out of order", lines({kHeader, "{\"f\":1,\"dt\":0.01,\"in\":[]}", kEnd1}), 2,
         "in order"},
        {"dt is text", lines({kHeader, "{\"f\":0,\"dt\":\"x\",\"in\":[]}", kEnd1}), 2, "dt"},
        {"dt too long", lines({kHeader, "{\"f\":0,\"dt\":2,\"in\":[]}", kEnd1}), 2, "dt"},
        {"in is an object", lines({kHeader, "{\"f\":0,\"dt\":0.01,\"in\":{}}", kEnd1}), 2,
         "\"in\""},
        {"input is a number", lines({kHeader, frameWith("5"), kEnd1}), 2, "must be an object"},
        {"touch is a number", lines({kHeader, frameWith("{\"touch\":1,\"points\":[[1,2,3]]}")}), 2,
         "\"touch\" must be a string"},
        {"touch without points", lines({kHeader, frameWith("{\"touch\":\"down\"}"), kEnd1}), 2,
         "one to 64 points"},
        {"points an object",
         lines({kHeader, frameWith("{\"touch\":\"down\",\"points\":{}}"), kEnd1}), 2,
         "one to 64 points"},
        {"touch id is text",
         lines({kHeader, frameWith("{\"touch\":\"down\",\"points\":[[\"a\",1,2]]}"), kEnd1}), 2,
         "touch id"},
        {"touch id wraps",
         lines({kHeader, frameWith("{\"touch\":\"down\",\"points\":[[4294967297,1,2]]}"), kEnd1}),
         2, "touch id"},
        {"touch x is text",
         lines({kHeader, frameWith("{\"touch\":\"down\",\"points\":[[1,\"x\",2]]}"), kEnd1}), 2,
         "x and y"},
        {"touch far away",
         lines({kHeader, frameWith("{\"touch\":\"down\",\"points\":[[1,1e300,2]]}"), kEnd1}), 2,
         "x and y"},
        {"key is a number", lines({kHeader, frameWith("{\"key\":4}"), kEnd1}), 2,
         "\"key\" must be a string"},
        {"unknown key", lines({kHeader, frameWith("{\"key\":\"home\"}"), kEnd1}), 2, "unknown key"},
        {"app is a list", lines({kHeader, frameWith("{\"app\":[]}"), kEnd1}), 2,
         "\"app\" must be a string"},
        {"resize of text", lines({kHeader, frameWith("{\"resize\":\"big\"}"), kEnd1}), 2, "resize"},
        {"unknown fit", lines({kHeader, frameWith("{\"fit\":\"zoom\"}"), kEnd1}), 2, "unknown fit"},
        {"level below 0", lines({withHeader("level", "-1"), kEnd1}), 1, "\"level\""},
        {"unknown input", lines({kHeader, frameWith("{\"tilt\":1}"), kEnd1}), 2, "unknown input"},
        {"end frames is text", lines({kHeader, kFrame0, "{\"end\":true,\"frames\":\"1\"}"}), 3,
         "number of frames"},
        {"end miscounts", lines({kHeader, kFrame0, "{\"end\":true,\"frames\":2}"}), 3,
         "number of frames"},
        {"more after the end", lines({kHeader, kFrame0, kEnd1, kFrame0}), 4, "after the end"},
        {"never ended", lines({kHeader, kFrame0}), 2, "did not end"},
    };
    for (const BadRecording& c : cases) {
        SCOPED_TRACE(c.what);
        recording::Recording rec;
        std::string error;
        EXPECT_FALSE(
            recording::parseRecording(c.text.data(), c.text.size(), "game.rec", rec, error));
        const std::string prefix = "game.rec line " + std::to_string(c.line) + ": ";
        EXPECT_EQ(error.rfind(prefix, 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

TEST(Recording, FilesThatAreNotRecordingsAreRefusedByName) {
    char folder[] = "/tmp/js-recording-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string dir = folder;
    const std::string fifo = dir + "/pipe.rec";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string device = dir + "/zero.rec";
    ASSERT_EQ(symlink("/dev/zero", device.c_str()), 0);
    struct Case {
        std::string path;
        const char* says;
    };
    for (const Case& c : {Case{dir, "folder"}, Case{fifo, "named pipe"}, Case{device, "device"},
                          Case{dir + "/missing.rec", "cannot open"}}) {
        recording::Recording rec;
        std::string error;
        EXPECT_FALSE(recording::readRecording(c.path, rec, error)) << c.path;
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    std::remove(fifo.c_str());
    std::remove(device.c_str());
    rmdir(folder);

    // A line past the limit is refused by its length, before it is parsed.
    const std::string text =
        kHeader + "\n" + std::string(recording::kMaxRecordingLine + 1, ' ') + "\n";
    recording::Recording rec;
    std::string error;
    EXPECT_FALSE(recording::parseRecording(text.data(), text.size(), "long.rec", rec, error));
    EXPECT_NE(error.find("long.rec line 2: the line is longer than 64 MiB"), std::string::npos)
        << error;
}

}  // namespace
