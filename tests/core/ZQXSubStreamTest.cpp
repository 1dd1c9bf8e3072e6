/*
 * Checks a window onto part of a parent stream, whose repeating digits let a byte tell its offset.
 * Window positions count from the window's own start, and seeking or reading moves the parent too.
 * The last argument of Create settles who closes the parent: the window's Close with 1, the test
 * itself with 0.
 */
#include <gtest/gtest.h>

#include <string>

#include "ZQXStream.h"
#include "MemStreamOf.h"

namespace {

std::string Digits(int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += static_cast<char>('0' + i % 10);
    return s;
}

TEST(ZQXSubStream, SeekClampsToTheWindow) {
    ZQXMemStream* parent = StreamOf(Digits(300));
    ZQXSubStream* w = ZQXSubStream::Create(parent, 50, 100, 1);
    EXPECT_EQ(parent->Tell(), 50);
    // The window is 100 bytes long, so 150 stops at 100, which is parent byte 50 + 100 = 150.
    EXPECT_EQ(w->Seek(150, 0), 100);
    EXPECT_EQ(parent->Tell(), 150);
    w->Seek(5, 0);
    EXPECT_EQ(w->Seek(-10, 1), 0);
    EXPECT_EQ(w->Seek(-1, 2), 99);
    EXPECT_EQ(w->Seek(3, 7), 99); // unknown whence: position unchanged
    EXPECT_EQ(w->Write("x", 1, 1), -1);
    EXPECT_EQ(w->Flush(), 0);
    w->Close(); // closes the parent too
}

TEST(ZQXSubStream, ReadsAreClampedToTheWindow) {
    ZQXMemStream* parent = StreamOf(Digits(300));
    ZQXSubStream* w = ZQXSubStream::Create(parent, 10, 100, 0);
    char out[40] = {};
    w->Seek(80, 0);
    EXPECT_EQ(w->Read(out, 1, 30), 20);
    EXPECT_EQ(w->Tell(), 100);
    EXPECT_EQ(out[0], '0'); // byte 90 of the parent
    w->Seek(90, 0);
    EXPECT_EQ(w->Read(out, 4, 5), 2); // 10 bytes left: two whole elements
    // Just the two whole elements are consumed, 90 + 2 * 4 = 98; the next 4-byte read finds 2
    // bytes and gives 0.
    EXPECT_EQ(w->Tell(), 98);
    EXPECT_EQ(w->Read(out, 4, 1), 0);
    w->Close();
    EXPECT_EQ(parent->Tell(), 108); // still open
    parent->Close();
}

TEST(ZQXSubStream, WindowOverATruncatedParentReportsWhatItRead) {
    // A package whose data ends inside the announced window.
    ZQXMemStream* parent = StreamOf(Digits(60));
    ZQXSubStream* w = ZQXSubStream::Create(parent, 20, 100, 1);
    char out[100];
    EXPECT_EQ(w->Read(out, 1, 80), 40); // full-size branch, short parent
    EXPECT_EQ(w->Tell(), 40);
    EXPECT_EQ(w->Read(out, 1, 80), 0);
    w->Seek(30, 0);
    EXPECT_EQ(w->Read(out, 4, 25), 2); // 10 bytes really there: 2 elements
    // The parent ran short here, so the position passes all 10 bytes, including the 2 that fill no
    // element.
    EXPECT_EQ(w->Tell(), 40);
    w->Seek(0, 0);
    EXPECT_EQ(w->Read(out, 8, 20), 5); // clamped branch: asks 96, parent gives 40
    EXPECT_EQ(w->Tell(), 40);
    w->Close();
}

TEST(ZQXSubStream, NegativeLengthIsAnEmptyWindow) {
    ZQXMemStream* parent = StreamOf(Digits(10));
    ZQXSubStream* w = ZQXSubStream::Create(parent, 2, -5, 1);
    char out[4];
    EXPECT_EQ(w->Read(out, 1, 4), 0);
    EXPECT_EQ(w->Seek(3, 0), 0);
    EXPECT_EQ(w->Tell(), 0);
    w->Close();
    EXPECT_EQ(ZQXSubStream::Create(nullptr, 0, 4, 0), nullptr);
}

} // namespace
