#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ZQXTextKit.h"

namespace {

std::string Encode(std::vector<unsigned short> units) {
    int n = ZQXTextKit::GetUnicode2UTF8Num(units.data(), static_cast<int>(units.size()));
    std::string out(static_cast<size_t>(n) + 1, '\x7f');
    int written = ZQXTextKit::Unicode2UTF8(units.data(), static_cast<int>(units.size()), out.data(), n);
    EXPECT_EQ(written, n);
    EXPECT_EQ(out[static_cast<size_t>(n)], '\x7f'); // nothing past the count
    out.resize(static_cast<size_t>(n));
    return out;
}

std::vector<unsigned short> Decode(const std::string& bytes, int n) {
    int count = ZQXTextKit::GetUTF82UnicodeNum(bytes.data(), n);
    std::vector<unsigned short> out(static_cast<size_t>(count) + 1, 0xBEEF);
    int written = ZQXTextKit::UTF82Unicode(bytes.data(), n, out.data(), count);
    EXPECT_EQ(written, count); // the counting routine and the decoder agree
    EXPECT_EQ(out[static_cast<size_t>(count)], 0xBEEF);
    out.resize(static_cast<size_t>(count));
    return out;
}

TEST(ZQXUTF8, EncodesOneToThreeBytesPerUnit) {
    struct Case {
        std::vector<unsigned short> units;
        std::string bytes;
    } cases[] = {
        {{0x41}, "A"},
        {{0x00}, std::string(1, '\0')},
        {{0x7F}, "\x7F"},
        {{0x80}, "\xC2\x80"},
        {{0x7FF}, "\xDF\xBF"},
        {{0x800}, "\xE0\xA0\x80"},
        {{0x20AC}, "\xE2\x82\xAC"},
        {{0xFFFF}, "\xEF\xBF\xBF"},
        {{0xD83D, 0xDE00}, "\xED\xA0\xBD\xED\xB8\x80"}, // a pair: two 3-byte sequences
    };
    for (const Case& c : cases)
        EXPECT_EQ(Encode(c.units), c.bytes);
    EXPECT_EQ(ZQXTextKit::Unicode2UTF8(nullptr, 0, nullptr, 0), 0);
    EXPECT_EQ(ZQXTextKit::Unicode2UTF8(nullptr, -3, nullptr, 0), 0);
}

// Every kind of sequence against the decoder and the counter (Decode checks
// they agree): valid ones of each length, what the engine writes (a pair as
// two 3-byte sequences, overlong forms) read back as before, and broken
// ones give U+FFFD for the bytes read without taking the byte that broke
// them off.
TEST(ZQXUTF8, DecodesEachKindOfSequence) {
    const unsigned short R = 0xFFFD;
    struct Case {
        std::string bytes;
        std::vector<unsigned short> units;
    } cases[] = {
        // Valid, one to four bytes.
        {"A", {'A'}},
        {std::string(1, '\0'), {0}},
        {"\xC3\xA9", {0xE9}},
        {"\xDF\xBF", {0x7FF}},
        {"\xE2\x82\xAC", {0x20AC}},
        {"\xEF\xBF\xBD", {0xFFFD}},
        {"\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
        {"\xF0\x90\x80\x80", {0xD800, 0xDC00}},
        {"\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}},
        {"a\xF0\x9F\x98\x80" "b", {'a', 0xD83D, 0xDE00, 'b'}},
        // What the engine writes and read before: encoded surrogates, overlong forms.
        {"\xED\xA0\xBD\xED\xB8\x80", {0xD83D, 0xDE00}},
        {"\xED\xB8\x80", {0xDE00}},
        {"\xC0\x80", {0x0000}},
        {"\xC1\xBF", {0x7F}},
        {"\xE0\x80\xAF", {0x2F}},
        // Cut off by a byte that does not fit: that byte is never taken.
        {"\xE2\x82\"", {R, '"'}},
        {"\xC3\"", {R, '"'}},
        {"\xF0\x9F\x98\n", {R, '\n'}},
        {"\xE2\xC3\xA9", {R, 0xE9}},
        {"\xF0\x9F\xF0\x9F\x98\x80", {R, 0xD83D, 0xDE00}},
        // Cut off by the end of the input.
        {"a\xC3", {'a', R}},
        {"a\xE2\x82", {'a', R}},
        {"a\xF0\x9F\x98", {'a', R}},
        // Stray bytes and leads no sequence has: one U+FFFD each.
        {"\x80\x41\x42", {R, 'A', 'B'}},
        {"\xBF\xBF", {R, R}},
        {"\xF8\x88\x80\x80\x80", {R, R, R, R, R}},
        {"\xFF!", {R, '!'}},
        // Four-byte forms that are overlong or past U+10FFFF.
        {"\xF0\x8F\xBF\xBF", {R, R, R, R}},
        {"\xF4\x90\x80\x80", {R, R, R, R}},
        {"\xF5\x80\x80\x80", {R, R, R, R}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Decode(c.bytes, static_cast<int>(c.bytes.size())), c.units)
            << testing::PrintToString(c.bytes);
    EXPECT_EQ(ZQXTextKit::UTF82Unicode("abc", 0, nullptr, 0), 0);
    EXPECT_EQ(ZQXTextKit::GetUTF82UnicodeNum("abc", -1), 0);
}

TEST(ZQXUTF8, NeverReadsPastNAndRoundTripsUnits) {
    std::mt19937 rng(1234);
    for (int round = 0; round < 2000; ++round) {
        // Random bytes decoded from a heap block of exactly n bytes: a read
        // past n shows under the address sanitizer.
        int n = static_cast<int>(rng() % 12);
        std::vector<char> block(static_cast<size_t>(n));
        for (char& b : block)
            b = static_cast<char>(rng());
        int count = ZQXTextKit::GetUTF82UnicodeNum(block.data(), n);
        std::vector<unsigned short> units(static_cast<size_t>(count));
        ASSERT_EQ(ZQXTextKit::UTF82Unicode(block.data(), n, units.data(), count), count);

        // Any units survive encoding then decoding.
        std::vector<unsigned short> text(static_cast<size_t>(rng() % 8));
        for (auto& u : text)
            u = static_cast<unsigned short>(rng());
        std::string bytes = Encode(text);
        ASSERT_EQ(Decode(bytes, static_cast<int>(bytes.size())), text);
    }
}

// Text is decoded eight ASCII bytes at a time where it can: runs of every
// length beside longer sequences, 0 bytes and cut-off tails decode as the
// byte-by-byte walk does.
TEST(ZQXUTF8, LongAsciiRunsBesideLongerSequences) {
    EXPECT_EQ(Decode("abcdefghij\xE2\x82", 12),
              std::vector<unsigned short>({'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 0xFFFD}));
    const std::string zeros("abc\0efgh\0jklmnop", 17);
    EXPECT_EQ(Decode(zeros, 17).size(), 17u);
    EXPECT_EQ(Decode(zeros, 17)[3], 0);
    std::mt19937 rng(99);
    const std::vector<unsigned short> longer = {0xE9, 0x20AC, 0x7FF, 0x800, 0xD83D};
    for (int round = 0; round < 500; ++round) {
        std::vector<unsigned short> text;
        for (int piece = 0; piece < 6; ++piece) {
            for (int k = static_cast<int>(rng() % 20); k > 0; --k)
                text.push_back(static_cast<unsigned short>(rng() % 0x80));
            if (rng() % 2) text.push_back(longer[rng() % longer.size()]);
        }
        const std::string bytes = Encode(text);
        ASSERT_EQ(Decode(bytes, static_cast<int>(bytes.size())), text);
    }
}

// A text decoded a piece at a time (cut anywhere, inside sequences too)
// gives the units of the whole.
TEST(ZQXUTF8, PiecesDecodeToTheWholeTextsUnits) {
    std::mt19937 rng(5);
    const char* pieces[] = {"a",    "\xC3\xA9",    "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
                            "\x80", "abcdefghijk", "\xF0\x9F"};
    for (int round = 0; round < 500; ++round) {
        std::string bytes;
        for (int k = static_cast<int>(rng() % 40); k > 0; --k)
            bytes += pieces[rng() % 7];
        if (rng() % 2 && !bytes.empty()) bytes.pop_back(); // cut off, maybe inside a sequence
        const int n = static_cast<int>(bytes.size());
        const std::vector<unsigned short> whole = Decode(bytes, n);
        std::vector<char16_t> parts(static_cast<size_t>(n) + 1);
        int at = 0, out = 0;
        while (at < n)
            out += ZQXTextKit::UTF82Char16Part(bytes.data(), n, at, at + 1 + static_cast<int>(rng() % 7),
                                               parts.data() + out);
        ASSERT_EQ(std::vector<unsigned short>(parts.begin(), parts.begin() + out), whole) << round;
    }
}

// Only text every decoder reads alike passes: the engine's decoder takes
// overlong forms and encoded surrogates as they are, strict decoders
// refuse them; both pair a well-formed four-byte sequence.
TEST(ZQXUTF8, StrictTextIsTheTextEveryDecoderReadsAlike) {
    struct Case {
        std::string bytes;
        int strict;
    } cases[] = {
        {"", 1},
        {"plain ascii, longer than a word", 1},
        {"caf\xC3\xA9 \xE2\x82\xAC \xEF\xBF\xBF \xE0\xA0\x80 \xED\x9F\xBF", 1},
        {"\xF0\x9F\x98\x80 \xF0\x90\x80\x80 \xF4\x8F\xBF\xBF", 1}, // four bytes, U+10000 to U+10FFFF
        {"\xC0\x80", 0},                                           // overlong NUL
        {"\xC1\xBF", 0},                                           // overlong
        {"\xE0\x9F\xBF", 0},                                       // overlong three bytes
        {"\xF0\x8F\xBF\xBF", 0},                                   // overlong four bytes
        {"\xF4\x90\x80\x80", 0},                                   // past U+10FFFF
        {"\xF5\x80\x80\x80", 0},
        {"\xED\xA0\xBD\xED\xB8\x80", 0}, // an encoded surrogate pair
        {"\xF0\x9F\x98", 0},             // cut off
        {"\xF0\x9F\x98\x41", 0},         // a continuation missing
        {"\x80", 0},                     // a stray continuation
        {"abcdefgh\xC3", 0},             // cut off after a word of ASCII
        {"\xE2\x82", 0},
        {"\xE2\x41\x82", 0}, // a continuation missing
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZQXTextKit::IsStrictUTF8(c.bytes.data(), static_cast<int>(c.bytes.size())), c.strict)
            << testing::PrintToString(c.bytes);
    std::mt19937 rng(7);
    for (int round = 0; round < 500; ++round) {
        std::vector<unsigned short> text(static_cast<size_t>(rng() % 24));
        for (auto& u : text)
            do
                u = static_cast<unsigned short>(rng());
            while (u >= 0xD800 && u <= 0xDFFF);
        const std::string bytes = Encode(text);
        ASSERT_EQ(ZQXTextKit::IsStrictUTF8(bytes.data(), static_cast<int>(bytes.size())), 1);
    }
}

} // namespace
