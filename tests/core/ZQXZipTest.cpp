#include "ZQXZip.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>
#include <zlib.h>

#include <gtest/gtest.h>

#include "../network/ZipBuilder.h"
#include "TempDir.h"
#include "ZQXDebug.h"
#include "ZQXLogCapture.h"
#include "ZQXUnpackJobs.h"

namespace fs = std::filesystem;

namespace zqx_zip_test {

ZQXString S(const std::string& utf8) {
    return ZQXString(utf8.c_str());
}

// Every path below root ("dir/" for folders), links not followed.
std::set<std::string> Tree(const std::string& root) {
    std::set<std::string> out;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        std::string rel = fs::relative(it->path(), root).string();
        out.insert(it->is_directory() && !it->is_symlink() ? rel + "/" : rel);
    }
    return out;
}

// The archives are built once per run by the fixture script.
class Zip : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        fixtures_ = new TempDir();
        std::string cmd = "python3 '" ZQX_TEST_DATA_DIR "/zip/make_archives.py' '" + fixtures_->Path() + "'";
        ASSERT_EQ(0, std::system(cmd.c_str())) << cmd;
    }
    static void TearDownTestSuite() {
        delete fixtures_;
        fixtures_ = nullptr;
    }
    static std::string Archive(const std::string& name) { return *fixtures_ / name; }

    int Unzip(const std::string& archive, uint32_t cap = ZQXZip::kDefaultMaxEntrySize) {
        return ZQXZip::UnzipFileToFolder(S(Archive(archive)), S(target), cap);
    }

    // Each test unpacks into a folder of its own inside a folder that must
    // end up holding nothing else.
    TempDir box;
    std::string target = box / "target";
    static TempDir* fixtures_;
};

TempDir* Zip::fixtures_ = nullptr;

TEST_F(Zip, UnpacksFoldersStoredAndDeflatedEntriesByteForByte) {
    for (const char* name : {"basic", "big"}) {
        SCOPED_TRACE(name);
        fs::remove_all(target);
        ASSERT_EQ(0, Unzip(std::string(name) + ".zip"));
        std::string src = Archive(std::string(name) + "-src");
        std::set<std::string> expected = Tree(src);
        ASSERT_EQ(expected, Tree(target)); // no temporary files left behind either
        for (const std::string& rel : expected) {
            if (rel.back() == '/') continue;
            EXPECT_EQ(TempDir::Read(src + "/" + rel), TempDir::Read(target + "/" + rel)) << rel;
        }
    }
}

TEST_F(Zip, UnpackingAgainOverwritesWithTheSameFiles) {
    ASSERT_EQ(0, Unzip("basic.zip"));
    box.Write("target/readme.txt", "edited");
    ASSERT_EQ(0, Unzip("basic.zip"));
    EXPECT_EQ("hello, widget\n", TempDir::Read(target + "/readme.txt"));
    EXPECT_EQ(Tree(Archive("basic-src")), Tree(target));
}

TEST_F(Zip, AFolderWithATrailingSeparatorWorksTheSame) {
    ASSERT_EQ(0, ZQXZip::UnzipFileToFolder(S(Archive("basic.zip")), S(target + "/")));
    EXPECT_EQ(Tree(Archive("basic-src")), Tree(target));
}

TEST_F(Zip, EmptyArchiveSucceedsAndCreatesNothing) {
    EXPECT_EQ(0, Unzip("empty.zip"));
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(Zip, EndRecordIsFoundBehindTheLongestComment) {
    ASSERT_EQ(0, Unzip("comment.zip"));
    EXPECT_EQ("after a long comment", TempDir::Read(target + "/c.txt"));
}

TEST_F(Zip, FilesThatAreNoArchiveFailAndCreateNothing) {
    EXPECT_EQ(-1, Unzip("short.zip")); // 21 bytes
    EXPECT_EQ(-1, Unzip("truncated-file.zip"));
    EXPECT_EQ(-1, Unzip("no-such.zip"));
    EXPECT_EQ(-1, Unzip("basic-src/readme.txt"));
    EXPECT_EQ(std::set<std::string>{}, Tree(box.Path()));
}

struct BadCase {
    const char* archive;
    int result;
    std::set<std::string> tree; // what the target folder holds after
};

// Each archive shows one fault: the faulty entry produces no file, the walk
// goes on with the next entry, and the archive as a whole reports failure.
TEST_F(Zip, FaultyEntriesAreSkippedAndMakeTheResultFail) {
    const std::set<std::string> ok = {"ok.txt"};
    const BadCase cases[] = {
        {"truncated.zip", -1, ok},        // deflate data ends early
        {"method12.zip", -1, ok},         // bzip2 is not unpacked
        {"oversize.zip", -1, ok},         // 4 GB declared for a few bytes
        {"csize-huge.zip", -1, ok},       // compressed data larger than the file
        {"wrong-size.zip", -1, ok},       // declared sizes 100 bytes off either way
        {"badlocal.zip", -1, ok},         // no local header where the directory says
        {"zip64tail.zip", -1, {"z.txt"}}, // entries unpack, the tail is wrong
        {"multidisk.zip", -1, {}},        {"countmismatch.zip", -1, {}},
        {"badcrc.zip", 0, {"c.txt"}}, // a CRC mismatch is not refused
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.archive);
        fs::remove_all(target);
        EXPECT_EQ(c.result, Unzip(c.archive));
        EXPECT_EQ(c.tree, Tree(target));
        if (c.tree.count("ok.txt")) {
            EXPECT_EQ("still unpacked", TempDir::Read(target + "/ok.txt"));
        }
    }
}

// Every entry the reader will not unpack is named once in the log with
// the reason; the entries after it still unpack.
TEST_F(Zip, EachSkippedEntryIsLoggedOnceWithItsReason) {
    const struct {
        const char* archive;
        const char* line;
    } cases[] = {
        {"encrypted.zip", "Zip entry secret.bin (method 8, 60 bytes): skipped: it is encrypted"},
        {"method12.zip", "Zip entry bz.bin (method 12, 13 bytes): skipped: its compression method is neither"},
        {"zip64entry.zip", "Zip entry wide.bin (method 0, 4294967295 bytes): skipped: it is a zip64 entry"},
        {"oversize.zip", "Zip entry huge.bin (method 8, 4294967280 bytes): skipped: it is larger than the entry"},
        {"csize-huge.zip", "Zip entry big.bin (method 8, 40 bytes): skipped: its data runs past the end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        fs::remove_all(target);
        LogCapture log;
        EXPECT_EQ(-1, Unzip(c.archive));
        EXPECT_EQ(1u, log.Count(c.line)) << log.Joined();
        EXPECT_EQ(1u, log.Count("skipped")) << log.Joined();
        EXPECT_EQ("still unpacked", TempDir::Read(target + "/ok.txt"));
    }
}

// A hostile archive of many faulty entries does not flood the log: the
// first ones are named with their reason, the rest counted in one line.
TEST_F(Zip, SkippedEntriesAreLoggedUpToACapThenCounted) {
    ZipBuilder zip;
    for (int i = 0; i < 40; ++i)
        zip.Add("../x" + std::to_string(i) + ".txt", "x");
    zip.Add("fine.txt", "kept");
    const std::string archive = box.Write("hostile.zip", zip.Finish());
    LogCapture log;
    EXPECT_EQ(-1, ZQXZip::UnzipFileToFolder(S(archive), S(target)));
    EXPECT_EQ(16u, log.Count("skipped: its name would leave the folder")) << log.Joined();
    EXPECT_EQ(1u, log.Count("Zip entry ../x0.txt: skipped: its name would leave the folder"));
    EXPECT_EQ(1u, log.Count("24 more entries skipped or faulty"));
    EXPECT_EQ(17u, log.Size());
    EXPECT_EQ("kept", TempDir::Read(target + "/fine.txt"));
    EXPECT_FALSE(fs::exists(box / "x0.txt"));
}

TEST_F(Zip, ACrcMismatchIsLoggedAndTheFileKept) {
    std::vector<std::string> lines;
    ZQXDebug::SetCapture(
        [](void* context, int, const char* text, size_t length) {
            static_cast<std::vector<std::string>*>(context)->emplace_back(text, length);
        },
        &lines);
    int result = Unzip("badcrc.zip");
    int clean = Unzip("basic.zip");
    ZQXDebug::SetCapture(nullptr, nullptr);
    EXPECT_EQ(0, result);
    EXPECT_EQ(0, clean);
    EXPECT_EQ("checked but not rejected", TempDir::Read(target + "/c.txt"));
    ASSERT_EQ(1u, lines.size()); // nothing from the archive whose checksums hold
    EXPECT_NE(std::string::npos, lines[0].find("c.txt")) << lines[0];
    EXPECT_NE(std::string::npos, lines[0].find("declared 12345678")) << lines[0];
}

TEST_F(Zip, AFailedEntryLeavesTheFileAlreadyThereUntouched) {
    box.Write("target/cut.bin", "precious");
    box.Write("target/more.bin", "precious too");
    box.Write("target/ok.txt", "old");
    EXPECT_EQ(-1, Unzip("truncated.zip"));
    EXPECT_EQ(-1, Unzip("wrong-size.zip"));
    EXPECT_EQ("precious", TempDir::Read(target + "/cut.bin"));
    EXPECT_EQ("precious too", TempDir::Read(target + "/more.bin"));
    EXPECT_EQ("still unpacked", TempDir::Read(target + "/ok.txt")); // good entries do overwrite
}

TEST_F(Zip, NamesThatLeaveTheFolderAreRefused) {
    EXPECT_EQ(-1, Unzip("evil.zip"));
    EXPECT_EQ((std::set<std::string>{"ok/", "ok/fine.txt"}), Tree(target));
    EXPECT_EQ(std::set<std::string>{"target/"}, [&] {
        std::set<std::string> top;
        for (const std::string& p : Tree(box.Path())) {
            if (p.find('/') == std::string::npos || p == "target/") top.insert(p);
        }
        return top;
    }());
    EXPECT_FALSE(fs::exists(Archive("abs-escape.txt")));
    EXPECT_FALSE(fs::exists(box / "escape.txt"));
    EXPECT_FALSE(fs::exists(box / "evil-dir"));
}

TEST_F(Zip, NearMissNamesWithDotsAreKept) {
    ASSERT_EQ(0, Unzip("basic.zip"));
    EXPECT_TRUE(fs::is_regular_file(target + "/..hidden.txt"));
    EXPECT_TRUE(fs::is_regular_file(target + "/a..b/c.txt"));
}

TEST_F(Zip, ALinkStandingBelowTheFolderIsNotFollowed) {
    std::string outside = box / "outside";
    fs::create_directories(outside);
    fs::create_directories(target);
    fs::create_directory_symlink(outside, target + "/link");
    EXPECT_EQ(-1, Unzip("throughlink.zip"));
    EXPECT_TRUE(fs::is_empty(outside));
    EXPECT_EQ("still unpacked", TempDir::Read(target + "/ok.txt"));
}

TEST_F(Zip, AFileEntryCannotReplaceAFolder) {
    fs::create_directories(target + "/ok.txt/inner");
    EXPECT_EQ(-1, Unzip("method12.zip"));
    EXPECT_TRUE(fs::is_directory(target + "/ok.txt/inner"));
}

TEST_F(Zip, EntriesAboveTheSizeCapAreSkipped) {
    EXPECT_EQ(-1, Unzip("basic.zip", 100000));
    EXPECT_FALSE(fs::exists(target + "/img/a.png")); // 200000 bytes
    EXPECT_EQ(70000u, fs::file_size(target + "/img/stored.bin"));
    EXPECT_TRUE(fs::exists(target + "/readme.txt"));
    fs::remove_all(target);
    EXPECT_EQ(0, Unzip("basic.zip", 200000)); // the cap itself is allowed
}

// The archive's total counts declared sizes in entry order: once an entry
// would pass it, that entry is skipped and smaller ones after it still fit.
TEST_F(Zip, EntriesPastTheArchiveTotalAreSkipped) {
    LogCapture log;
    EXPECT_EQ(-1, ZQXZip::UnzipFileToFolder(S(Archive("basic.zip")), S(target), ZQXZip::kDefaultMaxEntrySize,
                                            250000));
    EXPECT_EQ(200000u, fs::file_size(target + "/img/a.png"));
    EXPECT_FALSE(fs::exists(target + "/img/stored.bin")); // 70000 more would pass it
    EXPECT_TRUE(fs::exists(target + "/readme.txt"));
    EXPECT_EQ(1u, log.Count("size limit is reached"));
    fs::remove_all(target);
    EXPECT_EQ(0, ZQXZip::UnzipFileToFolder(S(Archive("basic.zip")), S(target), ZQXZip::kDefaultMaxEntrySize,
                                           270000 + 200)); // the whole archive fits
}

TEST_F(Zip, EntriesSharingAnotherEntrysDataAreSkipped) {
    LogCapture log;
    EXPECT_EQ(-1, Unzip("shared.zip"));
    EXPECT_EQ((std::set<std::string>{"a.bin", "ok.txt"}), Tree(target));
    EXPECT_EQ(1u, log.Count("shares its data"));
}

// What an archive's directory declares, read without writing anything:
// the entries (folders too), and the bytes they pack and unpack to.
TEST_F(Zip, ASurveyReadsTheDirectoryOnly) {
    uint64_t basicBytes = 0;
    for (const auto& f : fs::recursive_directory_iterator(Archive("basic-src")))
        if (f.is_regular_file()) basicBytes += f.file_size();
    struct SurveyCase {
        const char* archive;
        int result;
        uint32_t entries;
        uint64_t unpacked;
    } const cases[] = {
        {"basic.zip", 0, 10, basicBytes},
        {"big.zip", 0, 2, 1100000},
        {"truncated-file.zip", -1, 0, 0}, // no archive
        {"no-such.zip", -1, 0, 0},
    };
    for (const SurveyCase& c : cases) {
        SCOPED_TRACE(c.archive);
        ZQXZip::Contents got;
        got.entries = 99;
        EXPECT_EQ(c.result, ZQXZip::Survey(S(Archive(c.archive)), got));
        if (c.result != 0) continue;
        EXPECT_EQ(c.entries, got.entries);
        EXPECT_EQ(c.unpacked, got.unpackedBytes);
        EXPECT_GT(got.packedBytes, 0u);
        EXPECT_LT(got.packedBytes, got.unpackedBytes);
    }
    EXPECT_EQ(std::set<std::string>{}, Tree(box.Path())); // nothing written
}

// A stop asked for before or during the walk ends it at once: no entry is
// started afterwards, and the one under way leaves nothing behind.
TEST_F(Zip, AStopEndsTheUnpackingWithoutPartialFiles) {
    std::atomic<bool> stop{true};
    EXPECT_EQ(-1, ZQXZip::UnzipFileToFolder(S(Archive("big.zip")), S(target), ZQXZip::kDefaultMaxEntrySize, 0,
                                            &stop));
    EXPECT_EQ(std::set<std::string>{}, Tree(target));
    stop = false;
    EXPECT_EQ(0, ZQXZip::UnzipFileToFolder(S(Archive("big.zip")), S(target), ZQXZip::kDefaultMaxEntrySize, 0,
                                           &stop));
    EXPECT_EQ(Tree(Archive("big-src")), Tree(target));
}

// Polls a job's end, as a frame loop would (at most about 20 s).
bool UnpackedSoon(ZQXUnpackJobs& jobs, const std::string& archive, const std::string& folder) {
    for (int i = 0; i < 20000; ++i) {
        if (jobs.Unpacked(S(archive), S(folder))) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

TEST_F(Zip, JobsUnpackOnAThreadAndAreAnsweredOnceEnded) {
    ZQXUnpackJobs jobs;
    EXPECT_EQ(0, jobs.Unpacked(S(Archive("big.zip")), S(target))); // started, not waited for
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_EQ(0, jobs.Unpacked(S(Archive("basic.zip")), S(target))); // one job per folder: not a second one
    ASSERT_TRUE(UnpackedSoon(jobs, Archive("big.zip"), target));
    EXPECT_EQ(0, jobs.Busy(S(target)));
    EXPECT_EQ(Tree(Archive("big-src")), Tree(target));
    for (const std::string& rel : Tree(target))
        EXPECT_EQ(TempDir::Read(Archive("big-src/" + rel)), TempDir::Read(target + "/" + rel)) << rel;
    // Ended jobs are forgotten: asking again unpacks again.
    fs::remove_all(target);
    ASSERT_TRUE(UnpackedSoon(jobs, Archive("basic.zip"), target));
    EXPECT_EQ(Tree(Archive("basic-src")), Tree(target));
}

// Stopping the jobs of a folder (named directly or through a folder above
// it) waits for them: once Stop returns nothing more is written, and what
// was written is whole files only.
TEST_F(Zip, StoppedJobsWriteNothingAfterwardsAndLeaveNoPartialFile) {
    ZQXUnpackJobs jobs;
    const std::string other = box / "other";
    jobs.Unpacked(S(Archive("big.zip")), S(target));
    jobs.Unpacked(S(Archive("basic.zip")), S(other));
    jobs.Stop(S(box.Path()));
    EXPECT_EQ(0, jobs.Busy(S(target)));
    EXPECT_EQ(0, jobs.Busy(S(other)));
    const std::set<std::string> written = Tree(target);
    for (const std::string& rel : written)
        EXPECT_EQ(TempDir::Read(Archive("big-src/" + rel)), TempDir::Read(target + "/" + rel)) << rel;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(written, Tree(target));
}

TEST(ZipData, InflatesWholeZlibStreamsWithZlibsCodes) {
    std::string text;
    for (int i = 0; i < 1000; ++i)
        text += "line " + std::to_string(i) + "\n";
    std::vector<unsigned char> packed(compressBound(text.size()));
    uLongf packedLen = packed.size();
    ASSERT_EQ(Z_OK, compress2(packed.data(), &packedLen, reinterpret_cast<const Bytef*>(text.data()),
                              text.size(), 9));

    std::vector<unsigned char> out(text.size());
    unsigned long outLen = out.size();
    ASSERT_EQ(0, ZQXZip::UnzipData(out.data(), &outLen, packed.data(), packedLen));
    EXPECT_EQ(text.size(), outLen);
    EXPECT_EQ(text, std::string(out.begin(), out.end()));

    outLen = text.size() - 1;
    EXPECT_EQ(-5, ZQXZip::UnzipData(out.data(), &outLen, packed.data(), packedLen));

    packed[packedLen - 1] ^= 0xff; // the Adler-32 check
    outLen = out.size();
    EXPECT_EQ(-3, ZQXZip::UnzipData(out.data(), &outLen, packed.data(), packedLen));

    outLen = out.size();
    EXPECT_NE(0, ZQXZip::UnzipData(out.data(), &outLen, packed.data(), 1)); // cut short
}

} // namespace zqx_zip_test
