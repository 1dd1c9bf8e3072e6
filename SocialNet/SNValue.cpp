/*
 * Builds and compares typed values, and keeps dictionaries in insertion order with fast lookup. A
 * dictionary lives in three members that must change together: iKeys and iItems run in parallel,
 * and iIndex maps each key to its place in both.
 */
#include "SNValue.h"

SNValue SNValue::Text(const std::string& text) {
    SNValue v;
    v.iKind = kString;
    v.sText = text;
    return v;
}

SNValue SNValue::Array() {
    SNValue v;
    v.iKind = kArray;
    return v;
}

SNValue SNValue::Dict() {
    SNValue v;
    v.iKind = kDict;
    return v;
}

SNValue SNValue::Bool(bool value) {
    SNValue v;
    v.iKind = kBool;
    v.iInteger = value ? 1 : 0;
    v.iNumber = v.iInteger;
    return v;
}

SNValue SNValue::Integer(int64_t value) {
    SNValue v;
    v.iKind = kInteger;
    v.iInteger = value;
    v.iNumber = static_cast<double>(value);
    return v;
}

SNValue SNValue::Double(double value) {
    SNValue v;
    v.iKind = kDouble;
    v.iNumber = value;
    // Converting a double outside the int64_t range is undefined, so such values, and NaN, read as
    // integer 0; 2.9 reads as 2.
    v.iInteger = value >= -9.2e18 && value <= 9.2e18 ? static_cast<int64_t>(value) : 0;
    return v;
}

SNValue SNValue::Float(float value) {
    SNValue v = Double(value);
    v.iKind = kFloat;
    return v;
}

SNValue SNValue::Data(const std::string& bytes) {
    SNValue v = Text(bytes);
    v.iKind = kData;
    return v;
}

SNValue SNValue::Date(int64_t msSince1970) {
    SNValue v;
    v.iKind = kDate;
    v.iInteger = msSince1970;
    return v;
}

SNValue SNValue::SerializedJSON(const std::string& json) {
    SNValue v = Text(json);
    v.iKind = kJSON;
    return v;
}

void SNValue::Set(const std::string& key, SNValue value) {
    // Proposes the next free place; emplace leaves an existing key's entry alone and returns it,
    // so the value is replaced there.
    auto placed = iIndex.emplace(key, iKeys.size());
    if (!placed.second) {
        iItems[placed.first->second] = std::move(value);
        return;
    }
    iKeys.push_back(key);
    iItems.push_back(std::move(value));
}

void SNValue::Remove(const std::string& key) {
    auto found = iIndex.find(key);
    if (found == iIndex.end()) return;
    const size_t at = found->second;
    iIndex.erase(found);
    iKeys.erase(iKeys.begin() + static_cast<long>(at));
    iItems.erase(iItems.begin() + static_cast<long>(at));
    // Later entries moved down by one, so their places are rewritten: removing a from a, b, c
    // gives b 0 and c 1. The cost grows with the keys behind it.
    for (size_t i = at; i < iKeys.size(); ++i)
        iIndex[iKeys[i]] = i;
}

// The pointer leads into iItems, so a later Set, Append or Remove may invalidate it.
const SNValue* SNValue::Get(const std::string& key) const {
    auto found = iIndex.find(key);
    return found == iIndex.end() ? nullptr : &iItems[found->second];
}

bool SNValue::operator==(const SNValue& other) const {
    // Key order counts: dictionaries with the same pairs inserted in a different order are
    // unequal.
    if (iKind != other.iKind || sText != other.sText || iKeys != other.iKeys || iItems != other.iItems) return false;
    if (iKind == kDouble || iKind == kFloat) return iNumber == other.iNumber;
    // Integers are compared exactly, since as doubles 2^53 and 2^53 + 1 would look equal.
    return iInteger == other.iInteger;
}
