/*
 * Runs the file and folder calls against a real temporary tree and looks at the result with
 * std::filesystem. That second look is needed because the calls that make, delete, copy and move
 * answer 0 even where nothing was done. Searches go through Find, which drains a FindFirst handle
 * into a sorted list; the later cases step the handle by hand to pin down its end, its snapshot
 * and its text encoding.
 */
#include "ZQXOSKit.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TempDir.h"

namespace fs = std::filesystem;

namespace zqxos_kit_test {

ZQXString S(const std::string& utf8) {
    return ZQXString(utf8.c_str());
}

// Len counts UTF-16 units, and a unit needs at most 3 bytes in UTF-8 (a surrogate pair needs 4 for
// two units), so three times Len plus a terminator is enough room. The count ToText8 answers then
// trims the string.
std::string Utf8(const ZQXString& s) {
    std::string out(static_cast<size_t>(s.Len()) * 3 + 1, '\0');
    out.resize(static_cast<size_t>(s.ToText8(out.data(), 0)));
    return out;
}

bool IsLink(const std::string& p) {
    // symlink_status looks at the link itself; status would follow it and report the folder behind
    // it.
    return fs::is_symlink(fs::symlink_status(p));
}

// Every name FindFirst and FindNext report, sorted; "(null)" when FindFirst
// finds nothing.
std::vector<std::string> Find(const std::string& pattern, uint32_t attrib) {
    ZQXFindFile* f = ZQXOSKit::FindFirst(S(pattern), attrib);
    if (!f) return {"(null)"};
    std::vector<std::string> names;
    // FindFirst already stands on the first match, so the name is taken before FindNext is asked;
    // a plain while loop on FindNext would lose it.
    do {
        names.push_back(Utf8(f->Name()));
        // Attribute gives back the filter passed to FindFirst, not the kind of the entry found.
        EXPECT_EQ(attrib, f->Attribute());
    } while (f->FindNext() == 0);
    f->Close();
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ZQXOSKit, MkDirMakesTheChainAndAlwaysAnswersZero) {
    TempDir tmp;
    EXPECT_EQ(0, ZQXOSKit::MkDir(S(tmp / "a/b/c")));
    EXPECT_TRUE(fs::is_directory(tmp / "a/b/c"));
    tmp.Write("file", "x");
    // A regular file stands where a parent folder is needed. The answer does not show the failure,
    // so a caller that needs the folder has to check for it.
    EXPECT_EQ(0, ZQXOSKit::MkDir(S(tmp / "file/sub"))); // fails, still 0
    EXPECT_EQ("x", TempDir::Read(tmp / "file"));
}

TEST(ZQXOSKit, DeleteFileAndRmDirRemoveFoldersButNeverFollowLinks) {
    TempDir tmp;
    tmp.Write("keep/precious.txt", "keep");
    for (const char* op : {"DeleteFile", "RmDir"}) {
        SCOPED_TRACE(op);
        tmp.Write("cache/00/a.dat", "a");
        tmp.Write("cache/b.dat", "b");
        // The link leads out of the tree being deleted. A removal that went through it would take
        // precious.txt along, while only the link itself may go.
        fs::create_directory_symlink(tmp / "keep", tmp / "cache/00/planted");
        int r = op[0] == 'D' ? ZQXOSKit::DeleteFile(S(tmp / "cache")) : ZQXOSKit::RmDir(S(tmp / "cache"));
        EXPECT_EQ(0, r);
        EXPECT_FALSE(fs::exists(tmp / "cache"));
        EXPECT_EQ("keep", TempDir::Read(tmp / "keep/precious.txt"));
    }
    tmp.Write("single.txt", "x");
    EXPECT_EQ(0, ZQXOSKit::DeleteFile(S(tmp / "single.txt")));
    EXPECT_FALSE(fs::exists(tmp / "single.txt"));
    EXPECT_EQ(0, ZQXOSKit::DeleteFile(S(tmp / "missing")));
}

TEST(ZQXOSKit, CopyFileCopiesFoldersAndKeepsLinksAsLinks) {
    TempDir tmp;
    tmp.Write("cache/00/a.dat", "a");
    tmp.Write("outside/secret.txt", "secret");
    fs::create_directory_symlink(tmp / "outside", tmp / "cache/link");
    EXPECT_EQ(0, ZQXOSKit::CopyFile(S(tmp / "cache"), S(tmp / "copy"), 1));
    EXPECT_EQ("a", TempDir::Read(tmp / "copy/00/a.dat"));
    // Asserted, because read_symlink throws when the path is not a link, as it would be if the
    // copy had turned it into a real folder.
    ASSERT_TRUE(IsLink(tmp / "copy/link"));
    EXPECT_EQ(fs::path(tmp / "outside"), fs::read_symlink(tmp / "copy/link"));
    EXPECT_EQ(0, ZQXOSKit::CopyFile(S(tmp / "cache/00/a.dat"), S(tmp / "a-copy.dat"), 0));
    EXPECT_EQ("a", TempDir::Read(tmp / "a-copy.dat"));
}

TEST(ZQXOSKit, CopyAndMoveOntoAnExistingDestinationChangeNothing) {
    TempDir tmp;
    tmp.Write("from.txt", "from");
    tmp.Write("to.txt", "to");
    // Both calls answer 0 though the destination exists and stays as it was. The source also
    // survives the refused move, so no content is lost, but only the files tell a caller that
    // nothing happened.
    EXPECT_EQ(0, ZQXOSKit::CopyFile(S(tmp / "from.txt"), S(tmp / "to.txt"), 1));
    EXPECT_EQ(0, ZQXOSKit::MoveFile(S(tmp / "from.txt"), S(tmp / "to.txt")));
    EXPECT_EQ("from", TempDir::Read(tmp / "from.txt"));
    EXPECT_EQ("to", TempDir::Read(tmp / "to.txt"));
}

TEST(ZQXOSKit, MoveFileRenamesFilesAndFolders) {
    TempDir tmp;
    tmp.Write("w/config.xml", "<x/>");
    EXPECT_EQ(0, ZQXOSKit::MoveFile(S(tmp / "w"), S(tmp / "w2")));
    EXPECT_FALSE(fs::exists(tmp / "w"));
    EXPECT_EQ("<x/>", TempDir::Read(tmp / "w2/config.xml"));
    EXPECT_EQ(0, ZQXOSKit::MoveFile(S(tmp / "w2/config.xml"), S(tmp / "c.xml")));
    EXPECT_EQ("<x/>", TempDir::Read(tmp / "c.xml"));
}

// One search and its expected result. The names must be listed in byte order, because Find sorts
// what it collects: "a.png" comes before "apng" since '.' is below 'p'.
struct FindCase {
    const char* pattern; // inside the listed folder
    uint32_t attrib;
    std::vector<std::string> names;
};

// The folder holds the files a.png, apng, readme.txt, x.png.bak and the
// folders sub and pics.png, plus a link to a folder (a folder for the filter).
TEST(ZQXOSKit, FindFirstMatchesPrefixAndSuffixWithoutDotsAndFiltersByKind) {
    TempDir tmp;
    for (const char* f : {"a.png", "apng", "readme.txt", "x.png.bak"})
        tmp.Write(std::string("d/") + f, "");
    fs::create_directories(tmp / "d/sub");
    fs::create_directories(tmp / "d/pics.png");
    fs::create_directory_symlink(tmp / "d/sub", tmp / "d/dirlink");
    const std::vector<std::string> all = {"a.png",      "apng", "dirlink",  "pics.png",
                                          "readme.txt", "sub",  "x.png.bak"};
    // Dots are dropped from the pattern but stay in the names. "*.png" becomes an empty prefix and
    // the suffix "png", so "apng" matches and "x.png.bak" does not. "a.png" becomes the prefix
    // "apng", which the file "a.png" itself does not start with. "x*b*ak" becomes the prefix "x"
    // and the suffix "bak".
    const FindCase cases[] = {
        {"*.*", 0, all},
        {"*", 0, all},
        {"*.*", 1, {"dirlink", "pics.png", "sub"}},
        {"*.*", 2, {"a.png", "apng", "readme.txt", "x.png.bak"}},
        {"*.*", 3, all},
        {"*.*", 4, {"a.png", "apng", "readme.txt", "x.png.bak"}}, // even: files only
        {"*.*", 5, all},                                          // odd: both
        {"*.png", 0, {"a.png", "apng", "pics.png"}},              // "png" at the end, dot or not
        {"*.png", 2, {"a.png", "apng"}},
        {"re*", 0, {"readme.txt"}},
        {"a.png", 0, {"apng"}},       // no star: the dot-less text as a prefix
        {"x*b*ak", 0, {"x.png.bak"}}, // later stars are dropped from the suffix
        {"*.gif", 0, {"(null)"}},
    };
    for (const FindCase& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + std::to_string(c.attrib));
        EXPECT_EQ(c.names, Find(tmp / ("d/" + std::string(c.pattern)), c.attrib));
    }
}

TEST(ZQXOSKit, FindFirstOnEmptyOrMissingFoldersIsNull) {
    TempDir tmp;
    fs::create_directories(tmp / "empty");
    EXPECT_EQ(nullptr, ZQXOSKit::FindFirst(S(tmp / "empty/*.*"), 0));
    EXPECT_EQ(nullptr, ZQXOSKit::FindFirst(S(tmp / "missing/*.*"), 0));
    EXPECT_EQ(nullptr, ZQXOSKit::FindFirst(S("*.*"), 0)); // no folder part
}

TEST(ZQXOSKit, NameKeepsTheLastMatchAtTheEnd) {
    TempDir tmp;
    tmp.Write("d/only.txt", "");
    tmp.Write("d/other.dat", "");
    ZQXFindFile* f = ZQXOSKit::FindFirst(S(tmp / "d/*.txt"), 2);
    ASSERT_NE(nullptr, f);
    EXPECT_EQ("only.txt", Utf8(f->Name()));
    // Once the matches run out, FindNext keeps answering -1 and Name still gives the last match,
    // so a loop must stop on the answer and not on the name.
    EXPECT_EQ(-1, f->FindNext());
    EXPECT_EQ(-1, f->FindNext());
    EXPECT_EQ("only.txt", Utf8(f->Name()));
    f->Close();
}

TEST(ZQXOSKit, TheListingIsASnapshot) {
    TempDir tmp;
    tmp.Write("d/a.txt", "");
    tmp.Write("d/b.txt", "");
    ZQXFindFile* f = ZQXOSKit::FindFirst(S(tmp / "d/*.*"), 2);
    ASSERT_NE(nullptr, f);
    tmp.Write("d/c.txt", "");
    // The order of a folder listing is not fixed, so the first name reported decides which file is
    // removed: it has to be the one still to come. A caller must therefore expect that a reported
    // file may be gone.
    std::vector<std::string> names = {Utf8(f->Name())};
    // Deleting what is left: it is still reported, as a file.
    fs::remove(tmp / (names[0] == "a.txt" ? "d/b.txt" : "d/a.txt"));
    while (f->FindNext() == 0)
        names.push_back(Utf8(f->Name()));
    f->Close();
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"a.txt", "b.txt"}), names);
}

TEST(ZQXOSKit, NamesOutsideAsciiComeBackAsUtf16) {
    TempDir tmp;
    tmp.Write("d/\xc3\xbc-\xe5\x90\x8d.txt", "");
    ZQXFindFile* f = ZQXOSKit::FindFirst(S(tmp / "d/*.txt"), 0);
    ASSERT_NE(nullptr, f);
    ZQXString name = f->Name();
    // The name has 10 bytes in UTF-8, where the two letters outside ASCII take 2 and 3. As UTF-16
    // each is one unit, so 1 + 1 + 1 plus the 4 of ".txt" gives 7.
    ASSERT_EQ(7, name.Len());
    EXPECT_EQ(0x00fc, (*name)[0]);
    EXPECT_EQ(0x540d, (*name)[2]);
    f->Close();
}

} // namespace zqxos_kit_test
