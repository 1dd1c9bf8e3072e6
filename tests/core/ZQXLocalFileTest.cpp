#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "TempDir.h"
#include "ZQXLocalFile.h"
#include "ZQXString.h"

namespace {

ZQXString Path(const std::string& utf8) {
    return ZQXString(utf8.c_str());
}

// Read back as a loader's listeners do: words and headers one by one,
// then the rest in blocks, across the stream's window.
std::string ReadInSteps(ZQXStream* s) {
    std::string got;
    char small[7];
    for (int i = 0; i < 20000; ++i) {
        const int n = s->Read(small, 1, sizeof small);
        got.append(small, size_t(n));
        if (n < int(sizeof small)) return got;
    }
    std::string block(200000, '\0');
    for (int n; (n = s->Read(block.data(), 1, int(block.size()))) > 0;)
        got.append(block.data(), size_t(n));
    return got;
}

TEST(ZQXLocalFile, OpensWhatReadAllReadsAndReadsItWhole) {
    TempDir dir;
    std::string big;
    for (int i = 0; i < 300000; ++i)
        big += char('a' + i % 23);
    dir.Write("big.bin", big);
    dir.Write("name@2x.png", "at");
    dir.Write("sub/x", "a folder");
    ASSERT_EQ(0, mkfifo((dir / "pipe").c_str(), 0600)); // must not wait for a writer
    for (const char* refused : {"name@2x.png", "sub", "pipe", "missing"})
        EXPECT_EQ(nullptr, ZQXLocalFile::Open(Path(dir / refused))) << refused;

    ZQXLocalFile* file = ZQXLocalFile::Open(Path(dir / "big.bin"));
    ASSERT_NE(nullptr, file);
    EXPECT_EQ(int(big.size()), file->Size());
    EXPECT_EQ(int(big.size()), file->Remaining());
    EXPECT_EQ(big, ReadInSteps(file));
    // Whole elements only, and seeks held to the file. A seek answers 0 as
    // the other streams do: the XML and zip readers take anything else for
    // a failure.
    EXPECT_EQ(0, file->Seek(10, 2));
    EXPECT_EQ(int(big.size()), file->Tell());
    EXPECT_EQ(0, file->Seek(-5, 0));
    EXPECT_EQ(0, file->Tell());
    EXPECT_EQ(0, file->Seek(-3, 2));
    EXPECT_EQ(int(big.size()) - 3, file->Tell());
    char four[4];
    EXPECT_EQ(0, file->Read(four, 4, 1));
    EXPECT_EQ(1, file->Read(four, 3, 1));
    EXPECT_EQ(big.substr(big.size() - 3), std::string(four, 3));
    EXPECT_EQ(-1, file->Seek(0, 3));
    file->Close();
}

// What a worker is handed is the file that was opened where its rights were
// checked, whatever the path names by the time the worker reads.
TEST(ZQXLocalFile, AWorkerReadsTheFileThatWasOpened) {
    TempDir dir;
    dir.Write("model.j3d", "the checked file");
    ZQXLocalFile* file = ZQXLocalFile::Open(Path(dir / "model.j3d"));
    ASSERT_NE(nullptr, file);
    std::shared_ptr<PlatformOpenFile> handed = file->Hand();
    file->Close();
    ASSERT_NE(nullptr, handed);
    dir.Write("other", "another file, longer than the first");
    ASSERT_EQ(0, std::rename((dir / "other").c_str(), (dir / "model.j3d").c_str()));
    std::string got(size_t(handed->Size()), '\0');
    EXPECT_EQ(handed->Size(), handed->ReadAt(got.data(), got.size(), 0));
    EXPECT_EQ("the checked file", got);
}

// A page naming thousands of local pictures holds at most kMostHanded
// descriptors for the workers; past them, its listeners read the files
// themselves.
TEST(ZQXLocalFile, WorkersHoldABoundedNumberOfFiles) {
    TempDir dir;
    dir.Write("p.png", "bytes");
    ZQXLocalFile* file = ZQXLocalFile::Open(Path(dir / "p.png"));
    ASSERT_NE(nullptr, file);
    std::vector<std::shared_ptr<PlatformOpenFile>> held;
    for (int i = 0; i < ZQXLocalFile::kMostHanded; ++i) {
        held.push_back(file->Hand());
        ASSERT_NE(nullptr, held.back()) << i;
    }
    EXPECT_EQ(nullptr, file->Hand());
    held.pop_back();
    EXPECT_NE(nullptr, file->Hand());
    file->Close();
}

} // namespace
