// Host calls: the conversion of the game's UTF-8 into the modified UTF-8 a JVM takes, and the
// native stand-in that records every request when there is no JVM.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/host_calls.h"

using namespace engine;

namespace {

// Turns bytes into spaced two-digit hex, so a failed comparison shows zeros and ill-formed
// sequences legibly: the bytes C0 80 become "c0 80".
std::string hex(const std::string& bytes) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    // The unsigned type matters: where char is signed, 0xC0 would be negative and c >> 4 would
    // index before the start of kHex.
    for (unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

// Takes ints because a braced list of chars would reject constants such as 0xC0 as narrowing where
// char is signed. Appending one value at a time also keeps zero bytes.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

const std::string kReplacement = "\xef\xbf\xbd";  // U+FFFD

struct Conversion {
    const char* name;
    std::string in;
    std::string out;
};

// Ill-formed input is replaced, not dropped. A cut-off but so far valid prefix gives one U+FFFD
// (E6 97 at the end), while bytes that cannot form a prefix together give one each: ED A0 80 gives
// three, because A0 may not follow ED.
TEST(ModifiedUtf8, ConvertsEveryKindOfInput) {
    const std::vector<Conversion> cases = {
        {"ascii", "com.kestrelplay.x", "com.kestrelplay.x"},
        {"empty", "", ""},
        {"embedded zero", std::string("a\0b", 3), bytes({'a', 0xC0, 0x80, 'b'})},
        {"only zeros", std::string(2, '\0'), bytes({0xC0, 0x80, 0xC0, 0x80})},
        {"two-byte", "\xc3\xa4", "\xc3\xa4"},
        {"three-byte", "\xe6\x97\xa5", "\xe6\x97\xa5"},
        {"highest BMP", "\xef\xbf\xbf", "\xef\xbf\xbf"},
        // U+1F600 is the pair D83D DE00, each half written in three bytes.
        {"supplementary", "\xf0\x9f\x98\x80", bytes({0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80})},
        {"U+10000", "\xf0\x90\x80\x80", bytes({0xED, 0xA0, 0x80, 0xED, 0xB0, 0x80})},
        {"U+10FFFF", "\xf4\x8f\xbf\xbf", bytes({0xED, 0xAF, 0xBF, 0xED, 0xBF, 0xBF})},
        {"stray continuation", bytes({'a', 0x80, 'b'}), "a" + kReplacement + "b"},
        {"invalid lead bytes", bytes({0xC0, 0xC1, 0xF5, 0xFF}),
         kReplacement + kReplacement + kReplacement + kReplacement},
        {"over-long slash", bytes({0xC0, 0xAF}), kReplacement + kReplacement},
        {"over-long three-byte", bytes({0xE0, 0x80, 0xAF}),
         kReplacement + kReplacement + kReplacement},
        {"encoded surrogate", bytes({0xED, 0xA0, 0x80}),
         kReplacement + kReplacement + kReplacement},
        {"above U+10FFFF", bytes({0xF4, 0x90, 0x80, 0x80}),
         kReplacement + kReplacement + kReplacement + kReplacement},
        {"cut-off at the end", bytes({'a', 0xE6, 0x97}), "a" + kReplacement},
        {"cut-off four-byte then ascii", bytes({0xF0, 0x9F, 0x98, 'z'}), kReplacement + "z"},
        {"cut-off then a good character", bytes({0xE6, 0xC3, 0xA4}), kReplacement + "\xc3\xa4"},
    };
    for (const Conversion& c : cases) {
        const std::string got = modifiedUtf8FromUtf8(c.in);
        EXPECT_EQ(hex(got), hex(c.out)) << c.name;
        // A zero byte would end the C string early for its reader, so an embedded zero has to come
        // out as C0 80.
        EXPECT_EQ(got.find('\0'), std::string::npos) << c.name;
    }
}

TEST(ModifiedUtf8, NoInputLeavesAZeroByteOrAnInvalidSequence) {
    // Every two-byte input: the output must be zero-free and made only of well-formed 1-3 byte
    // sequences (modified UTF-8 never has four-byte forms).
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            const std::string out = modifiedUtf8FromUtf8(bytes({a, b}));
            for (size_t i = 0; i < out.size();) {
                const unsigned char c = static_cast<unsigned char>(out[i]);
                // The lead byte gives the sequence length: 0xE6 & 0xF0 is 0xE0, so 3. A stray
                // continuation byte or a lead of 0xF0 and above gives 0.
                size_t length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 0;
                ASSERT_NE(c, 0) << a << "," << b;
                // This has to stop the test, since a length of 0 would never advance i.
                ASSERT_NE(length, 0u) << a << "," << b;
                // Keeps the reads of out[i + k] below inside the string.
                ASSERT_LE(i + length, out.size());
                for (size_t k = 1; k < length; ++k)
                    ASSERT_EQ(static_cast<unsigned char>(out[i + k]) & 0xC0, 0x80);
                i += length;
            }
        }
    }
}

// Stands in for a host's own implementation. It notes the method, with "=" and the value if there
// is one, and ignores the class name.
class CountingCalls : public HostCalls {
public:
    void callStaticVoid(const std::string&, const std::string& method) override {
        seen.push_back(method);
    }
    void callStaticVoidString(const std::string&, const std::string& method,
                              const std::string& value) override {
        seen.push_back(method + "=" + value);
    }
    std::vector<std::string> seen;
};

TEST(HostCalls, StandInRecordsRequestsInOrderUntilAHostInstallsItsOwn) {
    nativeHostStandIn().takeRequests();
    hostCalls().callStaticVoid("a/B", "first");
    // The explicit length keeps the zero byte; from the literal alone the string would end after
    // "x".
    hostCalls().callStaticVoidString("a/B", "second", std::string("x\0y", 3));

    CountingCalls counting;
    setHostCalls(&counting);
    hostCalls().callStaticVoid("a/B", "third");
    setHostCalls(nullptr);
    hostCalls().callStaticVoid("c/D", "fourth");

    EXPECT_EQ(counting.seen, std::vector<std::string>{"third"});
    const std::vector<HostRequest> got = nativeHostStandIn().takeRequests();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].className, "a/B");
    EXPECT_EQ(got[0].method, "first");
    EXPECT_FALSE(got[0].hasArgument);
    EXPECT_EQ(got[1].method, "second");
    EXPECT_TRUE(got[1].hasArgument);
    EXPECT_EQ(got[1].argument, std::string("x\0y", 3));
    EXPECT_EQ(got[2].className, "c/D");
    EXPECT_EQ(got[2].method, "fourth");
    // Taking the requests empties the list, so a second take finds nothing.
    EXPECT_TRUE(nativeHostStandIn().takeRequests().empty());
}

}  // namespace
