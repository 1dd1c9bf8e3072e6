#pragma once
#include <string>
#include <vector>

// A value of the social client's answers and settings: the null marker, a
// UTF-8 string, an array, or a dictionary that keeps its keys in insertion
// order.
class SNValue {
public:
    enum Kind { kNull, kString, kArray, kDict };

    SNValue() = default;
    static SNValue Text(const std::string& text);
    static SNValue Array();
    static SNValue Dict();

    Kind GetKind() const { return iKind; }
    bool IsNull() const { return iKind == kNull; }
    const std::string& GetText() const { return sText; }

    // Array elements, or a dictionary's values in the order of Keys().
    const std::vector<SNValue>& Items() const { return iItems; }
    std::vector<SNValue>& Items() { return iItems; }
    const std::vector<std::string>& Keys() const { return iKeys; }

    void Append(const SNValue& value) { iItems.push_back(value); }
    // Stores value under key; an earlier value of the key is replaced in place.
    void Set(const std::string& key, const SNValue& value);
    // The value stored under key, or null when there is none.
    const SNValue* Get(const std::string& key) const;

private:
    Kind iKind = kNull;
    std::string sText;
    std::vector<std::string> iKeys;
    std::vector<SNValue> iItems;
};
