// XML property lists, the text format sprite sheets and particle effects are written in: a tree
// of dicts, arrays, strings, numbers, booleans, base64 data and dates. Parsing is strict and every
// error names the file, the line and what was expected there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class PlistValue {
public:
    enum class Type { Null, Dict, Array, String, Integer, Real, Bool, Data, Date };

    PlistValue() = default;
    static PlistValue makeString(std::string text);
    static PlistValue makeInteger(int64_t value);
    static PlistValue makeReal(double value);
    static PlistValue makeBool(bool value);
    static PlistValue makeData(std::vector<uint8_t> bytes);
    // An ISO 8601 text such as "2024-05-01T12:00:00Z", kept as written.
    static PlistValue makeDate(std::string text);
    static PlistValue makeArray();
    static PlistValue makeDict();

    Type type() const { return type_; }
    bool isNull() const { return type_ == Type::Null; }
    bool isDict() const { return type_ == Type::Dict; }
    bool isArray() const { return type_ == Type::Array; }
    bool isString() const { return type_ == Type::String; }
    bool isInteger() const { return type_ == Type::Integer; }
    bool isReal() const { return type_ == Type::Real; }
    bool isNumber() const { return type_ == Type::Integer || type_ == Type::Real; }
    bool isBool() const { return type_ == Type::Bool; }
    bool isData() const { return type_ == Type::Data; }
    bool isDate() const { return type_ == Type::Date; }

    // Accessors of the wrong type give an empty or zero value, never an error: callers that care
    // check the type first and report the key.
    const std::string& asString() const;  // a string's or a date's text
    int64_t asInteger() const { return type_ == Type::Integer ? integer_ : 0; }
    double asReal() const { return type_ == Type::Real ? real_ : 0.0; }
    // An integer or a real as a double; 0 for anything else.
    double number() const;
    bool asBool() const { return type_ == Type::Bool && boolean_; }
    const std::vector<uint8_t>& asData() const { return bytes_; }
    const std::vector<PlistValue>& asArray() const;

    // Dicts: entries in document order, lookup by key (null when absent or not a dict).
    const PlistValue* find(const std::string& key) const;
    const std::vector<std::string>& keys() const { return keys_; }
    // The value of the i-th key (dicts) or the i-th element (arrays).
    const PlistValue& at(size_t index) const { return children_[index]; }
    size_t size() const { return children_.size(); }

    // Building (the parser, and tests). insert returns false when the key is already present.
    bool insert(std::string key, PlistValue value);
    // Replaces the value of a key already present, keeping its place in document order.
    void replace(const std::string& key, PlistValue value);
    void append(PlistValue value);

    // "a dict", "an integer", ...: for error messages.
    static const char* describe(Type type);

private:
    void rebuildIndex();

    Type type_ = Type::Null;
    bool boolean_ = false;
    int64_t integer_ = 0;
    double real_ = 0.0;
    std::string text_;
    std::vector<uint8_t> bytes_;
    std::vector<PlistValue> children_;  // array elements, or dict values in key order
    std::vector<std::string> keys_;     // dict keys, in document order
    std::vector<uint32_t> sorted_;      // dict: indices of keys_ in key order, for lookup
};

// Parses a whole document. `fileName` only labels errors: "sheet.plist:12: expected </dict>".
// A key repeated in one dict takes its later value, as the platforms' own readers do (packers
// write sheets that name a frame twice); each repeat adds a line to `warnings` when given.
bool parsePlist(const char* data, size_t size, const std::string& fileName, PlistValue& out,
                std::string& error, std::vector<std::string>* warnings = nullptr);
// Reads and parses a file; repeated keys are logged as warnings.
bool loadPlistFile(const std::string& path, PlistValue& out, std::string& error);

}  // namespace engine
