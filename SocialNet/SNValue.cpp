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

const SNValue* SNValue::Get(const std::string& key) const {
    for (size_t i = 0; i < iKeys.size(); ++i)
        if (iKeys[i] == key) return &iItems[i];
    return nullptr;
}
