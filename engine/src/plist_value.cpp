// The property-list value tree: construction, typed access and key lookup.
#include <algorithm>

#include "engine/formats/plist.h"

namespace engine {

PlistValue PlistValue::makeString(std::string text) {
    PlistValue v;
    v.type_ = Type::String;
    v.text_ = std::move(text);
    return v;
}
PlistValue PlistValue::makeInteger(int64_t value) {
    PlistValue v;
    v.type_ = Type::Integer;
    v.integer_ = value;
    return v;
}
PlistValue PlistValue::makeReal(double value) {
    PlistValue v;
    v.type_ = Type::Real;
    v.real_ = value;
    return v;
}
PlistValue PlistValue::makeBool(bool value) {
    PlistValue v;
    v.type_ = Type::Bool;
    v.boolean_ = value;
    return v;
}
PlistValue PlistValue::makeData(std::vector<uint8_t> bytes) {
    PlistValue v;
    v.type_ = Type::Data;
    v.bytes_ = std::move(bytes);
    return v;
}
PlistValue PlistValue::makeDate(std::string text) {
    PlistValue v;
    v.type_ = Type::Date;
    v.text_ = std::move(text);
    return v;
}
PlistValue PlistValue::makeArray() {
    PlistValue v;
    v.type_ = Type::Array;
    return v;
}
PlistValue PlistValue::makeDict() {
    PlistValue v;
    v.type_ = Type::Dict;
    return v;
}

// Strings and dates share text_. Other types get a reference to a static empty string, so an empty
// result does not prove that the value is a string.
const std::string& PlistValue::asString() const {
    static const std::string empty;
    return (type_ == Type::String || type_ == Type::Date) ? text_ : empty;
}

// Integers are converted to double, exact for magnitudes up to 2^53. Types that are not numeric
// give 0, booleans included.
double PlistValue::number() const {
    if (type_ == Type::Integer) return double(integer_);
    if (type_ == Type::Real) return real_;
    return 0.0;
}

// A dict also keeps its values in children_ but gets the empty list here; find is the way to them.
const std::vector<PlistValue>& PlistValue::asArray() const {
    static const std::vector<PlistValue> empty;
    return type_ == Type::Array ? children_ : empty;
}

// sorted_ lists indices in key order, while keys_ and children_ stay in insertion order. Inserting
// b, a, c leaves keys_ as b, a, c and sorted_ as 1, 0, 2. The result points into children_, so a
// later insert may invalidate it.
const PlistValue* PlistValue::find(const std::string& key) const {
    if (type_ != Type::Dict) return nullptr;
    auto it = std::lower_bound(sorted_.begin(), sorted_.end(), key,
                               [this](uint32_t i, const std::string& k) { return keys_[i] < k; });
    if (it == sorted_.end() || keys_[*it] != key) return nullptr;
    return &children_[*it];
}

// The first value for a key wins; a duplicate returns false and changes nothing.
bool PlistValue::insert(std::string key, PlistValue value) {
    if (type_ != Type::Dict) return false;
    auto it = std::lower_bound(sorted_.begin(), sorted_.end(), key,
                               [this](uint32_t i, const std::string& k) { return keys_[i] < k; });
    if (it != sorted_.end() && keys_[*it] == key) return false;
    // keys_.size() is the new entry's index only until the key is pushed. One index must serve
    // both keys_ and children_.
    sorted_.insert(it, uint32_t(keys_.size()));
    keys_.push_back(std::move(key));
    children_.push_back(std::move(value));
    return true;
}

// The value changes in its slot, so key order is untouched; an absent key is not added.
void PlistValue::replace(const std::string& key, PlistValue value) {
    if (type_ != Type::Dict) return;
    auto it = std::lower_bound(sorted_.begin(), sorted_.end(), key,
                               [this](uint32_t i, const std::string& k) { return keys_[i] < k; });
    if (it != sorted_.end() && keys_[*it] == key) children_[*it] = std::move(value);
}

// Refusing a dict keeps its children_ paired one to one with keys_.
void PlistValue::append(PlistValue value) {
    if (type_ == Type::Array) children_.push_back(std::move(value));
}

const char* PlistValue::describe(Type type) {
    switch (type) {
        case Type::Null:
            return "nothing";
        case Type::Dict:
            return "a dict";
        case Type::Array:
            return "an array";
        case Type::String:
            return "a string";
        case Type::Integer:
            return "an integer";
        case Type::Real:
            return "a real";
        case Type::Bool:
            return "a boolean";
        case Type::Data:
            return "data";
        case Type::Date:
            return "a date";
    }
    return "?";
}

}  // namespace engine
