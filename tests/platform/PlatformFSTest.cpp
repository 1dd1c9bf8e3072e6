/*
 * Checks file operations on real temporary folders, with symbolic links as the main hazard. The
 * first half calls single functions on a Tree and then looks at both the source and the folder
 * outside it, since a followed link would show up there. The PlatformFSBelow half drives
 * TreeBelow, where a file goes through CreateFile, Write and Commit and appears under its name
 * only at the last step. One file at most is pending per TreeBelow, and starting another, making
 * folders, discarding or destroying the object drops it.
 */
#include "PlatformFS.h"
#include "TempDir.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Looks at the entry itself and not at what it points to, so a dangling link counts as existing.
// fs::exists would follow the link and say no.
bool Exists(const std::string& p) {
    return fs::symlink_status(p).type() != fs::file_type::not_found;
}
bool IsLink(const std::string& p) {
    return fs::is_symlink(fs::symlink_status(p));
}

// A folder tree with a file, a sub-folder, a link to a folder outside the
// tree (holding a file that must survive everything) and a dangling link.
struct Tree {
    // Must stay the first member: src and outside are initialised from it, and members are
    // initialised in order of declaration.
    TempDir tmp;
    std::string src = tmp / "src";
    std::string outside = tmp / "outside";
    Tree() {
        tmp.Write("src/a.txt", "alpha");
        tmp.Write("src/sub/b.txt", "beta");
        tmp.Write("outside/keep.txt", "keep");
        fs::create_directory_symlink(outside, src + "/sub/link");
        // The target is relative and is never created, so code that follows this link finds
        // nothing.
        fs::create_symlink("no-such-target", src + "/dangling");
    }
};

} // namespace

TEST(PlatformFS, MakeDirsCreatesTheWholeChainAndFailsOverAFile) {
    TempDir tmp;
    EXPECT_EQ(0, PlatformFS::MakeDirs(tmp / "a/b/c"));
    EXPECT_TRUE(fs::is_directory(tmp / "a/b/c"));
    // Folders already there are a success, so callers need not check first. A file in the way, as
    // the last part or in the middle, is an error.
    EXPECT_EQ(0, PlatformFS::MakeDirs(tmp / "a/b/c")); // already there
    tmp.Write("file", "x");
    EXPECT_EQ(-1, PlatformFS::MakeDirs(tmp / "file"));
    EXPECT_EQ(-1, PlatformFS::MakeDirs(tmp / "file/sub"));
}

TEST(PlatformFS, RemoveAllTakesLinksAwayWithoutFollowingThem) {
    Tree t;
    EXPECT_EQ(0, PlatformFS::RemoveAll(t.src));
    EXPECT_FALSE(Exists(t.src));
    EXPECT_EQ("keep", TempDir::Read(t.outside + "/keep.txt"));

    // Now the link is the argument itself and not an entry met on the way down. It must be
    // unlinked, while the folder behind it keeps its file.
    fs::create_directory_symlink(t.outside, t.tmp / "top-link");
    EXPECT_EQ(0, PlatformFS::RemoveAll(t.tmp / "top-link"));
    EXPECT_FALSE(Exists(t.tmp / "top-link"));
    EXPECT_EQ("keep", TempDir::Read(t.outside + "/keep.txt"));

    // A path with nothing at it counts as removed already, so the result is 0.
    EXPECT_EQ(0, PlatformFS::RemoveAll(t.tmp / "missing"));
    t.tmp.Write("plain", "x");
    EXPECT_EQ(0, PlatformFS::RemoveAll(t.tmp / "plain/under")); // a file's "folder" holds nothing
    EXPECT_TRUE(Exists(t.tmp / "plain"));
    EXPECT_EQ(0, PlatformFS::RemoveAll(t.tmp / "plain"));
    EXPECT_FALSE(Exists(t.tmp / "plain"));
}

TEST(PlatformFS, CopyIsRecursiveAndCopiesLinksAsLinks) {
    Tree t;
    std::string dst = t.tmp / "dst";
    ASSERT_EQ(0, PlatformFS::Copy(t.src, dst));
    EXPECT_EQ("alpha", TempDir::Read(dst + "/a.txt"));
    EXPECT_EQ("beta", TempDir::Read(dst + "/sub/b.txt"));
    ASSERT_TRUE(IsLink(dst + "/sub/link"));
    // Compares the stored target text, so a link rewritten to another spelling of the same place
    // would fail.
    EXPECT_EQ(fs::path(t.outside), fs::read_symlink(dst + "/sub/link"));
    ASSERT_TRUE(IsLink(dst + "/dangling"));
    EXPECT_EQ(fs::path("no-such-target"), fs::read_symlink(dst + "/dangling"));
    // The folder behind the link was not copied into the tree.
    EXPECT_EQ(1, std::distance(fs::directory_iterator(t.outside), fs::directory_iterator()));

    // The source is a link with no target. Copying succeeds only if the source is examined without
    // following it.
    ASSERT_EQ(0, PlatformFS::Copy(t.src + "/dangling", t.tmp / "link-copy"));
    EXPECT_TRUE(IsLink(t.tmp / "link-copy"));
}

TEST(PlatformFS, CopyAndMoveRefuseAnExistingDestination) {
    Tree t;
    std::string other = t.tmp.Write("other.txt", "other");
    fs::create_symlink("nowhere", t.tmp / "dangling-dst");
    // The three destinations are a file, a dangling link and a folder. The link is the subtle one:
    // a check that follows it would find nothing there and go ahead.
    for (const std::string& dst : {other, t.tmp / "dangling-dst", t.outside}) {
        SCOPED_TRACE(dst);
        EXPECT_EQ(-1, PlatformFS::Copy(t.src + "/a.txt", dst));
        // A plain POSIX rename would silently replace the file or link at dst, so Move has to
        // refuse by itself.
        EXPECT_EQ(-1, PlatformFS::Move(t.src + "/a.txt", dst));
        EXPECT_EQ(-1, PlatformFS::Move(t.src, dst));
    }
    EXPECT_EQ("other", TempDir::Read(other));
    // After nine refused operations the source must be whole, as a refusal may not remove
    // anything.
    EXPECT_EQ("alpha", TempDir::Read(t.src + "/a.txt"));
    EXPECT_TRUE(IsLink(t.tmp / "dangling-dst"));
    EXPECT_EQ(-1, PlatformFS::Copy(t.tmp / "missing", t.tmp / "x"));
    EXPECT_EQ(-1, PlatformFS::Move(t.tmp / "missing", t.tmp / "x"));
}

TEST(PlatformFS, AFolderIsNeverCopiedOrMovedIntoItself) {
    Tree t;
    // The destination lies inside the source, so a recursive copy would meet its own output while
    // walking the tree.
    EXPECT_EQ(-1, PlatformFS::Copy(t.src, t.src + "/sub/inner"));
    EXPECT_EQ(-1, PlatformFS::Move(t.src, t.src + "/sub/inner"));
    // Moving a folder onto itself is refused as well, whereas a POSIX rename to the same path
    // reports success and does nothing.
    EXPECT_EQ(-1, PlatformFS::Move(t.src, t.src));
    EXPECT_FALSE(Exists(t.src + "/sub/inner"));
    EXPECT_EQ("beta", TempDir::Read(t.src + "/sub/b.txt"));
}

TEST(PlatformFS, AFailedCopyLeavesNoPartialDestination) {
    Tree t;
    // A FIFO has no contents to copy, and opening one for reading can block until a writer comes.
    // It sits in a sub-folder, so dst may be partly filled when the copy fails and has to be
    // cleared again.
    ASSERT_EQ(0, mkfifo((t.src + "/sub/zz-fifo").c_str(), 0600)); // not copyable
    EXPECT_EQ(-1, PlatformFS::Copy(t.src, t.tmp / "dst"));
    EXPECT_FALSE(Exists(t.tmp / "dst"));
}

TEST(PlatformFS, MoveRenamesFilesAndFoldersWithTheirLinks) {
    Tree t;
    ASSERT_EQ(0, PlatformFS::Move(t.src + "/a.txt", t.tmp / "moved.txt"));
    EXPECT_EQ("alpha", TempDir::Read(t.tmp / "moved.txt"));
    EXPECT_FALSE(Exists(t.src + "/a.txt"));
    // The links move along as links; the folder outside the tree stays where it is.
    ASSERT_EQ(0, PlatformFS::Move(t.src, t.tmp / "renamed"));
    EXPECT_TRUE(IsLink(t.tmp / "renamed/sub/link"));
    EXPECT_FALSE(Exists(t.src));
}

// A rename cannot cross file systems, so here Move has to copy the tree and then remove the
// source. Both skips leave the test out where there is no second device to move to.
TEST(PlatformFS, MoveAcrossDevicesCopiesThenRemovesTheSource) {
    struct stat a {
    }, b{};
    if (stat("/dev/shm", &b) != 0) GTEST_SKIP() << "no /dev/shm";
    Tree t;
    stat(t.tmp.Path().c_str(), &a);
    if (a.st_dev == b.st_dev) GTEST_SKIP() << "temporary folder and /dev/shm share a device";
    // The process id keeps runs at the same time from sharing a destination.
    std::string dst = "/dev/shm/zqx-move-" + std::to_string(getpid());
    ASSERT_EQ(0, PlatformFS::Move(t.src, dst));
    EXPECT_FALSE(Exists(t.src));
    EXPECT_EQ("beta", TempDir::Read(dst + "/sub/b.txt"));
    EXPECT_TRUE(IsLink(dst + "/sub/link"));
    EXPECT_EQ("keep", TempDir::Read(t.outside + "/keep.txt"));
    // The copy lies outside the TempDir, so it is removed by hand.
    PlatformFS::RemoveAll(dst);
}

TEST(PlatformFS, ListNamesLeavesOutDotEntries) {
    Tree t;
    std::vector<std::string> names;
    ASSERT_EQ(0, PlatformFS::ListNames(t.src, names));
    // Directory order is unspecified, so the names are sorted before comparing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"a.txt", "dangling", "sub"}), names);
    EXPECT_EQ(-1, PlatformFS::ListNames(t.tmp / "missing", names));
    // The vector still held three names from the call before, so a failed call must clear it.
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(-1, PlatformFS::ListNames(t.src + "/a.txt", names));
}

TEST(PlatformFS, IsDirectoryFollowsLinks) {
    Tree t;
    EXPECT_TRUE(PlatformFS::IsDirectory(t.src + "/sub/link"));
    EXPECT_FALSE(PlatformFS::IsDirectory(t.src + "/a.txt"));
    EXPECT_FALSE(PlatformFS::IsDirectory(t.src + "/dangling"));
}

TEST(PlatformFS, RegularFileBytesAnswersOnlyForFiles) {
    Tree t;
    int64_t bytes = -1;
    EXPECT_TRUE(PlatformFS::RegularFileBytes(t.src + "/a.txt", bytes));
    EXPECT_EQ(5, bytes);
    // A link in the middle of the path is followed, and the size is that of the four bytes in
    // "keep".
    EXPECT_TRUE(PlatformFS::RegularFileBytes(t.src + "/sub/link/keep.txt", bytes));
    EXPECT_EQ(4, bytes);
    EXPECT_FALSE(PlatformFS::RegularFileBytes(t.src + "/sub", bytes));
    EXPECT_FALSE(PlatformFS::RegularFileBytes(t.src + "/dangling", bytes));
}

TEST(PlatformFSBelow, CreatesMissingFoldersAndTheRootItself) {
    TempDir tmp;
    std::string root = tmp / "root/deeper";
    PlatformFS::TreeBelow tree(root);
    // Building the object creates nothing; the root appears with the first call that needs it.
    EXPECT_FALSE(Exists(root)); // nothing until needed
    // For MakeDirs an empty path means the root itself.
    EXPECT_EQ(0, tree.MakeDirs(""));
    EXPECT_TRUE(fs::is_directory(root));
    EXPECT_EQ(0, tree.MakeDirs("a/b"));
    EXPECT_TRUE(fs::is_directory(root + "/a/b"));

    ASSERT_EQ(0, tree.CreateFile("x/y/z.txt"));
    ASSERT_EQ(0, tree.Write("hello", 5));
    // Until Commit no reader can find a half-written file under the final name.
    EXPECT_FALSE(Exists(root + "/x/y/z.txt")); // only under a hidden name so far
    ASSERT_EQ(0, tree.Commit());
    EXPECT_EQ("hello", TempDir::Read(root + "/x/y/z.txt"));
    // A commit without any Write is valid and gives an empty file.
    ASSERT_EQ(0, tree.CreateFile("top.txt"));
    ASSERT_EQ(0, tree.Commit());
    EXPECT_EQ("", TempDir::Read(root + "/top.txt"));
    // One entry is left in the folder, so the hidden name is gone after the commit.
    EXPECT_EQ(1, std::distance(fs::directory_iterator(root + "/x/y"), fs::directory_iterator()));
}

TEST(PlatformFSBelow, RefusesUncleanRelativePaths) {
    TempDir tmp;
    PlatformFS::TreeBelow tree(tmp.Path());
    for (const char* rel : {"", "..", "../x", "a/../x", "./x", "a//x", "a/", "/x", "a/."}) {
        SCOPED_TRACE(rel);
        EXPECT_EQ(-1, tree.CreateFile(rel));
        // The empty path is refused only as a file name. MakeDirs accepts it as the root, so it is
        // left out here.
        if (*rel) {
            EXPECT_EQ(-1, tree.MakeDirs(rel));
        }
    }
    EXPECT_FALSE(Exists(tmp / "x"));
    EXPECT_FALSE(Exists(tmp / "a"));
}

TEST(PlatformFSBelow, NeverFollowsALinkBelowTheRoot) {
    TempDir tmp;
    std::string root = tmp / "root";
    tmp.Write("outside/keep.txt", "keep");
    PlatformFS::MakeDirs(root + "/real");
    fs::create_directory_symlink(tmp / "outside", root + "/dirlink");
    fs::create_directory_symlink(tmp / "outside", root + "/real/deeplink");
    fs::create_symlink(tmp / "outside/keep.txt", root + "/filelink");

    PlatformFS::TreeBelow tree(root);
    EXPECT_EQ(-1, tree.CreateFile("dirlink/new.txt"));
    EXPECT_EQ(-1, tree.CreateFile("dirlink/keep.txt"));
    EXPECT_EQ(-1, tree.CreateFile("real/deeplink/new.txt"));
    EXPECT_EQ(-1, tree.MakeDirs("dirlink/sub"));
    // The link is refused even as the last part, although it leads to an existing folder.
    EXPECT_EQ(-1, tree.MakeDirs("dirlink"));
    // The lambda lists the outside folder at once: still only keep.txt, so none of the refused
    // calls left anything there.
    EXPECT_EQ((std::vector<std::string>{"keep.txt"}), [&] {
        std::vector<std::string> names;
        PlatformFS::ListNames(tmp / "outside", names);
        return names;
    }());

    // A link standing at the file's own name is replaced, not written through.
    ASSERT_EQ(0, tree.CreateFile("filelink"));
    ASSERT_EQ(0, tree.Write("new", 3));
    ASSERT_EQ(0, tree.Commit());
    EXPECT_FALSE(IsLink(root + "/filelink"));
    EXPECT_EQ("new", TempDir::Read(root + "/filelink"));
    EXPECT_EQ("keep", TempDir::Read(tmp / "outside/keep.txt"));
}

TEST(PlatformFSBelow, AFolderPlacedAfterTheRootOpenedIsStillNotFollowed) {
    TempDir tmp;
    tmp.Write("outside/keep.txt", "keep");
    PlatformFS::TreeBelow tree(tmp / "root");
    ASSERT_EQ(0, tree.MakeDirs("a"));
    // The real folder is swapped for a link after the tree has used it. Each call must therefore
    // check the folders on its path anew and not rely on what it saw before.
    fs::remove(tmp / "root/a");
    fs::create_directory_symlink(tmp / "outside", tmp / "root/a");
    EXPECT_EQ(-1, tree.CreateFile("a/b/new.txt"));
    EXPECT_FALSE(Exists(tmp / "outside/b"));
}

TEST(PlatformFSBelow, ReplacesAFileButNotAFolderAndDiscardLeavesNothing) {
    TempDir tmp;
    tmp.Write("old.txt", "old");
    PlatformFS::MakeDirs(tmp / "folder");
    PlatformFS::TreeBelow tree(tmp.Path());

    ASSERT_EQ(0, tree.CreateFile("old.txt"));
    tree.Write("fresh", 5);
    ASSERT_EQ(0, tree.Commit());
    EXPECT_EQ("fresh", TempDir::Read(tmp / "old.txt"));

    // CreateFile succeeds although a folder has this name, because the file is still under its
    // hidden name. The clash shows only at Commit, which leaves the folder as it was.
    ASSERT_EQ(0, tree.CreateFile("folder"));
    tree.Write("x", 1);
    EXPECT_EQ(-1, tree.Commit());
    EXPECT_TRUE(fs::is_directory(tmp / "folder"));

    ASSERT_EQ(0, tree.CreateFile("dropped.txt"));
    tree.Write("x", 1);
    tree.Discard();
    ASSERT_EQ(0, tree.CreateFile("replaced-before-commit.txt"));
    ASSERT_EQ(0, tree.MakeDirs("folder")); // drops the file before
    // MakeDirs dropped the pending file, so there is nothing to commit.
    EXPECT_EQ(-1, tree.Commit());
    ASSERT_EQ(0, tree.CreateFile("folder/dropped-by-next.txt"));
    ASSERT_EQ(0, tree.CreateFile("folder/also-dropped.txt")); // drops the one before
    tree.Discard();
    {
        PlatformFS::TreeBelow other(tmp.Path()); // the destructor discards too
        ASSERT_EQ(0, other.CreateFile("destroyed.txt"));
    }
    std::vector<std::string> names;
    PlatformFS::ListNames(tmp.Path(), names);
    std::sort(names.begin(), names.end());
    // Of all the files begun only the committed one is left, next to the folder.
    EXPECT_EQ((std::vector<std::string>{"folder", "old.txt"}), names);
    EXPECT_TRUE(fs::is_empty(tmp / "folder"));
    EXPECT_EQ(-1, tree.Write("x", 1)); // nothing open
}
