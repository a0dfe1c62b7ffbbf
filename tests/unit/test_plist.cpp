// The XML property-list reader: every value type, the XML that real files carry around the values,
// and errors that name the line and what was expected there.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "engine/formats/plist.h"

namespace {

using engine::PlistValue;

// Feeds property-list text to the reader and checks the resulting value tree or the error text.
// Documents that should parse mostly go through parseOk(), often wrapped by inPlist() in the usual
// declaration, DOCTYPE and plist element. Tables of cases cover text, numbers, surrounding XML and
// errors. Failing documents call parsePlist() directly, because the error string and the state of
// the output value are then what matters. The file loader is tested last with a temporary file,
// and then the accessors on a value of another type.
PlistValue parseOk(const std::string& text) {
    PlistValue v;
    std::string error;
    EXPECT_TRUE(engine::parsePlist(text.data(), text.size(), "t.plist", v, error)) << error;
    return v;
}

std::string inPlist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n" +
           body + "\n</plist>\n";
}

// Each value sits under its own key, so one parse covers every type. The base64 text is split over
// two lines to show that whitespace inside data is skipped, and the large integer would lose its
// last digits if it passed through a double.
TEST(Plist, ReadsEveryValueType) {
    const PlistValue root = parseOk(inPlist(R"(<dict>
    <key>name</key><string>apple@2x.png</string>
    <key>count</key><integer>-42</integer>
    <key>big</key><integer>9223372036854775807</integer>
    <key>scale</key><real>-0.5e1</real>
    <key>on</key><true/>
    <key>off</key><false/>
    <key>blob</key><data>
        SGVs
        bG8=
    </data>
    <key>when</key><date>2024-05-01T12:00:00Z</date>
    <key>list</key><array><integer>1</integer><string>two</string><array/></array>
    <key>empty</key><dict/>
</dict>)"));
    ASSERT_TRUE(root.isDict());
    EXPECT_EQ(root.find("name")->asString(), "apple@2x.png");
    EXPECT_EQ(root.find("count")->asInteger(), -42);
    EXPECT_EQ(root.find("big")->asInteger(), INT64_MAX);
    EXPECT_DOUBLE_EQ(root.find("scale")->asReal(), -5.0);
    EXPECT_TRUE(root.find("on")->isBool());
    EXPECT_TRUE(root.find("on")->asBool());
    EXPECT_FALSE(root.find("off")->asBool());
    EXPECT_EQ(root.find("blob")->asData(), (std::vector<uint8_t>{'H', 'e', 'l', 'l', 'o'}));
    EXPECT_TRUE(root.find("when")->isDate());
    // A date stays as the text that was written; its own type tells it apart from a string.
    EXPECT_EQ(root.find("when")->asString(), "2024-05-01T12:00:00Z");
    const PlistValue* list = root.find("list");
    // The null check comes first in the condition, and ASSERT stops the test before the elements
    // are read.
    ASSERT_TRUE(list && list->isArray());
    ASSERT_EQ(list->asArray().size(), 3u);
    EXPECT_EQ(list->asArray()[0].asInteger(), 1);
    EXPECT_EQ(list->asArray()[1].asString(), "two");
    EXPECT_TRUE(list->asArray()[2].isArray());
    EXPECT_TRUE(root.find("empty")->isDict());
    EXPECT_EQ(root.find("empty")->size(), 0u);
    // An absent key gives a null pointer, which differs from a key that is present with an empty
    // value.
    EXPECT_EQ(root.find("missing"), nullptr);
}

TEST(Plist, KeepsKeysInDocumentOrderAndFindsThemAll) {
    const PlistValue root = parseOk(inPlist(
        "<dict><key>zeta</key><true/><key>alpha</key><true/><key>mid/dle@2x.png</key><true/>"
        "<key>beta</key><false/></dict>"));
    // The order is deliberately not alphabetical, so sorted storage would fail. The key with a
    // slash, an at sign and a dot must be taken whole, not as a path.
    const std::vector<std::string> order = {"zeta", "alpha", "mid/dle@2x.png", "beta"};
    EXPECT_EQ(root.keys(), order);
    // Comparing addresses proves that find() and at() reach the same stored element and that its
    // index matches the key's place in keys(). Equal values would not show this, as three of the
    // four are true.
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(root.find(order[i]), &root.at(i));
}

// expected is a std::string so that it compares by content, while body is wrapped by inPlist()
// before parsing.
struct TextCase {
    const char* what;
    const char* body;  // inside <plist>
    std::string expected;
};

TEST(Plist, DecodesTextExactly) {
    // Character references must come out as UTF-8: U+20AC takes three bytes and U+1F34E, beyond
    // the 16-bit range, takes four. A comment vanishes and joins the text on both sides, whereas
    // CDATA keeps its angle brackets and ampersand as they are. Leading, doubled and trailing
    // whitespace survives.
    const TextCase cases[] = {
        {"entities", "<string>&lt;a&gt; &amp; &quot;b&quot; &apos;c&apos;</string>",
         "<a> & \"b\" 'c'"},
        {"decimal reference", "<string>&#65;&#48;</string>", "A0"},
        {"hex reference to UTF-8", "<string>&#x20AC;&#x1F34E;</string>",
         "\xE2\x82\xAC\xF0\x9F\x8D\x8E"},
        {"whitespace kept", "<string>  two  words\n</string>", "  two  words\n"},
        {"comment inside text", "<string>ab<!-- not text -->cd</string>", "abcd"},
        {"CDATA", "<string><![CDATA[<raw> & text]]></string>", "<raw> & text"},
        {"empty element", "<string/>", ""},
        {"empty pair", "<string></string>", ""},
        {"raw UTF-8", "<string>pomme \xC3\xA0 la cr\xC3\xA8me</string>",
         "pomme \xC3\xA0 la cr\xC3\xA8me"},
    };
    for (const TextCase& c : cases) {
        const PlistValue v = parseOk(inPlist(c.body));
        EXPECT_TRUE(v.isString()) << c.what;
        EXPECT_EQ(v.asString(), c.expected) << c.what;
    }
}

// Type and value are checked apart, because number() gives a double for integers and reals alike
// and would hide a mix-up.
struct NumberCase {
    const char* body;
    PlistValue::Type type;
    double value;
};

TEST(Plist, ReadsNumbersAsWritten) {
    // Surrounding whitespace, a plus sign and hexadecimal are accepted, and an empty element
    // counts as zero. The lowest 64-bit integer is a power of two, so a double holds it exactly
    // and the comparison loses nothing.
    const NumberCase cases[] = {
        {"<integer>0</integer>", PlistValue::Type::Integer, 0},
        {"<integer/>", PlistValue::Type::Integer, 0},  // particle tools write this for zero
        {"<integer></integer>", PlistValue::Type::Integer, 0},
        {"<integer> 17 </integer>", PlistValue::Type::Integer, 17},
        {"<integer>+5</integer>", PlistValue::Type::Integer, 5},
        {"<integer>0x1F</integer>", PlistValue::Type::Integer, 31},
        {"<integer>-9223372036854775808</integer>", PlistValue::Type::Integer,
         -9.2233720368547758e18},
        {"<real>1</real>", PlistValue::Type::Real, 1},
        {"<real>-0</real>", PlistValue::Type::Real, 0},
        {"<real>0.125</real>", PlistValue::Type::Real, 0.125},
        {"<real>+2.5E-1</real>", PlistValue::Type::Real, 0.25},
        {"<real>\n  160\n</real>", PlistValue::Type::Real, 160},
        {"<real/>", PlistValue::Type::Real, 0},
    };
    for (const NumberCase& c : cases) {
        const PlistValue v = parseOk(inPlist(c.body));
        EXPECT_EQ(v.type(), c.type) << c.body;
        EXPECT_DOUBLE_EQ(v.number(), c.value) << c.body;
    }
    // Zero and minus zero compare equal in the table above, so the sign bit needs a check of its
    // own.
    EXPECT_TRUE(std::signbit(parseOk(inPlist("<real>-0</real>")).asReal()));
}

TEST(Plist, AcceptsTheXmlAroundTheValues) {
    // Several entries hold a > that must not end the construct around it: one in the DOCTYPE's
    // internal subset, one inside a quoted attribute value. Others start with a UTF-8 byte order
    // mark or whitespace, or have comments before, inside and after the root.
    const std::string docs[] = {
        "\xEF\xBB\xBF<?xml version=\"1.0\"?><plist><true/></plist>",
        "<!-- made by a tool --><plist version='1.0'><!-- x --><true/><!-- y --></plist><!-- z -->",
        "<?xml version=\"1.0\"?>\n<!DOCTYPE plist [ <!ENTITY x \"y\"> ]>\n<plist><true/></plist>",
        "<plist version=\"1.0\"\n   other = \"a>b\"><true/></plist>",
        "<true/>",  // a bare root value
        "  \r\n\t<plist><true/></plist>\n\n",
        inPlist("<dict>\n<!-- c --><key>k</key>\n<!-- c --><true/>\n</dict>"),
    };
    // Each document holds a single true, either as the root value or under the key k, so one loop
    // can check both shapes.
    for (const std::string& d : docs) {
        const PlistValue v = parseOk(d);
        if (v.isDict()) {
            EXPECT_TRUE(v.find("k")->asBool()) << d;
        } else {
            EXPECT_TRUE(v.asBool()) << d;
        }
    }
}

// Builds the deep nesting for the last error case, where 300 open arrays must be refused by the
// depth limit.
std::string repeated(const std::string& piece, int times) {
    std::string s;
    for (int i = 0; i < times; ++i)
        s += piece;
    return s;
}

// line counts from 1, and reason needs to be only a part of the message.
struct ErrorCase {
    const char* what;
    std::string text;
    int line;
    const char* reason;
};

TEST(Plist, ErrorsNameTheFileTheLineAndWhatWasExpected) {
    const ErrorCase cases[] = {
        {"empty file", "", 1, "holds no property list"},
        {"only a declaration", "<?xml version=\"1.0\"?>\n\n", 3, "holds no property list"},
        {"dict never closed", "<plist>\n<dict>\n<key>a</key>\n<true/>\n", 2,
         "<dict> is not closed"},
        {"wrong closing tag", "<plist>\n<dict>\n</array>\n</plist>", 3,
         "expected <key> or </dict> but found </array>"},
        {"value without key", "<plist><dict>\n\n<string>x</string></dict></plist>", 3,
         "expected <key> in a dict but found <string>"},
        {"key without value", "<plist><dict><key>a</key>\n</dict></plist>", 2,
         "expected a value after <key>a</key>"},
        {"key then key", "<plist><dict><key>a</key>\n<key>b</key></dict></plist>", 2,
         "expected a value after <key>a</key>"},
        {"key outside dict", "<plist><array>\n<key>a</key></array></plist>", 2,
         "<key> outside a dict"},
        {"unknown element", "<plist>\n<dict>\n<key>a</key><float>1</float></dict></plist>", 3,
         "unknown element <float>"},
        {"bad integer", "<plist>\n<integer>12a</integer></plist>", 2,
         "expected an integer in <integer> but found \"12a\""},
        {"fraction in integer", "<plist>\n\n<integer>1.5</integer></plist>", 3,
         "expected an integer"},
        {"integer overflow", "<plist><integer>9223372036854775808</integer></plist>", 1,
         "expected an integer"},
        {"bad real", "<plist>\n<real>1,5</real></plist>", 2, "expected a number in <real>"},
        {"bad base64", "<plist>\n<data>ab$d</data></plist>", 2, "<data> is not valid base64"},
        {"bad date", "<plist>\n<date>yesterday</date></plist>", 2, "expected a date"},
        {"unknown entity", "<plist>\n<string>&nbsp;</string></plist>", 2, "unknown entity &nbsp;"},
        {"bare ampersand", "<plist>\n<string>salt & pepper</string></plist>", 2,
         "does not start an entity"},
        {"bad reference", "<plist>\n<string>&#xD800;</string></plist>", 2,
         "not a valid character reference"},
        {"child in string", "<plist>\n<string>a<b/>c</string></plist>", 2,
         "expected </string> but found"},
        {"string not closed", "<plist>\n<string>abc", 2, "<string> is not closed"},
        {"comment not closed", "<plist>\n<!-- never\n\n", 2, "comment is not closed"},
        {"text in a dict", "<plist><dict>\nhello</dict></plist>", 2,
         "expected <key> or </dict> but found text \"hello\""},
        {"text in true", "<plist>\n<true>yes</true></plist>", 2, "<true> holds text"},
        {"two root values", "<plist><true/>\n<false/></plist>", 2,
         "expected </plist> but found \"<false/>\""},
        {"content after the root", "<plist><true/></plist>\n<plist/>", 2,
         "expected the end of the file"},
        {"empty plist", "<plist/>", 1, "<plist/> holds no value"},
        {"tag not closed", "<plist>\n<dict\n", 2, "<dict is not closed with >"},
        {"too deep", "<plist>\n" + repeated("<array>", 300), 2, "nested too deeply"},
    };
    for (const ErrorCase& c : cases) {
        // Starts with a known value, so the last check in the loop shows that a failed parse
        // leaves the caller's value alone.
        PlistValue v = PlistValue::makeString("untouched");
        std::string error;
        EXPECT_FALSE(engine::parsePlist(c.text.data(), c.text.size(), "fx/spark.plist", v, error))
            << c.what;
        const std::string prefix = "fx/spark.plist:" + std::to_string(c.line) + ": ";
        // rfind with position 0 can match only at the start, so this is a prefix test. For the
        // wrong closing tag the message has to begin with "fx/spark.plist:3: ".
        EXPECT_EQ(error.rfind(prefix, 0), 0u) << c.what << ": " << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        // A message has to stay on one line even when the text it complains about spans several.
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.what;
        EXPECT_EQ(v.asString(), "untouched") << c.what;
    }
}

// Packers write sheets that name a frame twice, and the platforms' readers take the later value.
TEST(Plist, ARepeatedKeyTakesTheLaterValueWithOneWarningEach) {
    // Key a repeats in the outer dict and x in the inner one, so duplicates must be tracked for
    // each dict separately.
    const std::string text = inPlist(
        "<dict><key>a</key><integer>1</integer><key>b</key><true/>\n"
        "<key>a</key><integer>2</integer>\n<key>c</key><dict><key>x</key><string>1</string>"
        "<key>x</key><string>2</string></dict></dict>");
    PlistValue v;
    std::string error;
    std::vector<std::string> warnings;
    // The warnings pointer is optional and the other tests leave it out. Repeats do not make the
    // parse fail.
    ASSERT_TRUE(
        engine::parsePlist(text.data(), text.size(), "sheets/fruit.plist", v, error, &warnings))
        << error;
    // A repeated key keeps the place of its first appearance and occurs once, although its value
    // is the later one.
    EXPECT_EQ(v.keys(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(v.find("a")->asInteger(), 2);
    EXPECT_EQ(v.find("c")->find("x")->asString(), "2");
    const int line =
        1 + int(std::count(text.begin(), text.begin() + text.find("<key>a</key><integer>2"), '\n'));
    // ASSERT rather than EXPECT, because the entries are indexed below.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0],
              "sheets/fruit.plist:" + std::to_string(line) +
                  ": key \"a\" appears twice in the same dict; the later value is used");
    EXPECT_NE(warnings[1].find("key \"x\""), std::string::npos) << warnings[1];
}

TEST(Plist, LoadsFilesAndNamesAMissingOne) {
    const std::string path = ::testing::TempDir() + "js_plist_test.plist";
    // The temporary stream closes at the end of the statement, so the content is written before
    // the load. The later write truncates the same file and replaces it.
    std::ofstream(path) << inPlist("<dict><key>frames</key><dict/></dict>");
    PlistValue v;
    std::string error;
    ASSERT_TRUE(engine::loadPlistFile(path, v, error)) << error;
    EXPECT_TRUE(v.find("frames")->isDict());
    std::ofstream(path) << "<plist>\n<dict>";
    EXPECT_FALSE(engine::loadPlistFile(path, v, error));
    EXPECT_EQ(error.rfind(path + ":2: ", 0), 0u) << error;
    // Removing the file first cleans up and also sets up the missing-file case.
    std::remove(path.c_str());
    EXPECT_FALSE(engine::loadPlistFile(path, v, error));
    EXPECT_NE(error.find(path), std::string::npos);
    EXPECT_NE(error.find("cannot open"), std::string::npos);
}

TEST(Plist, WrongTypeAccessorsGiveEmptyValues) {
    // The text looks like a number on purpose: accessors must not convert it, so asInteger() gives
    // 0 and not 12.
    const PlistValue v = parseOk(inPlist("<string>12</string>"));
    EXPECT_EQ(v.asInteger(), 0);
    EXPECT_EQ(v.number(), 0.0);
    EXPECT_FALSE(v.asBool());
    EXPECT_TRUE(v.asArray().empty());
    EXPECT_EQ(v.find("x"), nullptr);
    EXPECT_TRUE(v.keys().empty());
}

}  // namespace
