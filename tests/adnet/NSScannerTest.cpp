/*
 * Runs the string scanner over comments, line breaks, single characters and backtracking, checking
 * the cursor after successes and failures alike. Positions count UTF-16 units of the decoded text,
 * and a failed step must leave the cursor where it was.
 */
#include "NSScanner.h"

#include <gtest/gtest.h>

namespace {

// The data scanner's comment steps on the string scanner, where positions
// count characters: "é" and U+2028 are one each (two and three bytes in
// UTF-8).
TEST(NSScannerExtensions, CommentsCountCharacters) {
    NSScanner s = NSScanner::WithUtf8("\xC3\xA9// note\xE2\x80\xA8\r\nrest");
    std::u16string out;
    std::string error;
    EXPECT_EQ(0xE9, s.ScanCharacter());
    EXPECT_EQ(1u, s.ScanLocation());
    EXPECT_TRUE(s.ScanCPlusPlusStyleComment(&out));
    EXPECT_EQ(u" note", out);
    // One for the accented letter, two slashes, five for " note", one for U+2028 and two for \r\n
    // make 11.
    EXPECT_EQ(11u, s.ScanLocation());
    EXPECT_EQ(u"rest", s.RemainingString());

    struct Case {
        const char* name;
        const char* text;
        int result;
        const char* comment;  // the comment's text, when one was scanned
        const char* error;    // the message, when it failed
        size_t location;      // after the step
    } cases[] = {
        {"a comment", "/* \xC3\xA9 */b", 1, " \xC3\xA9 ", "", 7},
        {"never ends", "/* a", -1, "", "Started to scan a C style comment but it wasn't terminated.", 0},
        {"nested", "/* a /* b */", -1, "", "C style comments should not be nested.", 0},
        {"no comment", "x/* */", 0, "", "", 0},
    };
    for (const Case& c : cases) {
        NSScanner t = NSScanner::WithUtf8(c.text);
        // Both strings are shared by all cases, so they are emptied first; otherwise text from an
        // earlier case could pass for this one's result.
        out.clear();
        error.clear();
        EXPECT_EQ(c.result, t.ScanCStyleComment(&out, &error)) << c.name;
        EXPECT_EQ(NSScanner::WithUtf8(c.comment).String(), out) << c.name;
        EXPECT_EQ(c.error, error) << c.name;
        EXPECT_EQ(c.location, t.ScanLocation()) << c.name;
    }
}

TEST(NSScannerExtensions, CharactersLineBreaksAndBacktracking) {
    // The vertical tab 0x0B is not a line break here, though its neighbours 0x0A and 0x0C are.
    for (int c : {0x0A, 0x0C, 0x0D, 0x85, 0x2028, 0x2029})
        EXPECT_TRUE(NSScanner::IsLineBreak(c)) << c;
    for (int c : {0x09, 0x0B, 0x20, 0x2027})
        EXPECT_FALSE(NSScanner::IsLineBreak(c)) << c;

    NSScanner s(u"ab\u00e9c");
    std::string error;
    EXPECT_FALSE(s.ScanCharacter(u'b'));
    EXPECT_TRUE(s.ScanCharacter(u'a'));
    EXPECT_EQ('b', s.CurrentCharacter());
    EXPECT_TRUE(s.ScanUpToString(u"c"));
    EXPECT_EQ(3u, s.ScanLocation());
    // From 3 back to 1. A second step of 2 would pass the start, so it fails and the location
    // stays 1.
    EXPECT_TRUE(s.Backtrack(2, &error));
    EXPECT_EQ(u"b\u00e9c", s.RemainingString());
    EXPECT_FALSE(s.Backtrack(2, &error));
    EXPECT_EQ("Backtracked too far.", error);
    EXPECT_EQ(1u, s.ScanLocation());
    EXPECT_TRUE(s.ScanString(u"b\u00e9c"));
    EXPECT_TRUE(s.IsAtEnd());
    EXPECT_EQ(-1, s.CurrentCharacter());
    EXPECT_EQ(-1, s.ScanCharacter());
}

} // namespace
