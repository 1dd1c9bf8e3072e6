/*
 * Checks how a string is saved to a stream and loaded back. The stored form is a four-byte count,
 * lowest byte first, followed by that many UTF-8 bytes. Much of the code feeds in counts that do
 * not fit the data and checks both the resulting text and the stream position. LoadFmStream
 * returns 0 for a rejected count as well as for a good one, so the return value does not tell them
 * apart.
 */
#include <gtest/gtest.h>

#include <string>

#include "TempDir.h"
#include "ZQXStream.h"
#include "ZQXString.h"
#include "ZQXTestText.h"
#include "MemStreamOf.h"

namespace {

// Copies by size, not up to a zero, because the saved count itself contains zero bytes. The
// stream's position plays no part.
std::string BytesOf(ZQXMemStream* m) {
    return std::string(reinterpret_cast<const char*>(m->iData.lpBuf), static_cast<size_t>(m->iData.iBufSize));
}

TEST(ZQXStringStream, SavesCountAndUtf8Bytes) {
    // The count is in bytes, not units: the euro sign is one unit but stores 3. U+1F600 is two
    // surrogates, each written as three bytes, so its count is 6 rather than the 4 of standard
    // UTF-8.
    struct Case {
        std::u16string text;
        std::string bytes;
    } cases[] = {
        {u"", std::string(4, '\0')},
        {u"\u20AC", std::string("\x03\0\0\0\xE2\x82\xAC", 7)},
        {u"\U0001F600", std::string("\x06\0\0\0\xED\xA0\xBD\xED\xB8\x80", 10)},
        {std::u16string(u"a\0b", 3), std::string("\x03\0\0\0a\0b", 7)}, // embedded 0 kept
    };
    for (const Case& c : cases) {
        ZQXMemStream* m = StreamOf("");
        Z(c.text).SaveToStream(m);
        EXPECT_EQ(BytesOf(m), c.bytes);
        // Saving leaves the position behind the data, so it is rewound before loading.
        m->Seek(0, 0);
        ZQXString back(ZQX_T("junk"));
        EXPECT_EQ(back.LoadFmStream(m), 0);
        EXPECT_EQ(U16(back), c.text);
        m->Close();
    }
}

TEST(ZQXStringStream, SaveWithoutCount) {
    ZQXMemStream* m = StreamOf("");
    ZQXString(ZQX_T("ab")).SaveToStream(m, 0);
    EXPECT_EQ(BytesOf(m), "ab");
    m->Close();
}

TEST(ZQXStringStream, NonPositiveCountReadsOnlyTheCount) {
    for (const std::string& head : {std::string("\xFF\xFF\xFF\xFF", 4), std::string(4, '\0')}) {
        ZQXMemStream* m = StreamOf(head + "tail");
        ZQXString s(ZQX_T("old"));
        s.LoadFmStream(m);
        EXPECT_EQ(s.Len(), 0);
        EXPECT_EQ(s.iText.lpData, nullptr);
        EXPECT_EQ(m->Tell(), 4);
        m->Close();
    }
}

TEST(ZQXStringStream, CountBeyondTheDataGivesEmptyAndConsumesOnlyTheCount) {
    // A corrupted count must neither allocate it nor eat the rest.
    for (const std::string& head : {std::string("\x00\x00\x00\x7F", 4), std::string("\x09\0\0\0", 4)}) {
        // The second head announces 9 bytes where 8 follow, the smallest count that is too large.
        ZQXMemStream* m = StreamOf(head + "12345678");
        ZQXString s(ZQX_T("old"));
        EXPECT_EQ(s.LoadFmStream(m), 0);
        EXPECT_EQ(s.Len(), 0);
        EXPECT_EQ(m->Tell(), 4);
        m->Close();
    }
}

TEST(ZQXStringStream, TruncatedCountGivesEmpty) {
    ZQXMemStream* m = StreamOf("\x05\0");
    ZQXString s(ZQX_T("old"));
    s.LoadFmStream(m);
    EXPECT_EQ(s.Len(), 0);
    m->Close();
}

TEST(ZQXStringStream, CorruptCountInAFileAndInAWindow) {
    TempDir dir;
    // The first record's count is far too large and covers 7 bytes with its "abc"; the sound
    // record starts at offset 7.
    std::string path = dir.Write("cookie.dat", std::string("\x00\x00\x00\x70", 4) + "abc" +
                                                   std::string("\x02\0\0\0", 4) + "ok");
    ZQXStream* f = ZQXStream::Create(ZQXString(path.c_str()), 0);
    ASSERT_NE(f, nullptr);
    ZQXString s;
    s.LoadFmStream(f);
    EXPECT_EQ(s.Len(), 0);
    EXPECT_EQ(f->Tell(), 4);
    f->Seek(7, 0);
    s.LoadFmStream(f);
    EXPECT_EQ(U16(s), u"ok");
    // Inside a window the window's end bounds the count, not the file's.
    f->Seek(0, 0);
    // The window starts at 7 and is 5 bytes long: the four count bytes and the "o".
    ZQXSubStream* w = ZQXSubStream::Create(f, 7, 5, 1);
    s.LoadFmStream(w);
    EXPECT_EQ(s.Len(), 0); // 2 bytes announced, only 1 inside the window
    w->Close();
}

TEST(ZQXStringStream, MalformedUtf8DecodesWithoutReadingPastTheCount) {
    // The count of 2 covers 'a' and the lead byte E2. The two bytes that would complete the
    // sequence lie beyond it and must stay unread, so the position is 4 + 2 = 6.
    ZQXMemStream* m = StreamOf(std::string("\x02\0\0\0"
                                           "a\xE2"
                                           "\x82\xAC",
                                           8));
    ZQXString s;
    s.LoadFmStream(m);
    EXPECT_EQ(U16(s), u"a\xFFFD"); // the cut-off sequence yields U+FFFD
    EXPECT_EQ(m->Tell(), 6);
    m->Close();
}

TEST(ZQXStringStream, NullStreamIsIgnored) {
    ZQXString s(ZQX_T("x"));
    EXPECT_EQ(s.SaveToStream(nullptr), 0);
    EXPECT_EQ(s.LoadFmStream(nullptr), 0);
}

} // namespace
