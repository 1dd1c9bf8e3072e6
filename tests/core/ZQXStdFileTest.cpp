/*
 * Runs file streams against real files in a temporary folder, which each test makes for itself.
 * Paths pass through Path, or through Z when they need an embedded zero, and the results are
 * checked both through the stream and by looking at the disk afterwards. Streams are closed before
 * the file's content is compared. ReadAll is the exception to the open, use and close pattern: it
 * hands back a memory stream that already holds the whole file.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "TempDir.h"
#include "ZQXStream.h"
#include "ZQXString.h"
#include "ZQXTestText.h"

namespace {

// Follows stat, so a folder counts as existing too.
bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

ZQXString Path(const std::string& utf8) {
    return ZQXString(utf8.c_str());
}

TEST(ZQXStdFile, ModesOpenAsTheEngineExpects) {
    TempDir dir;
    const std::string existing = dir.Write("a.bin", "abc");
    struct Case {
        std::string name;
        int mode;
        bool opens, createsFile;
    } cases[] = {
        {"missing0.bin", 0, false, false}, {"missing1.bin", 1, true, true},
        {"missing2.bin", 2, true, true}, // read-write on a missing file creates it
        {"missing5.bin", 5, false, false}, {"missing-1.bin", -1, false, false},
    };
    // Mode 0 opens existing files only, 1 and 2 create a missing one, and 5 and -1 are refused.
    // The disk is checked in the refused cases too, since a failed open must leave no empty file
    // behind.
    for (const Case& c : cases) {
        std::string path = dir / c.name;
        ZQXStream* s = ZQXStream::Create(Path(path), c.mode);
        EXPECT_EQ(s != nullptr, c.opens) << c.name;
        if (s) s->Close();
        EXPECT_EQ(Exists(path), c.createsFile) << c.name;
    }
    ZQXStream* s = ZQXStream::Create(Path(existing), 2); // existing: not truncated
    ASSERT_NE(s, nullptr);
    char out[3];
    // Reading three bytes leaves the position at the end, so the write adds "d" behind "abc". A
    // truncating open would already fail at the read.
    EXPECT_EQ(s->Read(out, 1, 3), 3);
    EXPECT_EQ(s->Write("d", 1, 1), 1);
    EXPECT_EQ(s->Close(), 0);
    EXPECT_EQ(TempDir::Read(existing), "abcd");
}

TEST(ZQXStdFile, PathsWithAtAreRefusedWithoutTouchingTheFileSystem) {
    TempDir dir;
    std::string path = dir / "name@2x.png";
    EXPECT_EQ(ZQXStream::Create(Path(path), 1), nullptr);
    EXPECT_FALSE(Exists(path));
    // Opening the file directly is still possible.
    ZQXStream* s = ZQXStream::OpenFile(Path(path), 1);
    ASSERT_NE(s, nullptr);
    s->Close();
    EXPECT_TRUE(Exists(path));
}

TEST(ZQXStdFile, NonAsciiPathsAreUtf8OnDisk) {
    TempDir dir;
    ZQXString path = ZQXString(dir.Path().c_str()) * ZQXString(ZQX_T("\u00e9t\u00e9-\u4e2d.txt"));
    ZQXStream* s = ZQXStream::Create(path, 1);
    ASSERT_NE(s, nullptr);
    // The lowest byte is written first: 0x64636261 goes out as 61 62 63 64, which is "abcd".
    s->WriteInt(0x64636261);
    s->Close();
    EXPECT_EQ(TempDir::Read(dir / "\xC3\xA9t\xC3\xA9-\xE4\xB8\xAD.txt"), "abcd");
}

TEST(ZQXStdFile, EmbeddedZeroUnitNeverOpensAShorterPath) {
    TempDir dir;
    std::string real = dir.Write("a.txt", "secret");
    // Cut at the zero, this path would name a.txt, which exists and would open. Null therefore
    // shows that the whole path was judged.
    ZQXString path = Z(std::u16string(real.begin(), real.end()) + std::u16string(u"\0.x", 3));
    EXPECT_EQ(ZQXStream::Create(path, 0), nullptr);
}

TEST(ZQXStdFile, ReadAllTakesWholeRegularFilesOnly) {
    TempDir dir;
    const std::string big(100000, 'b'); // beyond the memory stream's first block
    dir.Write("small.txt", "abc");
    dir.Write("empty.txt", "");
    dir.Write("big.txt", big);
    dir.Write("name@2x.png", "at");
    dir.Write("sub/x", "a folder");
    ASSERT_EQ(0, mkfifo((dir / "pipe").c_str(), 0600)); // must not wait for a writer
    struct Case {
        std::string name;
        bool reads;
        std::string bytes;
    } cases[] = {
        {"small.txt", true, "abc"},     {"empty.txt", true, ""},   {"big.txt", true, big},
        {"name@2x.png", false, ""},     {"sub", false, ""},        {"pipe", false, ""},
        {"missing.txt", false, ""},
    };
    for (const Case& c : cases) {
        ZQXMemStream* m = ZQXStream::ReadAll(Path(dir / c.name));
        ASSERT_EQ(m != nullptr, c.reads) << c.name;
        if (!m) continue;
        // The stream comes back rewound, so a caller can read at once without a Seek.
        EXPECT_EQ(m->Tell(), 0) << c.name;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(m->iData.lpBuf), m->iData.iBufSize), c.bytes) << c.name;
        m->Close();
    }
    const std::string real = dir / "small.txt";
    EXPECT_EQ(ZQXStream::ReadAll(Z(std::u16string(real.begin(), real.end()) + std::u16string(u"\0.x", 3))), nullptr);
}

TEST(ZQXStdFile, ReadWriteSeekTell) {
    TempDir dir;
    ZQXStream* s = ZQXStream::Create(Path(dir / "rw.bin"), 2);
    ASSERT_NE(s, nullptr);
    // Read and Write count elements, not bytes: five elements of two bytes return 5 while the
    // position moves by 10.
    EXPECT_EQ(s->Write("0123456789", 2, 5), 5);
    EXPECT_EQ(s->Tell(), 10);
    // The second argument of Seek is the origin: 0 the start, 1 the current position, 2 the end.
    // Here it lands on 10 - 4 = 6.
    EXPECT_EQ(s->Seek(-4, 2), 0);
    char out[8] = {};
    // The buffer starts zeroed, so the byte after "6789" ends the text for the string comparison.
    EXPECT_EQ(s->Read(out, 4, 2), 1); // 4 bytes left: one whole element
    EXPECT_STREQ(out, "6789");
    EXPECT_EQ(s->Seek(2, 0), 0);
    EXPECT_EQ(s->Write("xy", 1, 2), 2); // a write right after a read
    // The write ended at 4, so one step on gives 5. Reading '5' moves to 6, which leaves the 4
    // bytes that Remaining reports.
    EXPECT_EQ(s->Seek(1, 1), 0);
    EXPECT_EQ(s->Read(out, 1, 1), 1);
    EXPECT_EQ(out[0], '5');
    EXPECT_EQ(s->Flush(), 0);
    EXPECT_EQ(s->Remaining(), 4);
    EXPECT_EQ(s->Seek(-1, 0), -1); // refused by the platform
    EXPECT_EQ(s->Close(), 0);
    EXPECT_EQ(TempDir::Read(dir / "rw.bin"), "01xy456789");
}

TEST(ZQXStdFile, UnwritableLocationGivesNull) {
    TempDir dir;
    // Missing parent folders are not created on the way.
    EXPECT_EQ(ZQXStream::Create(Path(dir / "no/such/folder/f.bin"), 1), nullptr);
    EXPECT_EQ(ZQXStream::Create(Path(dir.Path()), 1), nullptr); // a folder
}

} // namespace
