#pragma once
// A small JSON reader for the asset tools' descriptions: objects, arrays,
// numbers, strings, true/false/null. Errors name the line and column; input
// is bounded (nesting depth, total size) before it sizes anything.
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zqxtool {

struct Json {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<Json> items;
    // Members in file order; duplicates are refused by the reader.
    std::vector<std::pair<std::string, Json>> members;
    int line = 1; // where the value starts, for error messages

    const Json* Find(const std::string& key) const;
};

// Parses text; on failure returns false and sets error to "line L, column C: why".
bool ParseJson(const std::string& text, Json& out, std::string& error);

const char* KindName(Json::Kind kind);

} // namespace zqxtool
