/*
 * Exercises the in-memory stream: it is built from a byte buffer or from another stream, then
 * read, sought and written through one position. StreamOf supplies a stream preloaded with a
 * string, and the cases look into iData to see the stored bytes and their length. Order matters
 * inside a case, because the position one call leaves is where the next one starts.
 */
#include <gtest/gtest.h>

#include <string>

#include "TempDir.h"
#include "ZQXStream.h"
#include "ZQXString.h"
#include "MemStreamOf.h"

namespace {

TEST(ZQXMemStream, CopiesTheBufferAndStartsAtZero) {
    ZQXDataBuf buf;
    buf.PackData("abc", 3);
    ZQXMemStream* m = ZQXMemStream::Create(buf, 7);
    buf.PackData("d", 1); // the stream holds its own copy
    EXPECT_EQ(m->Tell(), 0);
    EXPECT_EQ(m->iData.iBufSize, 3);
    m->Close();
}

TEST(ZQXMemStream, ReadReturnsWholeElementsOnly) {
    ZQXMemStream* m = StreamOf("0123456789");
    char out[12] = {};
    EXPECT_EQ(m->Read(out, 4, 3), 2); // 10 bytes hold two 4-byte elements
    EXPECT_EQ(m->Tell(), 8);
    EXPECT_EQ(m->Read(out, 1, 5), 2); // the 2 left
    EXPECT_EQ(m->Read(out, 1, 1), 0);
    EXPECT_EQ(m->Read(out, 0, 4), 0);
    EXPECT_EQ(m->Read(out, 4, -1), 0);
    m->Close();
}

TEST(ZQXMemStream, SeekClampsAndRejectsUnknownWhence) {
    ZQXMemStream* m = StreamOf("0123456789");
    struct Case {
        int offset, whence, result, pos;
    } cases[] = {{4, 0, 0, 4},   {3, 1, 0, 7},  {-2, 2, 0, 8}, {-50, 1, 0, 0},
                 {50, 0, 0, 10}, {5, 2, 0, 10}, {2, 9, -1, 10}};
    // The rows run in order on one stream, so moving a row changes what is expected. 3 on from 4
    // gives 7, -2 from the end gives 8, -50 from there stops at 0, and 50 stops at the length, 10.
    // Seek answers 0 and not the new position; whence 9 answers -1 and leaves the 10 of the row
    // before.
    for (const Case& c : cases) {
        EXPECT_EQ(m->Seek(c.offset, c.whence), c.result);
        EXPECT_EQ(m->Tell(), c.pos);
    }
    m->Close();
}

TEST(ZQXMemStream, WriteExtendsAndOverwrites) {
    ZQXMemStream* m = StreamOf("");
    EXPECT_EQ(m->Write("abcd", 2, 2), 2);
    // Four equal bytes, each the character '0', so byte order cannot alter the expected text; the
    // length becomes 4 + 4 = 8.
    EXPECT_EQ(m->WriteInt(0x30303030), 1);
    m->Seek(1, 0);
    m->Write("X", 1, 1); // inside the data: overwritten, length kept
    EXPECT_EQ(m->Tell(), 2);
    m->Seek(0, 2);
    EXPECT_EQ(m->Tell(), 8);
    ZQXMemStream* copy = StreamOf("");
    // m stands at its end here, yet all 8 bytes arrive: saving does not start from the current
    // position.
    EXPECT_EQ(m->Save2Stream(copy), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(copy->iData.lpBuf), 8), "aXcd0000");
    copy->Close();
    m->Close();
}

TEST(ZQXMemStream, FromAStreamHoldsWhatWasReallyRead) {
    TempDir dir;
    std::string path = dir.Write("short.bin", "0123456789");
    ZQXStream* f = ZQXStream::Create(ZQXString(path.c_str()), 0);
    ASSERT_NE(f, nullptr);
    f->Seek(4, 0);
    ZQXMemStream* m = ZQXMemStream::Create(f, 100); // asks for more than the file has
    // From position 4 of 10 bytes only 6 are left, so the length is 6 and not the 100 asked for.
    EXPECT_EQ(m->iData.iBufSize, 6);
    EXPECT_EQ(m->Tell(), 0);
    m->Seek(0, 2);
    EXPECT_EQ(m->Tell(), 6);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(m->iData.lpBuf), 6), "456789");
    m->Close();

    f->Seek(2, 0);
    m = ZQXMemStream::Create(f, -1); // up to the end
    EXPECT_EQ(m->iData.iBufSize, 8);
    EXPECT_EQ(f->Tell(), 10);
    m->Close();

    f->Seek(1, 0);
    m = ZQXMemStream::Create(f, 3);
    EXPECT_EQ(m->iData.iBufSize, 3);
    EXPECT_EQ(f->Tell(), 4);
    m->Close();
    f->Close();
    EXPECT_EQ(ZQXMemStream::Create(nullptr, 5), nullptr);
}

TEST(ZQXMemStream, LargeSourceReadsWhole) {
    std::string big(200000, 'z');
    big[199999] = 'e';
    ZQXMemStream* src = StreamOf(big);
    ZQXMemStream* m = ZQXMemStream::Create(src, -1);
    ASSERT_EQ(m->iData.iBufSize, 200000);
    EXPECT_EQ(m->iData.lpBuf[199999], 'e');
    m->Close();
    src->Close();
}

TEST(ZQXStream, ReadIntForms) {
    ZQXMemStream* m = StreamOf(std::string("\x01\x02\x03\x04\x05\x06", 6));
    EXPECT_EQ(m->ReadInt(), 0x04030201);
    int v = 77;
    // Too few bytes leave v as it was, so a caller has to look at the answer before using v.
    EXPECT_EQ(m->ReadInt(v), 0); // 2 bytes left
    EXPECT_EQ(v, 77);
    m->Seek(4, 0);
    // This form gives 0 for a short read, which looks the same as a stored 0.
    EXPECT_EQ(m->ReadInt(), 0);
    m->Seek(0, 0);
    EXPECT_EQ(m->ReadInt(v), 1);
    EXPECT_EQ(v, 0x04030201);
    EXPECT_EQ(m->Remaining(), 2);
    EXPECT_EQ(m->Tell(), 4);
    m->Close();
}

} // namespace
