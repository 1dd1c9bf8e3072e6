/*
 * Checks a growable byte buffer that is written and read through one shared cursor. Packing writes
 * at the cursor and moves it on, so a test has to rewind before it reads back what it packed.
 * Three numbers are kept apart: iBufMax is the room in the block, iBufSize the bytes held, and
 * Tell the cursor, which may stand beyond both after reads that overrun. Several tests feed bad
 * counts or positions and check that the block is not left behind.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ZQXStream.h"
#include "ZQXString.h"
#include "ZQXTestText.h"

namespace {

// Takes the bytes held from the start of the block, wherever the cursor is. The explicit length
// keeps zero bytes in the result.
std::string Data(const ZQXDataBuf& b) {
    return std::string(reinterpret_cast<const char*>(b.lpBuf), static_cast<size_t>(b.iBufSize));
}

// Capacity is the first doubling of 256 that fits: 257 bytes need 512 and 5000 need 8192. An empty
// pack still leaves a block of 256.
TEST(ZQXDataBuf, StartsAt256AndDoubles) {
    struct Case {
        int bytes, capacity;
    } cases[] = {{0, 256}, {256, 256}, {257, 512}, {300, 512}, {1025, 2048}, {5000, 8192}};
    for (const Case& c : cases) {
        ZQXDataBuf b;
        std::string bytes(static_cast<size_t>(c.bytes), 'x');
        b.PackData(bytes.data(), c.bytes);
        EXPECT_EQ(b.iBufMax, c.capacity) << c.bytes;
        EXPECT_EQ(b.iBufSize, c.bytes);
        EXPECT_EQ(b.Tell(), c.bytes);
    }
    // Create hands over an object with one reference, so a single Release ends it.
    ZQXDataBuf* heap = ZQXDataBuf::Create();
    EXPECT_EQ(heap->iRefCount, 1);
    EXPECT_EQ(heap->Release(), 0);
}

TEST(ZQXDataBuf, IntegersAreLittleEndian) {
    ZQXDataBuf b;
    b.PackInt(258);
    b.PackInt(-2);
    // 258 is 0x0102, so its low byte 02 comes first. The length 8 is needed because the text
    // contains zero bytes.
    EXPECT_EQ(Data(b), std::string("\x02\x01\x00\x00\xFE\xFF\xFF\xFF", 8));
    b.Rewind();
    EXPECT_EQ(b.ReadInt(), 258);
    EXPECT_EQ(b.ReadInt(), -2);
    ZQXDataBuf s;
    s.PackData("\x34\x12\xFF\xFF", 4);
    s.Rewind();
    EXPECT_EQ(s.ReadShort(), 4660);
    EXPECT_EQ(s.ReadShort(), 65535); // unsigned 16-bit
}

TEST(ZQXDataBuf, ReadsPastTheEndGiveZeroAndStillAdvance) {
    ZQXDataBuf b;
    b.PackData("\x01\x00\x00\x00\x05\x06", 6);
    b.Rewind();
    EXPECT_EQ(b.ReadInt(), 1);
    // The cursor moves by the full 4 bytes, from 4 to 8, although the data ends at 6.
    EXPECT_EQ(b.ReadInt(), 0); // only 2 bytes left
    EXPECT_EQ(b.Tell(), 8);
    char out[4] = {9, 9, 9, 9};
    // Unlike ReadInt, a ReadData that finds nothing leaves both the target and the cursor alone,
    // so the next ReadShort moves from 8 to 10.
    EXPECT_EQ(b.ReadData(out, 4), 0);
    EXPECT_EQ(out[0], 9);
    EXPECT_EQ(b.ReadShort(), 0);
    EXPECT_EQ(b.Tell(), 10);
    b.ReadSkip(-100); // never below the start
    EXPECT_EQ(b.Tell(), 0);
}

TEST(ZQXDataBuf, ReadDataCopiesWhatRemains) {
    ZQXDataBuf b;
    b.PackData("abcdef", 6);
    b.Rewind();
    b.ReadSkip(2);
    char out[8] = {};
    // From position 2 of 6 only 4 bytes remain, so 4 are copied and the cursor stops at the end.
    // The zeroed array supplies the terminator for the comparison.
    EXPECT_EQ(b.ReadData(out, 8), 4);
    EXPECT_STREQ(out, "cdef");
    EXPECT_EQ(b.Tell(), 6);
    EXPECT_EQ(b.ReadData(out, -1), 0);
}

TEST(ZQXDataBuf, StringsRoundTrip) {
    ZQXDataBuf b;
    EXPECT_EQ(b.PackStr(ZQXString()), 4);
    EXPECT_EQ(Data(b), std::string(4, '\0'));
    // The result is the running total, not the bytes just added: 4 for the empty string's count, 4
    // for this count and 4 for the text.
    EXPECT_EQ(b.PackStr(ZQXString(ZQX_T("\u20ACa"))), 4 + 4 + 4);
    b.Rewind();
    // Starts with text in it to show that reading an empty string clears the target.
    ZQXString s(ZQX_T("old"));
    b.ReadStr(s);
    EXPECT_EQ(s.Len(), 0);
    b.ReadStr(s);
    EXPECT_EQ(U16(s), u"\u20ACa");
    EXPECT_EQ(b.Tell(), 12);
}

// A count that does not fit the data gives an empty string and puts the cursor at the end of the
// data. A count cut short reads as 0 like any overrunning ReadInt, which is why 2 bytes leave the
// cursor at 4.
TEST(ZQXDataBuf, MalformedStringCountsStayInsideTheData) {
    struct Case {
        std::string bytes;
        int cursorAfter;
    } cases[] = {
        {std::string("\x10\0\0\0"
                     "abc",
                     7),
         7}, // count beyond the data
        {std::string("\xFF\xFF\xFF\xFF"
                     "abc",
                     7),
         7},                                     // negative count
        {std::string("\xFF\xFF\xFF\x7F", 4), 4}, // huge count, nothing after
        {std::string("\x03\0", 2), 4},           // count itself cut short
    };
    for (const Case& c : cases) {
        ZQXDataBuf b;
        b.PackData(c.bytes.data(), static_cast<int>(c.bytes.size()));
        b.Rewind();
        ZQXString s(ZQX_T("old"));
        b.ReadStr(s);
        EXPECT_EQ(s.Len(), 0);
        EXPECT_EQ(b.Tell(), c.cursorAfter);
        EXPECT_EQ(b.iBufMax, 256); // nothing allocated for the count
    }
}

TEST(ZQXDataBuf, PopPackedDropsAHandledPrefix) {
    ZQXDataBuf b;
    b.PackData("headbody", 8);
    // The remaining bytes move to the front and the cursor moves back with them, from 8 to 4.
    b.PopPacked(4);
    EXPECT_EQ(Data(b), "body");
    EXPECT_EQ(b.Tell(), 4);
    b.PopPacked(9); // more than held: nothing
    EXPECT_EQ(Data(b), "body");
}

TEST(ZQXDataBuf, PopPackedWithTheCursorBelowNKeepsItAtTheStart) {
    ZQXDataBuf b;
    b.PackData("0123456789", 10);
    b.Rewind();
    b.ReadData(nullptr, 0);
    char head[2];
    b.ReadData(head, 2); // a reader that only looked at a header
    // The cursor is at 2, so moving it back by 6 would give -4; it has to stop at 0 or the next
    // write would land before the block.
    b.PopPacked(6);
    EXPECT_EQ(b.Tell(), 0);
    b.PackInt(0x41414141); // must land inside the block
    EXPECT_EQ(Data(b), "AAAA");
}

TEST(ZQXDataBuf, SeekToNegativeCountsAsZero) {
    ZQXDataBuf b;
    b.PackData("abcd", 4);
    b.SeekTo(-8);
    EXPECT_EQ(b.Tell(), 0);
    // Writing inside the data does not shorten it: the size stays 4.
    b.PackData("X", 1); // overwrites in place
    EXPECT_EQ(Data(b), "Xbcd");
}

TEST(ZQXDataBuf, PackingAfterAnOverrunStaysInsideTheBlock) {
    ZQXDataBuf b;
    b.PackData("ab", 2);
    b.Rewind();
    for (int i = 0; i < 100; ++i)
        b.ReadInt(); // cursor at 400, far past the data and the block
    EXPECT_EQ(b.Tell(), 400);
    // The block starts at 256 bytes, so writing at 400 has to grow it first. The size then runs to
    // 404 and covers bytes 2 to 399, which were never written.
    b.PackInt(7);
    EXPECT_GE(b.iBufMax, 404);
    EXPECT_EQ(b.iBufSize, 404);
    EXPECT_EQ(b.lpBuf[2], 0); // the gap is zeroed
    EXPECT_EQ(b.lpBuf[399], 0);
    EXPECT_EQ(b.lpBuf[400], 7);
}

TEST(ZQXDataBuf, SeekToGrowsAndPackSkipLeavesBytes) {
    ZQXDataBuf b;
    // Moving the cursor makes room but adds no data, so the size stays 0 until something is
    // packed.
    b.SeekTo(1000);
    EXPECT_EQ(b.iBufMax, 1024);
    EXPECT_EQ(b.iBufSize, 0);
    b.Reset();
    b.PackSkip(10);
    EXPECT_EQ(b.iBufSize, 10);
    EXPECT_EQ(b.Tell(), 10);
    b.ReallocTo(3000);
    EXPECT_EQ(b.iBufMax, 4096);
    // 4096 bytes on top of the 10 held do not fit in 4096, so the block becomes 8192. Growing
    // leaves the size at 10.
    b.AllocMore(4096);
    EXPECT_EQ(b.iBufMax, 8192);
    EXPECT_EQ(b.iBufSize, 10);
}

TEST(ZQXDataBuf, PackDataFromItsOwnBlock) {
    ZQXDataBuf b;
    std::string bytes(200, 'q');
    // 200 bytes fit the first block of 256, so it is the second pack, reaching 400, that forces
    // the growth.
    b.PackData(bytes.data(), 200);
    b.PackData(b.lpBuf, 200); // grows (and moves) while copying from itself
    EXPECT_EQ(Data(b), std::string(400, 'q'));
}

// Past 1 MiB a growing block is copied outside the allocator: what was
// written stays, whichever way the block grows.
TEST(ZQXDataBuf, GrowingPastAMebibyteKeepsItsBytes) {
    const int kMiB = 1 << 20;
    // Three bytes short of 1 MiB, so the block is exactly 1 MiB before it grows. The i / 251 term
    // keeps the pattern from repeating every 256 bytes, so misplaced pieces show.
    std::string pattern(static_cast<size_t>(kMiB - 3), '\0');
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<char>(i * 7 + i / 251);
    struct Case {
        const char* name;
        void (*grow)(ZQXDataBuf&);
        int capacity;
    } cases[] = {
        {"Reserve", [](ZQXDataBuf& b) { b.Reserve(3 * kMiB); }, 3 * kMiB},
        {"ReallocTo", [](ZQXDataBuf& b) { b.ReallocTo(3 * kMiB); }, 4 * kMiB},
        {"PackData of itself", [](ZQXDataBuf& b) { b.PackData(b.lpBuf, b.iBufSize); }, 2 * kMiB},
    };
    for (const Case& c : cases) {
        ZQXDataBuf b;
        b.PackData(pattern.data(), static_cast<int>(pattern.size()));
        ASSERT_EQ(b.iBufMax, kMiB) << c.name;
        c.grow(b);
        EXPECT_EQ(b.iBufMax, c.capacity) << c.name;
        const std::string kept = Data(b);
        EXPECT_TRUE(kept.compare(0, pattern.size(), pattern) == 0) << c.name;
        if (kept.size() > pattern.size()) {
            EXPECT_EQ(kept.substr(pattern.size()), pattern) << c.name;
        }
        // Lands at the end only if the cursor survived the growth.
        b.PackData("end", 3);
        EXPECT_EQ(Data(b).substr(b.iBufSize - 3), "end") << c.name;
    }
}

TEST(ZQXDataBuf, AssignmentCopiesDataAndKeepsTheCursor) {
    ZQXDataBuf a, b;
    a.PackData("hello", 5);
    b.PackData("xy", 2);
    // The data grows from 2 to 5 bytes but the cursor stays at 2, so a pack right after this would
    // overwrite from there. A copy-constructed buffer starts at 0 instead.
    b = a;
    EXPECT_EQ(Data(b), "hello");
    EXPECT_EQ(b.Tell(), 2);
    ZQXDataBuf& same = b;
    b = same;
    EXPECT_EQ(Data(b), "hello");
    ZQXDataBuf c(a);
    EXPECT_EQ(Data(c), "hello");
    EXPECT_EQ(c.Tell(), 0);
}

} // namespace
