/*
 * Checks how folders and files are narrowed to their owner: 0700 for a folder, 0600 for a file,
 * whether the file is new or was open to everyone. Each test first widens the mode on purpose,
 * calls one function, then reads mode and content back from disk. Paths that are links, pipes or
 * of the wrong kind must give -1, and what a link points to must keep its mode and content.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "PlatformPrivateFile.h"
#include "TempDir.h"

namespace fs = std::filesystem;

namespace {

// Reads the mode without following a link, and masks it to the nine rwx bits so that set-id and
// sticky bits do not disturb the comparisons.
fs::perms Mode(const std::string& path) {
    return fs::symlink_status(path).permissions() & fs::perms::all;
}

TEST(PlatformPrivateFile, RestrictFolder) {
    TempDir dir;
    const std::string folder = dir / "jar";
    fs::create_directory(folder);
    // Widened to 0777 first, so the 0700 found afterwards must come from the call and not from the
    // umask.
    fs::permissions(folder, fs::perms::all);
    EXPECT_EQ(0, PlatformPrivateFile::RestrictFolder(folder.c_str()));
    EXPECT_EQ(fs::perms::owner_all, Mode(folder));

    const std::string file = dir.Write("file", "x");
    EXPECT_EQ(-1, PlatformPrivateFile::RestrictFolder(file.c_str()));
    EXPECT_EQ(-1, PlatformPrivateFile::RestrictFolder((dir / "missing").c_str()));

    const std::string link = dir / "link";
    fs::create_directory_symlink(folder, link);
    // The first call left the folder at 0700; without widening it again, a call that wrongly
    // followed the link would go unnoticed.
    fs::permissions(folder, fs::perms::all);
    EXPECT_EQ(-1, PlatformPrivateFile::RestrictFolder(link.c_str()));
    EXPECT_EQ(fs::perms::all, Mode(folder)); // the link's target is left alone
}

TEST(PlatformPrivateFile, PrepareFileCreatesOrRestricts) {
    TempDir dir;
    const auto rw = fs::perms::owner_read | fs::perms::owner_write;

    const std::string fresh = dir / "fresh";
    EXPECT_EQ(0, PlatformPrivateFile::PrepareFile(fresh.c_str()));
    EXPECT_EQ(rw, Mode(fresh));
    EXPECT_EQ("", TempDir::Read(fresh));

    // Preparing an existing file narrows its mode but keeps its content, unlike WriteFile.
    const std::string old = dir.Write("old", "content");
    fs::permissions(old, fs::perms::all);
    EXPECT_EQ(0, PlatformPrivateFile::PrepareFile(old.c_str()));
    EXPECT_EQ(rw, Mode(old));
    EXPECT_EQ("content", TempDir::Read(old));
}

TEST(PlatformPrivateFile, WriteFileCreatesOrRestricts) {
    TempDir dir;
    const auto rw = fs::perms::owner_read | fs::perms::owner_write;

    const std::string fresh = dir / "fresh";
    EXPECT_EQ(0, PlatformPrivateFile::WriteFile(fresh.c_str(), "new", 3));
    EXPECT_EQ(rw, Mode(fresh));
    EXPECT_EQ("new", TempDir::Read(fresh));

    const std::string old = dir.Write("old", "longer content");
    fs::permissions(old, fs::perms::all);
    EXPECT_EQ(0, PlatformPrivateFile::WriteFile(old.c_str(), "short", 5));
    EXPECT_EQ(rw, Mode(old));
    EXPECT_EQ("short", TempDir::Read(old)); // the old tail is gone

    // A length of zero is a valid write that leaves the file empty.
    EXPECT_EQ(0, PlatformPrivateFile::WriteFile(old.c_str(), "", 0));
    EXPECT_EQ("", TempDir::Read(old));
}

// Both ways of making a private file refuse what is no regular file, and
// leave what a link points to as it was.
TEST(PlatformPrivateFile, FilesRefuseLinksFoldersAndPipes) {
    // Lambdas without captures convert to plain function pointers, which gives both functions one
    // signature for the loop.
    const struct {
        const char* name;
        int (*make)(const char* path);
    } ways[] = {
        {"PrepareFile", [](const char* path) { return PlatformPrivateFile::PrepareFile(path); }},
        {"WriteFile", [](const char* path) { return PlatformPrivateFile::WriteFile(path, "x", 1); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        TempDir dir;
        const std::string target = dir.Write("target", "keep");
        fs::permissions(target, fs::perms::all);
        const std::string link = dir / "link";
        fs::create_symlink(target, link);
        EXPECT_EQ(-1, way.make(link.c_str()));
        EXPECT_EQ(fs::perms::all, Mode(target));
        EXPECT_EQ("keep", TempDir::Read(target));

        const std::string dangling = dir / "dangling";
        // Opening a dangling link with plain create flags would make the file it names, so the
        // test also checks that nowhere did not appear.
        fs::create_symlink(dir / "nowhere", dangling);
        EXPECT_EQ(-1, way.make(dangling.c_str()));
        EXPECT_FALSE(fs::exists(dir / "nowhere"));

        fs::create_directory(dir / "folder");
        EXPECT_EQ(-1, way.make((dir / "folder").c_str()));

        // Opening a pipe that has no reader for writing normally blocks, so the call has to return
        // -1 rather than wait.
        const std::string fifo = dir / "fifo";
        ASSERT_EQ(0, mkfifo(fifo.c_str(), 0666));
        EXPECT_EQ(-1, way.make(fifo.c_str()));
    }
}

} // namespace
