/*
 * Turns a colour text, either a name or '#' with three or six hex digits, into a number with red
 * in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. Read chooses by the first unit: ReadHex
 * takes the digits, and other text is folded to lower case and looked up in kNames. rgb is written
 * only on success, so a caller's default survives a text that is no colour.
 */
#include "ZQXColorName.h"

#include <cstring>

namespace ZQXColorName {

namespace {

struct Named {
    const char* name;
    uint32_t rgb;
};

// Names must be lower-case a to z and no longer than kLongest, or Read cannot match them.
const Named kNames[] = {
    {"black", 0x000000},   {"silver", 0xc0c0c0},    {"gray", 0x808080},      {"grey", 0x808080},
    {"white", 0xffffff},   {"maroon", 0x800000},    {"red", 0xff0000},       {"purple", 0x800080},
    {"fuchsia", 0xff00ff}, {"magenta", 0xff00ff},   {"green", 0x008000},     {"lime", 0x00ff00},
    {"olive", 0x808000},   {"yellow", 0xffff00},    {"navy", 0x000080},      {"blue", 0x0000ff},
    {"teal", 0x008080},    {"aqua", 0x00ffff},      {"cyan", 0x00ffff},      {"orange", 0xffa500},
    {"pink", 0xffc0cb},    {"brown", 0xa52a2a},     {"gold", 0xffd700},      {"violet", 0xee82ee},
    {"indigo", 0x4b0082},  {"darkgray", 0xa9a9a9},  {"darkgrey", 0xa9a9a9},  {"lightgray", 0xd3d3d3},
    {"lightgrey", 0xd3d3d3}, {"darkred", 0x8b0000}, {"darkgreen", 0x006400}, {"darkblue", 0x00008b},
    {"lightblue", 0xadd8e6}, {"lightgreen", 0x90ee90}, {"skyblue", 0x87ceeb}, {"crimson", 0xdc143c},
    {"coral", 0xff7f50},   {"salmon", 0xfa8072},    {"tomato", 0xff6347},    {"khaki", 0xf0e68c},
    {"beige", 0xf5f5dc},   {"tan", 0xd2b48c},       {"turquoise", 0x40e0d0}, {"orchid", 0xda70d6},
    {"plum", 0xdda0dd},    {"chocolate", 0xd2691e},
};

// The longest name; a longer text is none.
constexpr int kLongest = 12;

int Hex(unsigned short c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool ReadHex(const ZQXString& text, uint32_t& rgb) {
    const int n = text.Len() - 1;
    // A lone '#' leaves 0 digits and is refused here.
    if (n != 3 && n != 6) return false;
    uint32_t v = 0;
    for (int i = 1; i <= n; ++i) {
        const int d = Hex((*text)[i]);
        if (d < 0) return false;
        // #f80 runs through 0xf, 0xff, 0xff8, 0xff88, 0xff880 and 0xff8800.
        v = v << 4 | uint32_t(d);
        if (n == 3) v = v << 4 | uint32_t(d); // #abc is #aabbcc
    }
    rgb = v;
    return true;
}

} // namespace

bool Read(const ZQXString& text, uint32_t& rgb) {
    if (text.Len() > 0 && (*text)[0] == '#') return ReadHex(text, rgb);
    // This bound keeps the loop below inside lower, whose extra last char stays 0 to end the text
    // for strcmp.
    if (text.Len() == 0 || text.Len() > kLongest) return false;
    char lower[kLongest + 1] = {};
    for (int i = 0; i < text.Len(); ++i) {
        // Kept at 16 bits until its range is known: cut to a char, 0x0141 would pass as 'A'.
        const unsigned short c = (*text)[i];
        if (c >= 'A' && c <= 'Z')
            lower[i] = char(c + 32);
        else if (c >= 'a' && c <= 'z')
            lower[i] = char(c);
        else
            return false;
    }
    for (const Named& n : kNames)
        if (std::strcmp(n.name, lower) == 0) {
            rgb = n.rgb;
            return true;
        }
    return false;
}

} // namespace ZQXColorName
