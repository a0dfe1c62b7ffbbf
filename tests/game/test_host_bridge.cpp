// The host bridge without a JVM: the Base64 decoder and the identifier cipher, the identifier
// table as the host reads it, and the requests the native stand-in records.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/host_calls.h"
#include "juicestorm_config.h"
#include "services/AAABridge.h"
#include "services/AAAUtility.h"
#include "services/HostCallHelpers.h"

namespace {

const char kNoSuchId[] = "ERROR:OOPS!empty";

// The expected room is three bytes for each started group of four alphabet characters, plus one
// for the closing zero. TWFuTQ has six characters, so two groups and 2 * 3 + 1 = 7, though only
// four bytes come out. The count ends at the first character outside the alphabet, and = is
// outside it too, so TQ==TWFu counts two characters and answers 4.
struct Base64Case {
    const char* name;
    std::string text;
    std::string bytes;  // what Base64decode writes
    int room;           // what Base64decode_len answers
};

TEST(Base64, DecodesFullAndShortGroupsAndStopsOutsideTheAlphabet) {
    const std::vector<Base64Case> cases = {
        {"empty", "", "", 1},
        {"one full group", "TWFu", "Man", 4},
        {"two = of padding", "TQ==", "M", 4},
        {"one = of padding", "TWE=", "Ma", 4},
        {"last group of 2 without padding", "TWFuTQ", "ManM", 7},
        {"last group of 3 without padding", "TWFuTWE", "ManMa", 7},
        {"last group of 1 gives nothing", "TWFuT", "Man", 7},
        {"stops at a character outside the alphabet", "TWFu*TWFu", "Man", 4},
        {"stops inside a group", "TW-Fu", "M", 4},
        {"stops at a space", "TWFu TWFu", "Man", 4},
        {"stops at padding in the middle", "TQ==TWFu", "M", 4},
        {"url-safe characters are outside", "_-8", "", 1},
        {"+ and / are in the alphabet", "+/+/", "\xfb\xff\xbf", 4},
        {"all bits", "AAAA////", std::string("\0\0\0\xff\xff\xff", 6), 7},
        {"high bytes stop it", "TWFu\xc3\xa4TWFu", "Man", 4},
    };
    for (const Base64Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int room = AAAUtility::Base64decode_len(c.text.c_str());
        EXPECT_EQ(room, c.room);
        // Eight spare bytes go behind the answered room, and the filler is 0x55, so the zero found
        // at out[n] below must have been written by the decoder and was not there before.
        std::vector<char> out(static_cast<size_t>(room) + 8, '\x55');
        const int n = AAAUtility::Base64decode(out.data(), c.text.c_str());
        ASSERT_EQ(n, static_cast<int>(c.bytes.size()));
        ASSERT_LT(n, room);
        EXPECT_EQ(std::string(out.data(), static_cast<size_t>(n)), c.bytes);
        EXPECT_EQ(out[static_cast<size_t>(n)], '\0');
    }
}

// The inverse of the game's decipher, written out independently: mask, then Base64.
std::string encipher(const std::string& plain, unsigned char key) {
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string masked = plain;
    // The mask of byte i is (key + i) % 255, so it runs from 0 to 254. The sum is taken in size_t
    // and does not wrap at 256 first: with key 'A' (65), byte 189 is masked with 254 and byte 190
    // with 0.
    for (size_t i = 0; i < masked.size(); ++i)
        masked[i] = static_cast<char>(static_cast<unsigned char>(masked[i]) ^ ((key + i) % 255));
    std::string out;
    unsigned bits = 0, pending = 0;
    for (unsigned char c : masked) {
        // Old bits are shifted out at the top and not cleared; only the low pending bits count, at
        // most 12 here, and the & 63 below drops the rest.
        bits = (bits << 8) | c;
        pending += 8;
        while (pending >= 6) {
            pending -= 6;
            out += kAlphabet[(bits >> pending) & 63];
        }
    }
    // One or two bytes past a multiple of three leave 2 or 4 bits, which are filled up with zero
    // bits on the right to make a last character. M (0x4D) gives T and leaves the bits 01, which
    // become 010000, that is 16 or Q; the loop below pads TQ to TQ==.
    if (pending > 0) out += kAlphabet[(bits << (6 - pending)) & 63];
    while (out.size() % 4)
        out += '=';
    return out;
}

TEST(SimpleDecrypt, UndoesTheCipherByteForByte) {
    struct Case {
        std::string plain;
        char key;
    };
    const std::vector<Case> cases = {
        {"", 'K'},
        {"a", 'K'},
        {"ab", 'q'},
        {"abc", '~'},
        {std::string("with\0zero", 9), '7'},
        {"kp-banner-pub-3eb3786340dcb5eca272ee61", '!'},
        {std::string(600, 'x'), 'A'},
        {"high key", static_cast<char>(0xF0)},
    };
    for (const Case& c : cases) {
        const std::string text = encipher(c.plain, static_cast<unsigned char>(c.key));
        const std::string got = AAAUtility::simpleDecrypt(text, c.key);
        EXPECT_EQ(got, c.plain) << text;
        EXPECT_EQ(got.c_str()[got.size()], '\0');
    }
}

TEST(SimpleDecrypt, TheMaskIsTakenModulo255AndWrapsToZero) {
    // Zero bytes deciphered show the mask itself: (key + i) mod 255. 700 "A"s are 525 zeros.
    const std::string text(700, 'A');
    // With k the key as an unsigned byte, the mask is first 0 at i = 255 - k: 'A' is 65 and gives
    // 190, 0xF0 is 240 and gives 15. The check 255 places later reaches index 254 + 255 = 509 at
    // most, inside the 525 bytes.
    struct Case {
        char key;
        size_t wrapsAt;  // the i where the mask is 0
    };
    for (const Case& c : {Case{'A', 255 - 'A'}, Case{'~', 255 - '~'}, Case{'\x01', 254},
                          Case{static_cast<char>(0xF0), 15}}) {
        const std::string mask = AAAUtility::simpleDecrypt(text, c.key);
        ASSERT_EQ(mask.size(), 525u);
        const unsigned k = static_cast<unsigned char>(c.key);
        EXPECT_EQ(static_cast<unsigned char>(mask[0]), k % 255);
        EXPECT_EQ(static_cast<unsigned char>(mask[c.wrapsAt]), 0u) << "key " << k;
        EXPECT_EQ(static_cast<unsigned char>(mask[c.wrapsAt - 1]), 254u) << "key " << k;
        EXPECT_EQ(static_cast<unsigned char>(mask[c.wrapsAt + 1]), 1u) << "key " << k;
        // 255 (never 256) steps later the mask repeats.
        EXPECT_EQ(mask[c.wrapsAt + 255], 0) << "key " << k;
    }
}

// Both GetID tests work from this list: the first looks up each id, the second skips them in its
// sweep. An id added to the host table between 65550 and 65585 has to be added here as well, or
// the sweep expects the error text for it.
const int32_t kListedIds[] = {65556, 65557, 65558, 65559, 65560, 65561, 65562, 65572, 65573, 65577};

TEST(GetID, EveryListedIdGivesItsTableValueForThePlayStore) {
    EXPECT_EQ(AAABridge::getID(65561), "play");
    for (int32_t id : kListedIds) {
        SCOPED_TRACE(id);
        const jsconfig::HostIdEntry* entry = jsconfig::findHostId(id);
        ASSERT_NE(entry, nullptr);
        const std::string value = AAABridge::getID(id);
        ASSERT_NE(value, kNoSuchId);
        // The store is "play", so entries with an Amazon value give the other one.
        const jsconfig::HostIdValue& other = entry->other;
        if (other.kind == jsconfig::HostIdKind::Plain) {
            EXPECT_EQ(value, other.text);
        } else {
            // Enciphers the answer again, so the decipher under test is checked against encipher
            // above and not against itself. This holds only while the stored text has the same =
            // padding that encipher writes.
            EXPECT_EQ(encipher(value, static_cast<unsigned char>(other.key)), other.text);
            for (unsigned char ch : value)
                EXPECT_TRUE(ch > 0x20 && ch < 0x7F) << value;
        }
        if (entry->byStore) {
            EXPECT_NE(std::string(entry->amazon.text), other.text);
        }
    }
    EXPECT_EQ(AAABridge::getID(65558).size(), 12u);
    EXPECT_EQ(AAABridge::getID(65559).compare(0, 8, "https://"), 0);
}

TEST(GetID, IdsTheTableDoesNotListGiveTheErrorText) {
    std::set<int32_t> listed(std::begin(kListedIds), std::end(kListedIds));
    for (int32_t id = 65550; id <= 65585; ++id) {
        if (listed.count(id)) continue;
        EXPECT_EQ(AAABridge::getID(id), kNoSuchId) << id;
    }
    for (int32_t id : {0, -1, -65556, 1 << 30, INT32_MIN, INT32_MAX})
        EXPECT_EQ(AAABridge::getID(id), kNoSuchId) << id;
}

TEST(BuildConfiguration, PromotedGamesAndTextureKeyAreComplete) {
    std::set<std::string> seen;
    for (int n = 1; n <= jsconfig::kPromotedGameCount; ++n) {
        const char* id = jsconfig::promotedPackageId(n);
        ASSERT_NE(id, nullptr) << n;
        EXPECT_TRUE(seen.insert(id).second) << id << " is listed twice";
    }
    EXPECT_EQ(jsconfig::promotedPackageId(0), nullptr);
    EXPECT_EQ(jsconfig::promotedPackageId(11), nullptr);
    EXPECT_EQ(jsconfig::textureKeyPart(4), 0u);
    EXPECT_EQ(jsconfig::textureKeyPart(-1), 0u);
}

TEST(Bridge, RequestsReachTheHostClassInOrder) {
    engine::setHostCalls(nullptr);
    engine::nativeHostStandIn().takeRequests();
    AAABridge::startBanner();
    AAABridge::showBanner();
    AAABridge::hideBanner();
    AAABridge::showOfferWall();
    AAABridge::showMoreGames(jsconfig::promotedPackageId(1));
    // The argument has a zero byte inside, so it must travel with its length of 7; cut at the zero
    // it would arrive as com.x.
    AAABridge::showMoreGames(std::string("com.x\0\xff", 7));
    const std::vector<engine::HostRequest> got = engine::nativeHostStandIn().takeRequests();
    const std::vector<std::string> methods = {"CPP_startBanner",   "CPP_showBanner",
                                              "CPP_hideBanner",    "CPP_showOfferWall",
                                              "CPP_showMoreGames", "CPP_showMoreGames"};
    ASSERT_EQ(got.size(), methods.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].className, "com/kestrelplay/juicestormgame/TopActivity");
        EXPECT_EQ(got[i].method, methods[i]);
        EXPECT_EQ(got[i].hasArgument, i >= 4);
    }
    EXPECT_EQ(got[4].argument, jsconfig::promotedPackageId(1));
    EXPECT_EQ(got[5].argument, std::string("com.x\0\xff", 7));

    // The class path counts at each request and is not fixed by the first one: these two
    // showBanner calls name different classes. The second setHostClassPathForTests call also puts
    // the default class back for the tests that follow.
    setHostClassPathForTests("com/example/Other");
    AAABridge::showBanner();
    setHostClassPathForTests("");
    AAABridge::showBanner();
    const std::vector<engine::HostRequest> redirected = engine::nativeHostStandIn().takeRequests();
    ASSERT_EQ(redirected.size(), 2u);
    EXPECT_EQ(redirected[0].className, "com/example/Other");
    EXPECT_EQ(redirected[1].className, "com/kestrelplay/juicestormgame/TopActivity");
}

}  // namespace
