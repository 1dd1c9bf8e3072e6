// What a name a guest gives stands for: a file of its own save folder, or
// nothing (with why) for the installed game's schemes, climbs and links out.
#include "TempDir.h"
#include "ZQXAppContext.h"
#include "ZQXGuestPartition.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Builds a guest's folder on disk, with one symbolic link that stays inside its save folder and
// one that leaves it, and checks what each kind of name resolves to. This helper narrows each unit
// to one char, so it suits the ASCII paths used here.
std::string Utf8Of(const ZQXString& s) {
    std::string out;
    for (int i = 0; i < s.Len(); ++i)
        out += static_cast<char>((*s)[i]);
    return out;
}

TEST(ZQXGuestPartition, EveryNameResolvesInTheGuestsSaveFolderOrToNothing) {
    TempDir dir;
    const std::string folder = dir / "guests/p1";
    std::filesystem::create_directories(folder + "/save/sub");
    std::filesystem::create_directories(dir / "bundle/res");
    std::filesystem::create_symlink(dir / "bundle/res", folder + "/save/out");
    // Points back into the save folder, so names through it are allowed, and the result keeps the
    // link's name: in/x gives save/in/x, not save/sub/x.
    std::filesystem::create_symlink(folder + "/save/sub", folder + "/save/in");
    ZQXAppContext guest(nullptr);
    guest.BecomeGuest(ZQXString(folder.c_str()));
    const std::string save = folder + "/save";
    // Climbing is judged on the whole name: a/../b.txt ends inside and is kept, a/../../x ends
    // above the folder and gives nothing. Percent signs are not decoded, so %2e%2e is an ordinary
    // folder name.
    const struct {
        std::string name, path; // path empty: nothing
    } cases[] = {
        {"scores.txt", save + "/scores.txt"},
        {"levels/3.dat", save + "/levels/3.dat"},
        {"/etc/passwd", save + "/etc/passwd"},
        {"//etc//passwd", save + "/etc/passwd"},
        {"file:///etc/passwd", save + "/etc/passwd"},
        {"file://scores.txt?x#y", save + "/scores.txt"},
        {"a/../b.txt", save + "/b.txt"},
        {"%2e%2e/x", save + "/%2e%2e/x"},
        {"", save},
        {"in/x", save + "/in/x"},
        {"../save2/x", ""},
        {"a/../../x", ""},
        {"file:///../../x", ""},
        {"out/x", ""},
        {"out", ""},
        {"dod://res/t/a.zml", ""},
        {"res://a.zml", ""},
        {"uwp://w/a", ""},
        {"http://example.com/a", ""},
        {"DOD://res/a", ""},
    };
    for (const auto& c : cases) {
        // Starts as null for each case, so a reason left by an earlier name cannot count for this
        // one.
        const char* why = nullptr;
        const ZQXString path = ZQXGuestPartition::Resolve(guest, ZQXString(c.name.c_str()), &why);
        EXPECT_EQ(Utf8Of(path), c.path) << c.name;
        EXPECT_EQ(why != nullptr, c.path.empty()) << c.name;
    }
    // Shown goes the other way, from a full path to the name below the save folder, and gives an
    // empty text for a path outside.
    EXPECT_EQ(Utf8Of(ZQXGuestPartition::Shown(guest, ZQXString((save + "/levels/3.dat").c_str()))),
              "levels/3.dat");
    EXPECT_EQ(Utf8Of(ZQXGuestPartition::Shown(guest, ZQXString((dir / "bundle/res").c_str()))), "");
    // The player's context names nothing of a partition.
    ZQXAppContext player(nullptr);
    EXPECT_FALSE(player.IsGuest());
    EXPECT_EQ(Utf8Of(player.GuestFolder("save")), "");
}

} // namespace
