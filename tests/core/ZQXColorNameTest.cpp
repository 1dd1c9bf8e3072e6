// Colours a page writes as words: CSS names in any case, #rgb and #rrggbb;
// anything else is no colour (the reader names it).
#include "ZQXColorName.h"

#include <gtest/gtest.h>

TEST(ZQXColorName, ReadsNamesAndHexWordsOnly) {
    const struct {
        const char* text;
        bool read;
        uint32_t rgb;
    } cases[] = {
        {"red", true, 0xff0000},    {"Navy", true, 0x000080},     {"FUCHSIA", true, 0xff00ff},
        {"grey", true, 0x808080},   {"orange", true, 0xffa500},   {"#0a0B0c", true, 0x0a0b0c},
        {"#f80", true, 0xff8800},   {"reddish", false, 0},        {"", false, 0},
        {"#12345", false, 0},       {"#12345g", false, 0},        {"red ", false, 0},
        {"lightgoldenrodyellowish", false, 0},
    };
    for (const auto& c : cases) {
        uint32_t rgb = 0;
        EXPECT_EQ(c.read, ZQXColorName::Read(ZQXString(c.text), rgb)) << c.text;
        if (c.read) {
            EXPECT_EQ(c.rgb, rgb) << c.text;
        }
    }
}
