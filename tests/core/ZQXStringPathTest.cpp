/*
 * Checks joining paths with the * operators and cutting a path into folder, name and extension.
 * The join cases are parameterised: each runs through the string form, the raw pointer form and
 * the in-place form, which must agree. Both '/' and '@' act as separators.
 */
#include <gtest/gtest.h>

#include "ZQXString.h"
#include "TestCaseName.h"
#include "ZQXTestText.h"

namespace {

struct JoinCase {
    std::u16string base, rel, result;
};

class ZQXStringJoin : public testing::TestWithParam<JoinCase> {};

// "a/b" joined with "../c" is case a_b_plus_up_c; a leading '/' reads "root".
std::string JoinCaseName(const testing::TestParamInfo<JoinCase>& i) {
    // A lone "/" has no characters left for a name and becomes "root", while "/abc" becomes
    // "root_abc". Empty text returns early with the helper's own name for it.
    const auto part = [](const std::u16string& text) {
        const std::string ascii(text.begin(), text.end());
        const std::string name = zqxTestCaseName(ascii, {{"..", "up"}, {"@", "at"}});
        if (ascii.empty() || ascii[0] != '/') return name;
        return name == "Empty" ? std::string("root") : "root_" + name;
    };
    return part(i.param.base) + "_plus_" + part(i.param.rel);
}

TEST_P(ZQXStringJoin, JoinsLikeTheEngineExpects) {
    const JoinCase& c = GetParam();
    ZQXString base = Z(c.base);
    EXPECT_EQ(U16(base * Z(c.rel)), c.result);
    EXPECT_EQ(U16(base * *Z(c.rel)), c.result);
    ZQXString inPlace = Z(c.base);
    inPlace *= *Z(c.rel);
    EXPECT_EQ(U16(inPlace), c.result);
    EXPECT_EQ(U16(base), c.base); // operator* leaves its left side alone
}

// Each ".." drops the last part of the base: "a/b@c/d" with "../../x" loses d, then c, and keeps
// the '@'. With nothing left to drop, the ".." stays, so "abc" with "../../x" gives "../x". A rel
// that starts with '/' or a drive replaces the base.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZQXStringJoin,
    testing::Values(JoinCase{u"res/ui/", u"a.png", u"res/ui/a.png"},
                    JoinCase{u"res/ui", u"../img/a.png", u"res/img/a.png"},
                    JoinCase{u"pak@ui", u"../img", u"pak@img"}, JoinCase{u"a/b", u"../../c", u"c"},
                    JoinCase{u"abc", u"../../x", u"../x"}, JoinCase{u"abc", u"../x", u"x"},
                    JoinCase{u"/abc", u"../x", u"x"}, JoinCase{u"/", u"f", u"f"},
                    JoinCase{u"dir", u"/abs/f", u"/abs/f"}, JoinCase{u"dir", u"c:/f", u"c:/f"},
                    JoinCase{u"dir", u"", u"dir/"}, JoinCase{u"", u"f", u"f"}, JoinCase{u"", u"", u""},
                    JoinCase{u"a//", u"b", u"a//b"}, JoinCase{u"a/b@c/d", u"../../x", u"a/b@x"},
                    JoinCase{u"a/b", u"../", u"a/"}),
    JoinCaseName);

TEST(ZQXStringJoin, RelMayPointIntoTheOwnText) {
    ZQXString s(ZQX_T("dir/sub"));
    // The pointer lies in the storage that the join has to enlarge, so "sub" must be read before
    // that storage is given up.
    s *= *s + 4; // "sub"
    EXPECT_EQ(U16(s), u"dir/sub/sub");
}

TEST(ZQXStringPath, FileNameParts) {
    struct Case {
        std::u16string path, name, dir, ext, noExt;
    } cases[] = {
        {u"res/ui/a.png", u"a.png", u"res/ui/", u"png", u"a"},
        {u"dir.old/readme", u"readme", u"dir.old/", u"old/readme", u"readme"},
        {u"a@b/c", u"c", u"a@b/", u"", u"c"},
        {u"a/b@c", u"c", u"a/b@", u"", u"c"},
        {u"name", u"name", u"", u"", u"name"},
        {u"dir/", u"", u"dir/", u"", u""},
        {u"x/.hidden", u".hidden", u"x/", u"hidden", u""},
        {u"a.tar.gz", u"a.tar.gz", u"", u"gz", u"a.tar"},
        {u"", u"", u"", u"", u""},
    };
    // The extension is whatever follows the last dot of the whole path, so "dir.old/readme" gives
    // "old/readme". The name without extension looks at the file name alone: ".hidden" leaves
    // nothing, and "a.tar.gz" loses only its last part.
    for (const Case& c : cases) {
        ZQXString p = Z(c.path);
        EXPECT_EQ(U16(p.GetFileName()), c.name);
        EXPECT_EQ(U16(p.GetFilePath()), c.dir);
        EXPECT_EQ(U16(p.GetFileExt()), c.ext);
        EXPECT_EQ(U16(p.GetFileNameNoExt()), c.noExt);
    }
}

} // namespace
