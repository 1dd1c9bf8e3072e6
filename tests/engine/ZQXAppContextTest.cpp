// The application context: each one made has a script session id of its
// own, takes the player's saved settings and nothing else, and every
// setter whose setting it holds is in docs/running.md's table of what
// outlives a page.
#include "TempDir.h"
#include "ZQXAppContext.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

namespace zqx_app_context_test {

std::string Ascii(const ZQXString& s) {
    std::string out;
    for (int i = 0; i < s.Len(); ++i)
        out += static_cast<char>(s(i)[0]);
    return out;
}

TEST(ZQXAppContext, EachContextHasASessionIdOfItsOwn) {
    std::set<std::string> seen;
    ZQXAppContext saved(nullptr);
    for (int i = 0; i < 50; ++i) {
        ZQXAppContext context(&saved);
        const std::string id = Ascii(context.GetScriptSessionId());
        EXPECT_TRUE(std::regex_match(id, std::regex("[0-9A-F]{32}"))) << id;
        EXPECT_TRUE(seen.insert(id).second) << id;
    }
}

TEST(ZQXAppContext, ANewContextStartsFromTheSavedSettingsOnly) {
    ZQXAppContext saved(nullptr);
    EXPECT_EQ(Ascii(saved.GetRemotePath()), "/dwr");
    ZQXAppContext player(&saved);
    player.SetRemotePath(ZQXString("http://player/dwr"));
    player.SetMirror(1);
    saved.Keep(player);
    ZQXAppContext guest(&saved);
    EXPECT_EQ(Ascii(guest.GetRemotePath()), "http://player/dwr");
    guest.SetRemotePath(ZQXString("http://guest/stolen"));
    guest.SetRemoteProxy(ZQXString("http://guest/proxy"));
    guest.SetMirror(0);
    // The guest's context ends unsaved: the next starts from the player's.
    ZQXAppContext next(&saved);
    EXPECT_EQ(Ascii(next.GetRemotePath()), "http://player/dwr");
    EXPECT_EQ(Ascii(next.GetRemoteProxy()), "");
    EXPECT_EQ(next.GetMirror(), 1);
    EXPECT_NE(Ascii(next.GetScriptSessionId()), Ascii(player.GetScriptSessionId()));
}

// A public application's first page drops the player's remote-call
// settings and keeps how the player's game looks and sounds.
// Every setting a page gives the engine's services: what the player's
// context kept is what the next one starts from, whatever a context made
// after it set.
void SetAll(ZQXAppContext& c, int v, const char* text) {
    c.SetMirror(v);
    c.SetUpdateSpeed(v);
    c.SetAudioStarted(v);
    c.SetAudioGroup(v);
    c.SetGroupEnable(v, 0);
    ZQXString* url = ZQXString::Create(ZQXString(text));
    c.BatchMasks().Set(ZQXString(text), url);
    url->Release();
    c.SetAppCache(ZQXString(text));
}

TEST(ZQXAppContext, EverySettingStartsFromTheKeptOnes) {
    ZQXAppContext saved(nullptr);
    ZQXAppContext player(&saved);
    SetAll(player, 1, "http://player/");
    saved.Keep(player);
    {
        ZQXAppContext guest(&saved);
        SetAll(guest, 2, "http://guest/");
    }
    ZQXAppContext next(&saved);
    EXPECT_EQ(next.GetMirror(), 1);
    EXPECT_EQ(next.GetUpdateSpeed(), 1);
    EXPECT_EQ(next.GetAudioStarted(), 1);
    EXPECT_EQ(next.GetAudioGroup(), 1);
    EXPECT_EQ(next.IsGroupEnable(1), 0);
    EXPECT_EQ(next.IsGroupEnable(2), 1);
    EXPECT_EQ(next.IsGroupEnable(8), 0);
    EXPECT_NE(next.BatchMasks().Get(ZQXString("http://player/")), nullptr);
    EXPECT_EQ(next.BatchMasks().Get(ZQXString("http://guest/")), nullptr);
    EXPECT_EQ(Ascii(next.GetAppCache()), "http://player/");
}

// A guest starts with none of the player's remote-call settings, batch
// masks or application cache name (its looks stay), in its own folder; the
// player's saved settings are untouched.
TEST(ZQXAppContext, AGuestStartsWithNoneOfThePlayersServiceSettings) {
    ZQXAppContext saved(nullptr);
    saved.SetRemotePath(ZQXString("http://player/dwr"));
    saved.SetRemoteProxy(ZQXString("http://player/proxy"));
    saved.SetMirror(1);
    ZQXString* batch = ZQXString::Create(ZQXString("http://player/batch"));
    saved.BatchMasks().Set(ZQXString("http://player/"), batch);
    batch->Release();
    saved.SetAppCache(ZQXString("players"));
    ZQXAppContext guest(&saved);
    EXPECT_FALSE(guest.IsGuest());
    guest.BecomeGuest(ZQXString("/home/Documents/guests/p1"));
    EXPECT_TRUE(guest.IsGuest());
    EXPECT_EQ(Ascii(guest.GuestFolder("save")), "/home/Documents/guests/p1/save");
    EXPECT_EQ(Ascii(guest.GetRemotePath()), "/dwr");
    EXPECT_EQ(Ascii(guest.GetRemoteProxy()), "");
    EXPECT_EQ(guest.BatchMasks().Get(ZQXString("http://player/")), nullptr);
    EXPECT_EQ(Ascii(guest.GetAppCache()), "");
    EXPECT_EQ(guest.GetMirror(), 1);
    EXPECT_NE(saved.BatchMasks().Get(ZQXString("http://player/")), nullptr);
    EXPECT_EQ(Ascii(saved.GetAppCache()), "players");
    EXPECT_EQ(Ascii(saved.GuestFolder("save")), "");
}

TEST(ZQXAppContext, RunningMdListsEverySettingItHolds) {
    const std::string doc = TempDir::Read(std::string(ZQX_SOURCE_DIR) + "/docs/running.md");
    const size_t start = doc.find("### What outlives a page");
    ASSERT_NE(start, std::string::npos);
    const size_t end = doc.find("\n## ", start);
    const std::string table = doc.substr(start, end - start);
    for (int i = 0; i < ZQXAppContext::kSetterCount; ++i) {
        const std::string setter = ZQXAppContext::kSetters[i];
        const size_t dot = setter.find('.');
        const std::string object = dot == std::string::npos ? "" : setter.substr(0, dot);
        const std::string method = setter.substr(dot == std::string::npos ? 0 : dot + 1);
        // A row names the setter whole, or its object and the method.
        bool listed = false;
        for (size_t at = 0, next; at < table.size(); at = next + 1) {
            next = table.find('\n', at);
            if (next == std::string::npos) next = table.size();
            const std::string row = table.substr(at, next - at);
            if (row.rfind("| ", 0) == 0 && (row.find("`" + setter + "`") != std::string::npos ||
                                            (row.find(object) != std::string::npos &&
                                             row.find("`" + method + "`") != std::string::npos)))
                listed = true;
        }
        EXPECT_TRUE(listed) << setter << " is not in the state table of docs/running.md";
    }
}

} // namespace zqx_app_context_test
