/*
 * Checks the path guard first on plain text, then on a real temporary folder with links in it.
 * Below, Lexical and Check judge a path by its text and need no file on disk, while WriteFile,
 * CheckResolved and ResolvedBelow are also tested against what the links lead to. A guard starts
 * with no folders, so the tests call AddFolder before they ask it anything; Below and
 * ResolvedBelow are static and take the folder as an argument. A result of 0 means accepted and -1
 * refused.
 */
#include "PlatformFS.h"
#include "TempDir.h"
#include "ZQXFolderGuard.h"
#include "ZQXTestText.h"
#include "ZQXUtf8Path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace zqx_folder_guard_test {

// Goes through c_str(), so the text ends at its first zero byte. A path with a zero unit inside
// cannot be made here and has to come from FromText16.
ZQXString S(const std::string& utf8) {
    return ZQXString(utf8.c_str());
}

// Keeps the low byte of each unit, which is right for ASCII alone; the tables compared through it
// hold nothing else.
std::string Utf8(const ZQXString& s) {
    std::string out;
    for (char16_t c : U16(s))
        out += static_cast<char>(c);
    return out;
}

TEST(ZQXFolderGuard, LexicalForm) {
    struct Case {
        const char* path;
        const char* lexical;
    } cases[] = {
        {"/a/b/c", "/a/b/c"},
        {"/a//b/./c/", "/a/b/c"},
        {"/a/b/../c", "/a/c"},
        {"/a/../../b", "/b"},
        {"/", "/"},
        {"a/../..", ".."},
        {"a/..", "."},
        {"", ""},
        {"x/./y/../z", "x/z"},
    };
    // In "/a/../../b" the first ".." removes a and the second has nothing left to remove at the
    // root, so "/b" remains. The relative "a/../.." must keep its second "..", because it names a
    // real place above the start. An empty path stays empty, while "a/.." becomes ".".
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(ZQXFolderGuard::Lexical(S(c.path))), c.lexical) << c.path;
}

TEST(ZQXFolderGuard, BelowKeepsToTheFolder) {
    struct Case {
        const char* folder;
        const char* path;
        int result;
        const char* rel;
    } cases[] = {
        {"/r/res", "/r/res/img/a.png", 0, "img/a.png"},
        {"/r/res/", "/r/res/./img//a.png", 0, "img/a.png"},
        {"/r/res", "/r/res/img/../a.png", 0, "a.png"},
        {"/r/res", "/r/res", -1, ""},           // the folder itself is no file in it
        {"/r/res", "/r/res/..", -1, ""},        // climbs out
        {"/r/res", "/r/res/../save/x", -1, ""}, // climbs into a neighbour
        {"/r/res", "/r/resource/x", -1, ""},    // a longer name is not below
        {"/r/res", "/etc/passwd", -1, ""},
        {"/r/res", "r/res/x", -1, ""}, // relative against absolute
        {"/r/res", "", -1, ""},
    };
    for (const Case& c : cases) {
        ZQXString rel;
        EXPECT_EQ(ZQXFolderGuard::Below(S(c.folder), S(c.path), &rel), c.result) << c.folder << " " << c.path;
        // The relative part is compared for accepted paths only; the test fixes nothing about its
        // content after a refusal.
        if (c.result == 0) {
            EXPECT_EQ(Utf8(rel), c.rel) << c.path;
        }
    }
}

TEST(ZQXFolderGuard, PathWithZeroUnitNamesNoFile) {
    const unsigned short units[] = {'/', 'r', '/', 'x', 0, '/', '.', '.', 0};
    ZQXString path;
    // The count of 8 makes the zero at index 4 part of the path and leaves out just the closing
    // one. Code that stopped at the inner zero would see /r/x, which is below /r, and return 0.
    path.FromText16(units, 8);
    EXPECT_EQ(ZQXFolderGuard::Below(S("/r"), path), -1);
}

// The system opens no path past its longest: such a path is refused before
// any of it is converted, counted in bytes, not in units.
TEST(ZQXFolderGuard, PathLongerThanTheSystemTakesNamesNoFile) {
    // Builds a path of exactly the given number of units, "/r/" included. The number must be at
    // least 3, or the unsigned subtraction wraps round.
    auto under = [](size_t units, char16_t unit) {
        std::u16string text = u"/r/";
        text.append(units - text.size(), unit);
        ZQXString path;
        path.FromText16(reinterpret_cast<const unsigned short*>(text.data()), static_cast<int>(text.size()));
        return path;
    };
    // The last row tells bytes from units. If the limit were 100, its 50 units would take 3 + 47 *
    // 3 = 144 bytes, too long although the unit count is half the limit.
    const struct {
        const char* what;
        ZQXString path;
        int result;
    } cases[] = {
        {"the longest path", under(PlatformFS::kLongestPath, u'x'), 0},
        {"a byte longer", under(PlatformFS::kLongestPath + 1, u'x'), -1},
        {"a megabyte", under(1 << 20, u'x'), -1},
        {"few units of three bytes each", under(PlatformFS::kLongestPath / 2, u'\u4e2d'), -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZQXFolderGuard::Below(S("/r"), c.path), c.result) << c.what;
        // The converter must refuse the same paths as Below, and shows it by an empty result.
        EXPECT_EQ(ZQXUtf8Path(c.path).empty(), c.result != 0) << c.what;
    }
}

TEST(ZQXFolderGuard, ChecksEveryTrustedFolder) {
    ZQXFolderGuard guard;
    guard.AddFolder(S("/d/save"));
    guard.AddFolder(S("/d/temp/"));
    // An empty folder name must not open the guard to other paths: /d/cache/a is still refused
    // below.
    guard.AddFolder(ZQXString());
    EXPECT_EQ(guard.Check(S("/d/save/a")), 0);
    EXPECT_EQ(guard.Check(S("/d/temp/x/y")), 0);
    EXPECT_EQ(guard.Check(S("/d/cache/a")), -1);
    // The raw text begins with /d/save/, so a bare prefix comparison would accept it; the ".." has
    // to be worked out first.
    EXPECT_EQ(guard.Check(S("/d/save/../cache/a")), -1);
}

TEST(ZQXFolderGuard, WritesWholeFilesInsideOnly) {
    TempDir dir;
    ZQXFolderGuard guard;
    guard.AddFolder(S(dir / "save"));

    // The test creates neither save nor save/sub, so this write has to make the missing folders
    // itself.
    ASSERT_EQ(guard.WriteFile(S(dir / "save/sub/a.txt"), "abc", 3), 0);
    EXPECT_EQ(TempDir::Read(dir / "save/sub/a.txt"), "abc");
    // Two bytes over three: writing in place without shortening the file would leave "xyc".
    ASSERT_EQ(guard.WriteFile(S(dir / "save/sub/a.txt"), "xy", 2), 0); // replaced whole
    EXPECT_EQ(TempDir::Read(dir / "save/sub/a.txt"), "xy");
    ASSERT_EQ(guard.WriteFile(S(dir / "save/empty"), "", 0), 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "save/empty"));

    EXPECT_EQ(guard.WriteFile(S(dir / "save/../out.txt"), "no", 2), -1);
    EXPECT_EQ(guard.WriteFile(S(dir / "elsewhere.txt"), "no", 2), -1);
    // This path does lie inside save, where save/empty was just accepted, so it is the name with
    // '@' that is refused.
    EXPECT_EQ(guard.WriteFile(S(dir / "save/a@b"), "no", 2), -1);
    EXPECT_FALSE(std::filesystem::exists(dir / "out.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere.txt"));

    // No temporary file is left beside the target.
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir / "save/sub"))
        files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1);
}

TEST(ZQXFolderGuard, NeverFollowsALinkBelowTheFolder) {
    TempDir dir;
    std::filesystem::create_directories(dir / "save");
    std::filesystem::create_directories(dir / "outside");
    ASSERT_EQ(symlink((dir / "outside").c_str(), (dir / "save/link").c_str()), 0);
    ZQXFolderGuard guard;
    guard.AddFolder(S(dir / "save"));
    // By its text this path is below save. The refusal must come from the link on the way, and the
    // next check shows that nothing was created behind it.
    EXPECT_EQ(guard.WriteFile(S(dir / "save/link/x.txt"), "no", 2), -1);
    EXPECT_FALSE(std::filesystem::exists(dir / "outside/x.txt"));
}

TEST(ZQXFolderGuard, CheckResolvedSeesThroughEveryLinkOfThePath) {
    TempDir dir;
    dir.Write("save/keep", "k");
    dir.Write("outside/victim", "v");
    // symlink takes the target first and the link's own path second. The target need not exist,
    // which is how dangling and loop can be made.
    ASSERT_EQ(0, symlink((dir / "outside").c_str(), (dir / "save/out").c_str()));
    ASSERT_EQ(0, symlink((dir / "save").c_str(), (dir / "alias").c_str()));
    ASSERT_EQ(0, symlink((dir / "outside/victim").c_str(), (dir / "save/file").c_str()));
    ASSERT_EQ(0, symlink((dir / "outside/not-yet").c_str(), (dir / "save/dangling").c_str()));
    ASSERT_EQ(0, symlink((dir / "save/keep").c_str(), (dir / "save/inner").c_str()));
    ASSERT_EQ(0, symlink((dir / "save/loop").c_str(), (dir / "save/loop").c_str()));
    ZQXFolderGuard guard;
    guard.AddFolder(S(dir / "save"));
    // A path has to pass twice, by its text and by where its links lead. save/out/victim passes
    // the first and fails the second; alias/keep leads into save but fails the first.
    struct Case {
        std::string path;
        int result;
    } cases[] = {
        {dir / "save/keep", 0},
        {dir / "save/new/deeper/file", 0}, // missing parents resolve to what exists
        {dir / "save/out", -1},            // a link as the last part is followed too
        {dir / "save/file", -1},
        {dir / "save/dangling", -1},       // writing through it would create the file outside
        {dir / "save/loop", -1},
        {dir / "save/inner", 0},           // a link that stays inside is fine
        {dir / "save/out/victim", -1},
        {dir / "save/out/new/file", -1},
        {dir / "save/../outside/victim", -1},
        {dir / "alias/keep", -1}, // lexically elsewhere
        {dir / "save", -1},
        {"relative/keep", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, guard.CheckResolved(S(c.path))) << c.path;
}

// A bundle named by a relative path (zqx --bundle docs/examples) is
// resolved from the working folder, as the system opens it.
TEST(ZQXFolderGuard, ResolvedBelowTakesRelativePathsFromTheWorkingFolder) {
    TempDir dir;
    dir.Write("res/page.zml", "p");
    dir.Write("outside/x", "x");
    ASSERT_EQ(0, symlink((dir / "outside").c_str(), (dir / "res/out").c_str()));
    const std::string res = std::filesystem::relative(dir / "res").string();
    // Makes sure the path really is relative; with an absolute one the checks below would not test
    // the working folder at all.
    ASSERT_NE(res[0], '/');
    EXPECT_EQ(0, ZQXFolderGuard::ResolvedBelow(S(res), S(res + "/page.zml")));
    // Mixes an absolute folder with a relative path, which Below refuses on text alone. Here both
    // are resolved first, and the file itself need not exist.
    EXPECT_EQ(0, ZQXFolderGuard::ResolvedBelow(S(dir / "res"), S(res + "/new.zml")));
    EXPECT_EQ(-1, ZQXFolderGuard::ResolvedBelow(S(res), S(res + "/out/x")));
    EXPECT_EQ(-1, ZQXFolderGuard::ResolvedBelow(S(res), S(res)));
}

} // namespace zqx_folder_guard_test
