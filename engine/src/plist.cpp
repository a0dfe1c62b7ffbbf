// A hand-written XML property-list reader rather than tinyxml2 or pugixml: property lists use a
// tiny, fixed part of XML, and reading it directly gives errors in property-list terms ("line 12:
// expected <key> in a dict") with exact line numbers, no extra dependency for the Android build,
// and one pass with no intermediate DOM. Anything outside that part of XML is refused.
#include "engine/formats/plist.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "engine/formats/base64.h"
#include "engine/formats/read_file.h"
#include "engine/log.h"

namespace engine {

namespace {

// The root value is at depth 0 and a container fails once its depth is above this, so 201 nested
// levels pass. Each level adds calls to value() and to dict() or array(), which is what uses up
// the stack.
constexpr int kMaxDepth = 200;  // far beyond any real file; keeps hostile input off the stack

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool isNameStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' ||
           (static_cast<unsigned char>(c) >= 0x80);
}
bool isNameChar(char c) {
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// One tag as read by readTag(). closing and selfClosed are never both set. line is where the tag
// starts, which lets a message point there even when the problem shows up much later.
struct Tag {
    std::string name;
    bool closing = false;     // </name>
    bool selfClosed = false;  // <name/>
    int line = 0;
};

// A recursive-descent parser over the bytes from p_ to end_, which need not end in a null byte.
// Movement goes through advance() so that line_ stays correct. Parsing methods return false once
// an error is recorded, and their callers pass that straight up. The file name is held by
// reference and must outlive the reader; warnings_ may be null.
class Reader {
public:
    Reader(const char* data, size_t size, const std::string& fileName,
           std::vector<std::string>* warnings)
        : p_(data), end_(data + size), file_(fileName), warnings_(warnings) {}

    bool document(PlistValue& out);
    const std::string& error() const { return error_; }

private:
    bool fail(const std::string& what) { return failAt(line_, what); }
    bool failAt(int line, const std::string& what) {
        // The first error is kept and later ones are ignored, since the first is nearest to the
        // cause.
        if (error_.empty()) error_ = file_ + ":" + std::to_string(line) + ": " + what;
        return false;
    }
    bool atEnd() const { return p_ >= end_; }
    bool startsWith(const char* s) const {
        const size_t n = std::strlen(s);
        return size_t(end_ - p_) >= n && std::memcmp(p_, s, n) == 0;
    }
    void advance(size_t n) {
        for (size_t i = 0; i < n && p_ < end_; ++i, ++p_) {
            if (*p_ == '\n') ++line_;
        }
    }
    // Skips to just past `terminator`; false when the text ends first.
    bool skipPast(const char* terminator) {
        const size_t n = std::strlen(terminator);
        // Stops when fewer bytes are left than the terminator has. The rest is then dropped
        // without counting its lines, so callers save the starting line and report that one.
        while (size_t(end_ - p_) >= n) {
            if (std::memcmp(p_, terminator, n) == 0) {
                advance(n);
                return true;
            }
            advance(1);
        }
        p_ = end_;
        return false;
    }
    void skipSpace() {
        while (!atEnd() && isSpace(*p_))
            advance(1);
    }
    bool skipComment();
    bool skipDoctype();
    bool skipMisc(bool allowProlog);
    bool readTag(Tag& tag);
    std::string describeNext();
    bool readText(const Tag& open, std::string& text);
    bool decodeEntity(std::string& text);
    bool expectClose(const std::string& name);
    bool value(const Tag& open, PlistValue& out, int depth);
    bool dict(const Tag& open, PlistValue& out, int depth);
    bool array(const Tag& open, PlistValue& out, int depth);
    bool scalar(const Tag& open, PlistValue& out);

    const char* p_;
    const char* end_;
    const std::string& file_;
    std::vector<std::string>* warnings_;
    int line_ = 1;
    std::string error_;
};

bool Reader::skipComment() {
    const int line = line_;
    // The opening is passed before the search, so its own dashes cannot serve as part of the
    // closing mark.
    advance(4);  // "<!--"
    if (!skipPast("-->")) return failAt(line, "comment is not closed with -->");
    return true;
}

bool Reader::skipDoctype() {
    const int line = line_;
    advance(9);  // "<!DOCTYPE"
    // A closing angle bracket ends the declaration only outside quotes and outside the square
    // brackets of an internal subset, whose own declarations use the same character. The content
    // is thrown away, so entities declared there stay unknown to decodeEntity().
    int brackets = 0;
    char quote = 0;
    while (!atEnd()) {
        const char c = *p_;
        advance(1);
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '[') {
            ++brackets;
        } else if (c == ']') {
            --brackets;
        } else if (c == '>' && brackets <= 0) {
            return true;
        }
    }
    return failAt(line, "<!DOCTYPE is not closed with >");
}

// Whitespace, comments and (before the root) the XML declaration, processing instructions and
// the document type.
bool Reader::skipMisc(bool allowProlog) {
    // Loops because these items can follow one another in any number. document() allows the prolog
    // forms only before the first element; elsewhere they are left at p_, and the caller then
    // refuses them as an unexpected tag.
    for (;;) {
        skipSpace();
        if (startsWith("<!--")) {
            if (!skipComment()) return false;
        } else if (allowProlog && startsWith("<?")) {
            const int line = line_;
            if (!skipPast("?>")) return failAt(line, "<? is not closed with ?>");
        } else if (allowProlog && startsWith("<!DOCTYPE")) {
            if (!skipDoctype()) return false;
        } else {
            return true;
        }
    }
}

// Builds text for messages and does not move p_. The scan is capped at 40 bytes for a tag and 20
// for text, so a damaged file cannot put a huge line into an error.
std::string Reader::describeNext() {
    if (atEnd()) return "the end of the file";
    if (*p_ == '<') {
        const char* q = p_ + 1;
        while (q < end_ && q - p_ < 40 && *q != '>' && !isSpace(*q))
            ++q;
        return "\"" + std::string(p_, q) + (q < end_ && *q == '>' ? ">" : "") + "\"";
    }
    const char* q = p_;
    while (q < end_ && q - p_ < 20 && *q != '<' && *q != '\n')
        ++q;
    return "text \"" + std::string(p_, q) + "\"";
}

// Reads "<name attr='v' ...>" or "</name>" or "<name/>"; p_ is at '<'.
bool Reader::readTag(Tag& tag) {
    tag = Tag();
    tag.line = line_;
    if (atEnd() || *p_ != '<') return fail("expected an element but found " + describeNext());
    advance(1);
    if (!atEnd() && *p_ == '/') {
        tag.closing = true;
        advance(1);
    }
    if (atEnd() || !isNameStart(*p_)) return fail("expected an element name after <");
    const char* nameStart = p_;
    while (!atEnd() && isNameChar(*p_))
        advance(1);
    tag.name.assign(nameStart, p_);
    for (;;) {
        skipSpace();
        if (atEnd()) return failAt(tag.line, "<" + tag.name + " is not closed with >");
        if (*p_ == '>') {
            advance(1);
            return true;
        }
        if (*p_ == '/' && !tag.closing) {
            advance(1);
            if (atEnd() || *p_ != '>') return fail("expected > after / in <" + tag.name);
            advance(1);
            tag.selfClosed = true;
            return true;
        }
        if (tag.closing || !isNameStart(*p_)) {
            return fail("unexpected character '" + std::string(1, *p_) + "' in <" + tag.name);
        }
        // An attribute: name = "value". Property lists carry only plist's version; all are ignored.
        while (!atEnd() && isNameChar(*p_))
            advance(1);
        skipSpace();
        if (atEnd() || *p_ != '=') return fail("expected = after an attribute of <" + tag.name);
        advance(1);
        skipSpace();
        if (atEnd() || (*p_ != '"' && *p_ != '\'')) {
            return fail("expected a quoted attribute value in <" + tag.name);
        }
        const char quote[2] = {*p_, 0};
        advance(1);
        if (!skipPast(quote))
            return failAt(tag.line, "attribute value in <" + tag.name + " is not closed");
    }
}

bool Reader::decodeEntity(std::string& text) {
    const char* semi = static_cast<const char*>(std::memchr(p_, ';', size_t(end_ - p_)));
    // p_ is at the ampersand here. The limit keeps a stray ampersand from pairing with a semicolon
    // far away in the text; the longest code point, written #x10FFFF, puts the semicolon only 9
    // characters on.
    if (!semi || semi - p_ > 12) return fail("'&' does not start an entity (write &amp;)");
    const std::string name(p_ + 1, semi);
    advance(size_t(semi - p_) + 1);
    if (name == "lt")
        text += '<';
    else if (name == "gt")
        text += '>';
    else if (name == "amp")
        text += '&';
    else if (name == "quot")
        text += '"';
    else if (name == "apos")
        text += '\'';
    else if (name.size() >= 2 && name[0] == '#') {
        const bool hex = name[1] == 'x' || name[1] == 'X';
        const char* first = name.data() + (hex ? 2 : 1);
        const char* last = name.data() + name.size();
        uint32_t cp = 0;
        auto r = std::from_chars(first, last, cp, hex ? 16 : 10);
        // from_chars stops at the first character it cannot use, so r.ptr must reach the end, or
        // 12z would pass as 12. XML has no character 0, and surrogates and values above 0x10FFFF
        // have no UTF-8 form.
        if (first == last || r.ec != std::errc() || r.ptr != last || cp == 0 || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF)) {
            return fail("&" + name + "; is not a valid character reference");
        }
        // Writes the code point as one to four UTF-8 bytes. For example 0xE9 takes the second
        // branch: 0xC0 | 3 is 0xC3 and 0x80 | 0x29 is 0xA9. 0x20AC takes the third and gives 0xE2
        // 0x82 0xAC.
        if (cp < 0x80) {
            text += char(cp);
        } else if (cp < 0x800) {
            text += char(0xC0 | (cp >> 6));
            text += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            text += char(0xE0 | (cp >> 12));
            text += char(0x80 | ((cp >> 6) & 0x3F));
            text += char(0x80 | (cp & 0x3F));
        } else {
            text += char(0xF0 | (cp >> 18));
            text += char(0x80 | ((cp >> 12) & 0x3F));
            text += char(0x80 | ((cp >> 6) & 0x3F));
            text += char(0x80 | (cp & 0x3F));
        }
    } else {
        return fail("unknown entity &" + name + ";");
    }
    return true;
}

// Character data up to the closing tag of `open` (entities, comments and CDATA allowed).
bool Reader::readText(const Tag& open, std::string& text) {
    text.clear();
    if (open.selfClosed) return true;
    for (;;) {
        if (atEnd()) return failAt(open.line, "<" + open.name + "> is not closed");
        const char c = *p_;
        if (c == '&') {
            if (!decodeEntity(text)) return false;
        } else if (c == '<') {
            if (startsWith("<!--")) {
                if (!skipComment()) return false;
            } else if (startsWith("<![CDATA[")) {
                const int line = line_;
                advance(9);
                const char* start = p_;
                if (!skipPast("]]>")) return failAt(line, "CDATA section is not closed with ]]>");
                // skipPast() has moved beyond the three characters of the terminator, so they are
                // taken off. The content is added as it stands, without decoding entities.
                text.append(start, p_ - 3);
            } else {
                // Any other tag has to be the matching closing tag, which is how child elements
                // inside text are refused.
                return expectClose(open.name);
            }
        } else {
            const char* start = p_;
            while (!atEnd() && *p_ != '<' && *p_ != '&')
                advance(1);
            text.append(start, p_);
        }
    }
}

bool Reader::expectClose(const std::string& name) {
    Tag tag;
    const int line = line_;
    // Taken before readTag() moves p_, so the message can quote what stood there.
    const std::string found = describeNext();
    if (atEnd() || *p_ != '<') return fail("expected </" + name + "> but found " + found);
    if (!readTag(tag)) return false;
    if (!tag.closing || tag.name != name) {
        return failAt(line, "expected </" + name + "> but found " + found);
    }
    return true;
}

bool Reader::value(const Tag& open, PlistValue& out, int depth) {
    if (open.closing) return failAt(open.line, "expected a value but found </" + open.name + ">");
    if (open.name == "dict") return dict(open, out, depth);
    if (open.name == "array") return array(open, out, depth);
    return scalar(open, out);
}

// Reads pairs of a key and a value until the closing tag. The key's text is not trimmed, so spaces
// around it are part of the key.
bool Reader::dict(const Tag& open, PlistValue& out, int depth) {
    if (depth > kMaxDepth) return failAt(open.line, "dicts and arrays are nested too deeply");
    out = PlistValue::makeDict();
    if (open.selfClosed) return true;
    std::string key;
    for (;;) {
        if (!skipMisc(false)) return false;
        if (atEnd()) return failAt(open.line, "<dict> is not closed");
        if (*p_ != '<') return fail("expected <key> or </dict> but found " + describeNext());
        Tag tag;
        if (!readTag(tag)) return false;
        if (tag.closing) {
            if (tag.name == "dict") return true;
            return failAt(tag.line, "expected <key> or </dict> but found </" + tag.name + ">");
        }
        if (tag.name != "key") {
            return failAt(tag.line, "expected <key> in a dict but found <" + tag.name + ">");
        }
        const int keyLine = tag.line;
        if (!readText(tag, key)) return false;
        if (!skipMisc(false)) return false;
        if (atEnd() || *p_ != '<') {
            return fail("expected a value after <key>" + key + "</key> but found " +
                        describeNext());
        }
        Tag valueTag;
        if (!readTag(valueTag)) return false;
        // Two keys in a row, or a key just before the closing tag, mean that a value is missing.
        // Checking here lets the message name the key that lacks one.
        if (valueTag.closing || valueTag.name == "key") {
            return failAt(valueTag.line, "expected a value after <key>" + key + "</key>");
        }
        PlistValue v;
        if (!value(valueTag, v, depth + 1)) return false;
        // A repeated key is not an error: the later value replaces the earlier one. The warning
        // carries the line of the repeated key and is recorded only if the caller supplied a list.
        if (!out.find(key)) {
            out.insert(key, std::move(v));
        } else {
            out.replace(key, std::move(v));
            if (warnings_) {
                warnings_->push_back(file_ + ":" + std::to_string(keyLine) + ": key \"" + key +
                                     "\" appears twice in the same dict; the later value is used");
            }
        }
    }
}

bool Reader::array(const Tag& open, PlistValue& out, int depth) {
    if (depth > kMaxDepth) return failAt(open.line, "dicts and arrays are nested too deeply");
    out = PlistValue::makeArray();
    if (open.selfClosed) return true;
    for (;;) {
        if (!skipMisc(false)) return false;
        if (atEnd()) return failAt(open.line, "<array> is not closed");
        if (*p_ != '<') return fail("expected a value or </array> but found " + describeNext());
        Tag tag;
        if (!readTag(tag)) return false;
        if (tag.closing) {
            if (tag.name == "array") return true;
            return failAt(tag.line, "expected a value or </array> but found </" + tag.name + ">");
        }
        if (tag.name == "key") return failAt(tag.line, "<key> outside a dict");
        PlistValue v;
        if (!value(tag, v, depth + 1)) return false;
        out.append(std::move(v));
    }
}

// Used for numbers, dates and whatever stands inside true and false elements; string elements keep
// their white space.
std::string trimmed(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && isSpace(s[b]))
        ++b;
    while (e > b && isSpace(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

// Takes off the sign and any 0x prefix first, because from_chars reads neither for an unsigned
// value; this way -0x10 gives -16. The text must be used up completely: 12a fails, and so does a
// bare 0x, which is too short for the prefix test and then stops at the x.
bool parseInteger(const std::string& text, int64_t& out) {
    const char* first = text.data();
    const char* last = first + text.size();
    bool negative = false;
    if (first < last && (*first == '+' || *first == '-')) {
        negative = *first == '-';
        ++first;
    }
    int base = 10;
    if (last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X')) {
        base = 16;
        first += 2;
    }
    uint64_t magnitude = 0;
    auto r = std::from_chars(first, last, magnitude, base);
    if (first == last || r.ec != std::errc() || r.ptr != last) return false;
    if (negative) {
        // The negative range reaches one further than the positive one. A magnitude of 2^63 is
        // INT64_MIN and is assigned directly, since no positive int64_t of that size exists to
        // negate.
        if (magnitude > uint64_t(INT64_MAX) + 1) return false;
        out = magnitude == uint64_t(INT64_MAX) + 1 ? INT64_MIN : -int64_t(magnitude);
    } else {
        if (magnitude > uint64_t(INT64_MAX)) return false;
        out = int64_t(magnitude);
    }
    return true;
}

bool parseReal(const std::string& text, double& out) {
    const char* first = text.data();
    const char* last = first + text.size();
    if (first < last && *first == '+') ++first;
    if (first == last) return false;
#if defined(__EMSCRIPTEN__)
    // Emscripten's libc++ has no floating-point from_chars; strtod reads the same forms once
    // what from_chars refuses (leading spaces, hexadecimal) is refused first. Its locale is "C".
    if (std::isspace(static_cast<unsigned char>(*first))) return false;
    for (const char* p = first; p < last; ++p) {
        if (*p == 'x' || *p == 'X') return false;
    }
    // strtod needs a terminated string and reports range errors through errno, which it does not
    // clear on success, hence the copy and the reset.
    const std::string digits(first, last);
    char* end = nullptr;
    errno = 0;
    out = std::strtod(digits.c_str(), &end);
    return errno != ERANGE && end == digits.c_str() + digits.size();
#else
    auto r = std::from_chars(first, last, out, std::chars_format::general);
    // The two tests refuse trailing characters, as in 1.5px, and values a double cannot hold, such
    // as 1e999. from_chars does accept nan and inf, so code that needs finite numbers has to check
    // for that itself.
    return r.ec == std::errc() && r.ptr == last;
#endif
}

// "YYYY-MM-DDTHH:MM:SSZ", the only form property lists write.
bool isDate(const std::string& t) {
    // Each d stands for one digit and the other characters must match exactly, 20 in all. This
    // tests the shape and not the calendar, so a month of 13 passes.
    static const char pattern[] = "dddd-dd-ddTdd:dd:ddZ";
    if (t.size() != sizeof pattern - 1) return false;
    for (size_t i = 0; i < t.size(); ++i) {
        if (pattern[i] == 'd' ? !(t[i] >= '0' && t[i] <= '9') : t[i] != pattern[i]) return false;
    }
    return true;
}

bool Reader::scalar(const Tag& open, PlistValue& out) {
    const std::string& name = open.name;
    if (name == "true" || name == "false") {
        std::string text;
        if (!readText(open, text)) return false;
        // White space and comments between the tags are allowed, so a long form of true or false
        // works as well as the self-closed one.
        if (!trimmed(text).empty()) return failAt(open.line, "<" + name + "> holds text");
        out = PlistValue::makeBool(name == "true");
        return true;
    }
    const bool known =
        name == "string" || name == "integer" || name == "real" || name == "data" || name == "date";
    // The name is checked before the text is read, so an unknown element that has children is
    // reported by its own name and not as a missing closing tag.
    if (!known) {
        if (name == "key") return failAt(open.line, "<key> outside a dict");
        return failAt(open.line, "unknown element <" + name + ">");
    }
    std::string text;
    if (!readText(open, text)) return false;
    if (name == "string") {
        out = PlistValue::makeString(std::move(text));
        return true;
    }
    if (name == "data") {
        std::vector<uint8_t> bytes;
        if (!base64Decode(text.data(), text.size(), bytes)) {
            return failAt(open.line, "<data> is not valid base64");
        }
        out = PlistValue::makeData(std::move(bytes));
        return true;
    }
    const std::string t = trimmed(text);
    if (name == "integer") {
        // Particle tools write an empty <integer/> for zero.
        int64_t v = 0;
        if (!t.empty() && !parseInteger(t, v)) {
            return failAt(open.line, "expected an integer in <integer> but found \"" + t + "\"");
        }
        out = PlistValue::makeInteger(v);
        return true;
    }
    if (name == "real") {
        double v = 0;
        // Empty text gives 0 here too, as it does for an integer.
        if (!t.empty() && !parseReal(t, v)) {
            return failAt(open.line, "expected a number in <real> but found \"" + t + "\"");
        }
        out = PlistValue::makeReal(v);
        return true;
    }
    // Unlike the number elements, a date may not be empty. Its value is kept as text and not
    // converted to a time.
    if (!isDate(t)) {
        return failAt(open.line,
                      "expected a date like 2024-05-01T12:00:00Z but found \"" + t + "\"");
    }
    out = PlistValue::makeDate(t);
    return true;
}

// Accepts one value, with or without a plist element around it, and only white space and comments
// after it. The value is built in root and moved to out at the very end, so a failure leaves out
// unchanged.
bool Reader::document(PlistValue& out) {
    // Moving p_ directly keeps the line count right, because the mark holds no newline.
    if (startsWith("\xEF\xBB\xBF")) p_ += 3;  // UTF-8 byte order mark
    if (!skipMisc(true)) return false;
    if (atEnd()) return fail("the file holds no property list");
    Tag tag;
    if (!readTag(tag)) return false;
    PlistValue root;
    if (tag.closing) return failAt(tag.line, "expected <plist> but found </" + tag.name + ">");
    if (tag.name == "plist") {
        if (tag.selfClosed) return failAt(tag.line, "<plist/> holds no value");
        if (!skipMisc(false)) return false;
        Tag inner;
        if (!readTag(inner)) return false;
        if (inner.closing) {
            return failAt(inner.line,
                          "expected a value in <plist> but found </" + inner.name + ">");
        }
        if (!value(inner, root, 0)) return false;
        if (!skipMisc(false)) return false;
        if (!expectClose("plist")) return false;
    } else {
        // A bare value as the root element, which some writers produce.
        if (!value(tag, root, 0)) return false;
    }
    if (!skipMisc(false)) return false;
    if (!atEnd()) return fail("expected the end of the file but found " + describeNext());
    out = std::move(root);
    return true;
}

}  // namespace

bool parsePlist(const char* data, size_t size, const std::string& fileName, PlistValue& out,
                std::string& error, std::vector<std::string>* warnings) {
    // A null pointer is treated as empty input and ends in the error that the file holds no
    // property list. error is written only on failure, so a successful call leaves its old text in
    // place.
    Reader reader(data ? data : "", data ? size : 0, fileName, warnings);
    if (!reader.document(out)) {
        error = reader.error();
        return false;
    }
    return true;
}

bool loadPlistFile(const std::string& path, PlistValue& out, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path, FileKind::PropertyList, bytes, error)) return false;
    std::vector<std::string> warnings;
    const bool ok = parsePlist(reinterpret_cast<const char*>(bytes.data()), bytes.size(), path, out,
                               error, &warnings);
    // Duplicate-key warnings are logged only after a successful parse; on failure the caller gets
    // just the error text.
    if (ok) {
        for (const std::string& warning : warnings)
            logWarning("%s", warning.c_str());
    }
    return ok;
}

}  // namespace engine
