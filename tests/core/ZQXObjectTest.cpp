/*
 * Pins down the base object's reference count and default answers, the layout of the point and
 * rectangle records, and the raw memory helpers. The object cases use a probe that writes to a
 * string owned by the test, so what the last Release sets off can still be read afterwards.
 */
#include "ZQXObject.h"

#include <gtest/gtest.h>

#include <cstring>

#include "ZQXProbeObject.h"
#include "ZQXString.h"
#include "ZQXTestText.h"

namespace zqx_object_test {

using Probe = ZQXProbeObject;

TEST(ZQXObject, ReleaseAboveOneOnlyCounts) {
    std::string log;
    auto* p = new Probe(&log);
    // Stands for a second owner: the first Release goes from 2 to 1 and logs nothing, the next
    // reaches 0.
    p->iRefCount += 1;
    EXPECT_EQ(p->Release(), 1);
    EXPECT_EQ(log, "");
    EXPECT_EQ(p->Release(), 0);
    EXPECT_EQ(log, "FR");
}

TEST(ZQXObject, RootAnswers) {
    std::string log;
    Probe p(&log);
    EXPECT_EQ(p.iRefCount, 1);
    EXPECT_EQ(p.iClassID.dwLow, 0u);
    EXPECT_EQ(p.iClassID.dwHigh, 0u);
    EXPECT_EQ(U16(p.ToString()), u"{ZQXObject}");
    EXPECT_EQ(p.InstanceOf(ZQXString(ZQX_T("ZQXObject"))), 0);
    // The hash is the low 32 bits of the address, so with 64-bit pointers two different objects
    // can share one.
    EXPECT_EQ(p.HashCode(), static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&p)));
    Probe q(&log);
    EXPECT_EQ(p.Equals(p), 1);
    EXPECT_EQ(p.Equals(q), 0);
    EXPECT_EQ(p.SaveToStream(nullptr), 0);
    EXPECT_EQ(p.LoadFmStream(nullptr), 0);
}

TEST(ZQXObject, CopyStartsWithItsOwnReference) {
    std::string log;
    Probe p(&log);
    // A copied count of 5 would stand for owners the copy does not have, and its own single
    // Release would not bring it to 0.
    p.iRefCount = 5;
    p.iClassID.dwLow = 4;
    Probe q(p);
    EXPECT_EQ(q.iRefCount, 1);
    EXPECT_EQ(q.iClassID.dwLow, 4u);
}

TEST(ZQXRecords, PointAndRectNameTheSameStorageTwice) {
    ZQXPoint pt;
    EXPECT_EQ(pt.x, 0);
    EXPECT_EQ(pt.y, 0);
    pt.w = 7;
    pt.h = -3;
    EXPECT_EQ(pt.x, 7);
    EXPECT_EQ(pt.y, -3);
    ZQXPoint q{1, 2};
    EXPECT_EQ(q.w, 1);
    EXPECT_EQ(q.h, 2);

    ZQXRect r{1, 2, 3, 4};
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.right, 3);
    EXPECT_EQ(r.bottom, 4);
    // width is another name for right, not right minus left: setting 9 makes right 9 although left
    // is 1.
    r.width = 9;
    EXPECT_EQ(r.right, 9);
    EXPECT_EQ(sizeof(ZQXRect), 16u);
    EXPECT_EQ(sizeof(ZQXPoint), 8u);
}

TEST(ZQXMem, FillCopyMove) {
    unsigned char b[8];
    ZQXMem::Set(b, 0x1AB, 8);
    for (unsigned char c : b)
        EXPECT_EQ(c, 0xAB); // low 8 bits only
    ZQXMem::Zero(b, 4);
    EXPECT_EQ(b[3], 0);
    EXPECT_EQ(b[4], 0xAB);
    unsigned char m[6] = {1, 2, 3, 4, 5, 6};
    // The target starts one byte into the source. A simple forward byte copy would read bytes it
    // had just written and fill m with 1.
    ZQXMem::Move(m + 1, m, 5); // overlapping
    const unsigned char moved[6] = {1, 1, 2, 3, 4, 5};
    EXPECT_EQ(std::memcmp(m, moved, 6), 0);
}

TEST(ZQXMem, SwapAlignedAndUnaligned) {
    alignas(4) unsigned char a[12], b[12];
    for (int offset : {0, 1}) {
        for (int i = 0; i < 12; ++i) {
            a[i] = static_cast<unsigned char>(i);
            b[i] = static_cast<unsigned char>(100 + i);
        }
        // Offset 0 swaps 11 bytes and offset 1 swaps 10, so neither length is a multiple of 4.
        // Byte 11 lies past the range both times and must keep its value.
        ZQXMem::Swap(a + offset, b + offset, 11 - offset); // odd tails too
        for (int i = offset; i < 11; ++i) {
            EXPECT_EQ(a[i], 100 + i);
            EXPECT_EQ(b[i], i);
        }
        EXPECT_EQ(a[11], 11);
        EXPECT_EQ(b[11], 111);
    }
}

TEST(ZQXMem, AllocAndFreeEdges) {
    EXPECT_EQ(ZQXMem::Alloc(-1), nullptr);
    void* p = ZQXMem::Alloc(0);
    EXPECT_NE(p, nullptr); // null always means failure
    p = ZQXMem::Realloc(p, 64);
    ASSERT_NE(p, nullptr);
    ZQXMem::Free(p);
    ZQXMem::Free(nullptr);
}

} // namespace zqx_object_test
