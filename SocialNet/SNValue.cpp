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

void SNValue::Set(const std::string& key, const SNValue& value) {
    for (size_t i = 0; i < iKeys.size(); ++i) {
        if (iKeys[i] == key) {
            iItems[i] = value;
            return;
        }
    }
    iKeys.push_back(key);
    iItems.push_back(value);
}

void SNValue::Remove(const std::string& key) {
    for (size_t i = 0; i < iKeys.size(); ++i) {
        if (iKeys[i] == key) {
            iKeys.erase(iKeys.begin() + static_cast<long>(i));
            iItems.erase(iItems.begin() + static_cast<long>(i));
            return;
        }
    }
}

const SNValue* SNValue::Get(const std::string& key) const {
    for (size_t i = 0; i < iKeys.size(); ++i)
        if (iKeys[i] == key) return &iItems[i];
    return nullptr;
}

bool SNValue::operator==(const SNValue& other) const {
    if (iKind != other.iKind || sText != other.sText || iKeys != other.iKeys || iItems != other.iItems) return false;
    if (iKind == kDouble || iKind == kFloat) return iNumber == other.iNumber;
    return iInteger == other.iInteger;
}
