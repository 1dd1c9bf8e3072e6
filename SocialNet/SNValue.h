#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// A value of the social and ad clients' answers and settings: the null
// marker, a UTF-8 string, an array, a dictionary that keeps its keys in
// insertion order, a boolean, a number stored as an integer, a double or a
// float, raw bytes, a date, or bytes that already are JSON text (written
// out verbatim).
struct ZQXAnswerText;

class SNValue {
public:
    enum Kind { kNull, kString, kArray, kDict, kBool, kInteger, kDouble, kFloat, kData, kDate, kJSON };

    SNValue() = default;
    static SNValue Text(const std::string& text);
    static SNValue Array();
    static SNValue Dict();
    static SNValue Bool(bool value);
    static SNValue Integer(int64_t value);
    static SNValue Double(double value);
    static SNValue Float(float value);
    static SNValue Data(const std::string& bytes);
    static SNValue Date(int64_t msSince1970);
    static SNValue SerializedJSON(const std::string& json);

    Kind GetKind() const { return iKind; }
    bool IsNull() const { return iKind == kNull; }
    bool IsNumber() const { return iKind == kBool || iKind == kInteger || iKind == kDouble || iKind == kFloat; }
    // The text of a string, the bytes of data or serialized JSON.
    const std::string& GetText() const { return sText; }
    // A long text made ready for the script library off the engine thread
    // (SNAnswerReading), or null; equality does not look at it.
    const std::shared_ptr<ZQXAnswerText>& Made() const { return lpMade; }
    void SetMade(std::shared_ptr<ZQXAnswerText> made) { lpMade = std::move(made); }
    // A number's value (0 for other kinds); a bool reads as 0 or 1.
    double GetDouble() const { return iNumber; }
    int64_t GetInteger() const { return iInteger; }
    bool GetBool() const { return iInteger != 0; }
    int64_t GetDate() const { return iInteger; }

    // Array elements, or a dictionary's values in the order of Keys().
    const std::vector<SNValue>& Items() const { return iItems; }
    std::vector<SNValue>& Items() { return iItems; }
    const std::vector<std::string>& Keys() const { return iKeys; }

    void Append(SNValue value) { iItems.push_back(std::move(value)); }
    // Stores value under key; an earlier value of the key is replaced in
    // place. Constant time: an answer may hold a dictionary of many keys.
    void Set(const std::string& key, SNValue value);
    // Takes key and its value out of a dictionary (nothing when absent).
    void Remove(const std::string& key);
    // The value stored under key, or null when there is none.
    const SNValue* Get(const std::string& key) const;

    // Same kind and contents (numbers of different kinds differ).
    bool operator==(const SNValue& other) const;
    bool operator!=(const SNValue& other) const { return !(*this == other); }

private:
    Kind iKind = kNull;
    std::string sText;
    std::shared_ptr<ZQXAnswerText> lpMade;
    int64_t iInteger = 0;
    double iNumber = 0;
    std::vector<std::string> iKeys;
    std::vector<SNValue> iItems;
    std::unordered_map<std::string, size_t> iIndex; // a key's place in iKeys
};

// Why an operation failed: a domain, a code (negative for the clients' own
// failures), a message for a person and, where a server said more, extra.
struct SNError {
    std::string domain;
    int code = 0;
    std::string message;
    SNValue extra;
};
