/*
 * Runs pairs of a folder and an entry name through ZQXZipEntryPath, which returns 0 with the
 * cleaned relative path or -1 with an empty one. A table covers the accepted and refused forms,
 * and a second test checks that multi-byte UTF-8 names come back unchanged.
 */
#include "../../core/ZQXZipEntryPath.h"

#include <string>

#include <gtest/gtest.h>

namespace {

struct PathCase {
    const char* folder;
    const char* name;
    const char* rel; // null: refused
};

// Each refusal rule on its own, the near misses it must let through, and
// the clean relative form the writer gets.
TEST(ZQXZipEntryPath, RefusesNamesThatLeaveTheFolderAndCleansTheRest) {
    // A ".." part is refused even where it would stay inside, as in a/../b, while the folder may
    // hold one.
    const PathCase cases[] = {
        {"/w/game", "img/a.png", "img/a.png"},
        {"/w/game/", "img/a.png", "img/a.png"},
        {"/w/game", "img/", "img"},
        {"/w/game", "./a//b/./c", "a/b/c"},
        {"/w/game", "", ""},
        {"/w/game", "./", ""},
        {"/w/./x/../game", "a", "a"},
        {"rel/folder", "a/b", "a/b"},
        {"/w/game", "...", "..."},
        {"/w/game", "..a/b..", "..a/b.."},
        {"/w/game", "ab:c", "ab:c"}, // only a second-unit colon counts
        {"/w/game", "..", nullptr},
        {"/w/game", "../x", nullptr},
        {"/w/game", "a/../b", nullptr},
        {"/w/game", "a/..", nullptr},
        {"/w/game", "/etc/passwd", nullptr},
        {"/w/game", "c:/x", nullptr},
        {"/w/game", "x:", nullptr},
        {"/w/game", "a\\b", nullptr},
        {"/w/game", "..\\x", nullptr},
        {"/w/game", "a@b", nullptr},
        {"/w/game", "@x", nullptr},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " + " + c.name);
        // Stale text shows that rel is written on both outcomes.
        std::string rel = "stale";
        int r = ZQXZipEntryPath(ZQXString(c.folder), ZQXString(c.name), rel);
        // Only a null pointer marks a refusal; an empty rel is a success that names the folder
        // itself.
        if (c.rel) {
            EXPECT_EQ(0, r);
            EXPECT_EQ(c.rel, rel);
        } else {
            EXPECT_EQ(-1, r);
            EXPECT_EQ("", rel);
        }
    }
}

TEST(ZQXZipEntryPath, KeepsNamesOutsideAsciiAsUtf8) {
    std::string rel;
    ASSERT_EQ(0, ZQXZipEntryPath(ZQXString("/w"), ZQXString("\xc3\xbc/\xe5\x90\x8d.txt"), rel));
    EXPECT_EQ("\xc3\xbc/\xe5\x90\x8d.txt", rel);
}

} // namespace
