#pragma once
// Names of parameterised test cases made from the texts they test: gtest
// takes letters, digits and '_' only, and a case's name is what ctest and
// the test output show.
#include <cctype>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <utility>

// text with each spelled piece replaced by its word (spell {{"..", "up"}}
// turns "../x" into "up_x"), then each run of other characters than letters
// and digits turned into one '_' (none at either end); "Empty" when nothing
// is left.
inline std::string zqxTestCaseName(std::string text,
                                   std::initializer_list<std::pair<const char*, const char*>> spell = {}) {
    for (const auto& [piece, word] : spell) {
        const std::string with = std::string(" ") + word + " ";
        for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + with.size()))
            text.replace(at, std::char_traits<char>::length(piece), with);
    }
    std::string out;
    bool gap = false;
    for (unsigned char c : text) {
        if (!std::isalnum(c)) {
            gap = true;
            continue;
        }
        if (gap && !out.empty()) out += '_';
        out += char(c);
        gap = false;
    }
    return out.empty() ? "Empty" : out;
}

// Row index of a table whose rows are named by text(row): a name an earlier
// row already has is followed by its count ("getW", "getW_2").
template <class Row, size_t N, class Text>
std::string zqxTableCaseName(const Row (&rows)[N], size_t index, Text text) {
    const std::string name = zqxTestCaseName(text(rows[index]));
    int count = 1;
    for (size_t i = 0; i < index; ++i)
        count += zqxTestCaseName(text(rows[i])) == name;
    return count == 1 ? name : name + "_" + std::to_string(count);
}
